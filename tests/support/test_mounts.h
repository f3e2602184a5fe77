// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

#include "support/loop_device.h"

// File systems that a test mounts on folders of its own, to make real failures: a small
// tmpfs that fills up, a folder bound onto itself read-only, an exFAT file system (through
// FUSE, on a loop device) that gives a file no second name. Everything is unmounted
// (lazily, so that descriptors still open do not hold it up) when the object goes.
// Mounting needs root; when it is refused, `error` says why, for the test's skip reason.
class TestMounts
{
public:
    TestMounts() = default;
    TestMounts(const TestMounts &) = delete;
    TestMounts &operator=(const TestMounts &) = delete;
    ~TestMounts()
    {
        for (qsizetype i = m_mounted.size() - 1; i >= 0; --i)
            ::umount2(QFile::encodeName(m_mounted[i]).constData(), MNT_DETACH);
        m_loops.clear(); // detached by the kernel once the file system lets go of them
    }

    // A tmpfs of `bytes` bytes on folder (made when missing).
    bool tmpfs(const QString &folder, qint64 bytes)
    {
        if (!QDir().mkpath(folder)) {
            error = QStringLiteral("cannot make ") + folder;
            return false;
        }
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
        if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0,
                    options.constData()) != 0) {
            error = QStringLiteral("mounting a tmpfs failed (needs root): ")
                + QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        m_mounted << folder;
        return true;
    }

    // Fills the file system that folder lies in with the file folder/filler, so that no
    // block is left to allocate; false when the filler cannot be made.
    static bool fill(const QString &folder)
    {
        QFile filler(folder + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly))
            return false;
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        return true;
    }

    // Binds folder onto itself read-only: through its path nothing can be created,
    // renamed or removed in it any more, while descriptors opened before stay writable.
    bool readOnly(const QString &folder)
    {
        const QByteArray path = QFile::encodeName(folder);
        if (::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0) {
            error = QStringLiteral("binding a folder failed (needs root): ")
                + QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        m_mounted << folder;
        if (::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                    nullptr) != 0) {
            error = QStringLiteral("making a bound folder read-only failed: ")
                + QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        return true;
    }

    // An exFAT file system of `bytes` bytes on folder (made when missing), in the image file
    // image: hard links are refused there (EPERM), as on the USB sticks and memory cards
    // people carry disk images on.
    bool exfat(const QString &folder, const QString &image, qint64 bytes)
    {
        if (!QFileInfo::exists(QStringLiteral("/dev/fuse"))) {
            error = QStringLiteral("no FUSE device (/dev/fuse is missing)");
            return false;
        }
        if (!QDir().mkpath(folder) || !writeSparseImage(image, bytes, {})) {
            error = QStringLiteral("cannot make ") + image;
            return false;
        }
        auto loop = std::make_unique<LoopDevice>();
        if (!loop->attach(image)) {
            error = loop->error;
            return false;
        }
        if (!runTool(QStringLiteral("mkfs.exfat"), {loop->path}, &error)
            || !runTool(QStringLiteral("mount.exfat-fuse"), {loop->path, folder}, &error))
            return false;
        m_mounted << folder;
        m_loops.push_back(std::move(loop));
        return true;
    }

    // An ext2 file system made on device and mounted on folder (made when missing). The
    // device stays the caller's, to be detached after this object has unmounted it.
    bool ext2(const LoopDevice &device, const QString &folder)
    {
        if (!runTool(QStringLiteral("mkfs.ext2"), {QStringLiteral("-q"), QStringLiteral("-F"), device.path}, &error))
            return false;
        if (!QDir().mkpath(folder)) {
            error = QStringLiteral("cannot make ") + folder;
            return false;
        }
        if (::mount(QFile::encodeName(device.path).constData(), QFile::encodeName(folder).constData(), "ext2", 0,
                    nullptr)
            != 0) {
            error = QStringLiteral("cannot mount ext2: ") + QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        m_mounted << folder;
        return true;
    }

    QString error;

private:
    QStringList m_mounted;
    std::vector<std::unique_ptr<LoopDevice>> m_loops;
};
