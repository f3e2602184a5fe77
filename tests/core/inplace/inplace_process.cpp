// SPDX-License-Identifier: GPL-3.0-or-later
// A file edited in place in a process of its own, for the tests that kill it mid-Save.
//  inplace_process FILE save STOP: three ranges are changed (each byte turned, at 1/8, 1/2
//    and the last 16 bytes of the file) and saved, the STOP-th stop point of the Save
//    stopping the process (see StopPoint), which writes "stopped" and waits to be killed;
//    "saved" when no stop point stopped it.
//  inplace_process FILE random SEED STOP: random changes and Saves; before each Save it
//    writes "saving" and the SHA-1 of the document's bytes, after it "saved"; the STOP-th
//    stop point stops it as above.
// Whatever the run, the file's bytes are read back only by the test that killed it.
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <cstdio>
#include <unistd.h>

#include "core/inplace/inplace_document.h"
#include "core/session/stop_point.h"

namespace {

void stopHere()
{
    std::printf("stopped\n");
    std::fflush(stdout);
    for (;;)
        ::pause();
}

bool turn(InPlaceDocument &document, qint64 offset, qint64 length)
{
    QByteArray bytes(length, '\0');
    if (!document.read(offset, bytes.data(), length).ok())
        return false;
    for (char &c : bytes)
        c = char(~c);
    return document.write(offset, bytes.constData(), length).ok();
}

QByteArray hashOf(const InPlaceDocument &document)
{
    QByteArray bytes(document.size(), '\0');
    document.read(0, bytes.data(), bytes.size());
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);
    if (arguments.size() < 3) {
        std::fputs("usage: inplace_process FILE save STOP | FILE random SEED STOP\n", stderr);
        return 2;
    }
    const QString path = arguments[0];
    InPlaceDocument::Opened opened = InPlaceDocument::open(path, InPlaceDocument::journalPathOf(path));
    if (!opened) {
        std::fputs("the file was not opened\n", stderr);
        return 1;
    }
    InPlaceDocument &document = *opened.object;
    const qint64 size = document.size();
    if (arguments[1] == QLatin1String("save")) {
        if (!turn(document, size / 8, 5) || !turn(document, size / 2, 300) || !turn(document, size - 16, 16)) {
            std::fputs("the changes were not made\n", stderr);
            return 1;
        }
        StopPoint::arm(arguments[2].toLong(), stopHere);
        if (!document.save({}).ok()) {
            std::fputs("the save failed\n", stderr);
            return 1;
        }
        std::printf("saved\n");
        return 0;
    }
    QRandomGenerator random(arguments[2].toUInt());
    StopPoint::arm(arguments.value(3).toLong(), stopHere);
    for (int k = 0; k < 12; ++k) {
        const int edits = 1 + random.bounded(4);
        for (int e = 0; e < edits; ++e) {
            const qint64 length = 1 + random.bounded(64);
            turn(document, random.bounded(int(size - length)), length);
        }
        std::printf("saving %s\n", hashOf(document).constData());
        std::fflush(stdout);
        if (!document.save({}).ok()) {
            std::fputs("the save failed\n", stderr);
            return 1;
        }
        std::printf("saved\n");
        std::fflush(stdout);
    }
    return 0;
}
