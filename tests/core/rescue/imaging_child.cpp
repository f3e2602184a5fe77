// SPDX-License-Identifier: GPL-3.0-or-later
// Copies a device into an image as Save Device Image does, in a process of its own, so that
// a test can kill it mid-way with SIGKILL and start it again:
//
//   morvanex_imaging_child DEVICE IMAGE KILL-AT-READ MAP-INTERVAL-MS RETRIES
//
// KILL-AT-READ: the process kills itself with SIGKILL during that read of the device (after
// the device answered, before the bytes reach the image); 0 runs to the end.
#include <QCoreApplication>
#include <QFile>

#include <csignal>
#include <cstdio>

#include "core/rescue/device_imager.h"
#include "platform/rescue_io.h"

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6) {
        std::fprintf(stderr, "usage: morvanex_imaging_child DEVICE IMAGE KILL-AT-READ MAP-INTERVAL-MS RETRIES\n");
        return 2;
    }
    DirectDeviceReader::Opened device = DirectDeviceReader::open(args[1]);
    if (!device) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(args[1]));
        return 1;
    }
    const QString image = args[2];
    const long killAt = args[3].toLong();
    ImagingStart start = imagingStart(rescueMapPath(image), device.object->length());
    Opened<UniqueFd> fd = RescueFiles::openImage(image, device.object->length(), !start.resumed);
    if (!fd) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(image));
        return 1;
    }
    long reads = 0;
    DeviceImager::Setup setup;
    const DirectDeviceReader *reader = device.object.get();
    setup.read = [&](qint64 offset, char *buffer, qint64 length) {
        const ReadResult got = reader->readAt(offset, buffer, length);
        if (++reads == killAt)
            std::raise(SIGKILL);
        return got;
    };
    setup.imageFd = fd.object->get();
    setup.mapPath = rescueMapPath(image);
    setup.writer = QStringLiteral("morvanex_imaging_child");
    setup.sectorSize = device.object->sectorSize();
    setup.blockSize = 64 * 1024;
    setup.mapIntervalMs = args[4].toInt();
    const int retries = args[5].toInt();
    setup.retries = [retries] { return retries; };
    DeviceImager imager(setup, std::move(start.map));
    const DeviceImager::Outcome outcome = imager.run({});
    return outcome.end == DeviceImager::End::Finished ? 0 : 1;
}
