#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

// File systems that a test mounts on folders of its own, to make real failures: a small
// tmpfs that fills up, a folder bound onto itself read-only. Everything is unmounted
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

    QString error;

private:
    QStringList m_mounted;
};
