// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A document whose bytes are a QByteArray, for the tests of what works on any document
// (the editor session, the searches): read-only when asked, and with reads, writes and
// Save that fail the way a bad sector or a full disk does. What happens to it is written
// into a journal the test keeps, since the session owns the document and may destroy it.

#include <QByteArray>
#include <QSaveFile>
#include <QString>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "core/document/document.h"

class MemoryDocument : public Document
{
public:
    struct Journal {
        int closes = 0;
        int saves = 0;
        bool destroyed = false;
        QByteArray saved; // the bytes the last successful Save took
    };

    explicit MemoryDocument(const QByteArray &content, Kind kind = Kind::File)
        : bytes(content), m_kind(kind)
    {
        // The searches read from two threads while a run writes: the first write must not
        // move the bytes a read is copying.
        bytes.detach();
    }
    ~MemoryDocument() override { journal->destroyed = true; }

    QByteArray bytes;
    bool readOnly = false;
    QString documentPath = QStringLiteral("/memory/document.bin");
    qint64 failReadAt = -1;  // a read that reaches this offset fails with EIO
    qint64 failWriteAt = -1; // a write that reaches this offset fails with ENOSPC
    IoStatus saveFailure;    // what Save fails with; ok: Save succeeds
    std::shared_ptr<Journal> journal = std::make_shared<Journal>();

    Kind kind() const override { return m_kind; }
    qint64 size() const override { return bytes.size(); }
    bool isReadOnly() const override { return readOnly; }
    QString path() const override { return documentPath; }
    QString sourcePath() const override { return documentPath; }
    QString displayName() const override { return documentPath.section(QLatin1Char('/'), -1); }

    ReadResult read(qint64 offset, char *buffer, qint64 length) const override
    {
        ReadResult result;
        if (offset < 0 || length < 0 || offset > size()) {
            result.status = IoStatus::fromErrno(EINVAL);
            return result;
        }
        if (reaches(failReadAt, offset, length)) {
            result.status = IoStatus::fromErrno(EIO);
            return result;
        }
        result.count = std::min(length, size() - offset);
        std::memcpy(buffer, bytes.constData() + offset, size_t(result.count));
        return result;
    }

    IoStatus write(qint64 offset, const char *data, qint64 length) override
    {
        if (readOnly)
            return IoStatus::fromErrno(EROFS);
        if (offset < 0 || length < 0 || offset > size() || length > size() - offset)
            return IoStatus::fromErrno(EINVAL);
        if (reaches(failWriteAt, offset, length))
            return IoStatus::fromErrno(ENOSPC);
        std::memcpy(bytes.data() + offset, data, size_t(length));
        return {};
    }

    // Reports the whole document as done in one step, so that a progress callback can
    // cancel.
    SaveResult save(const CopyProgress &progress) override
    {
        ++journal->saves;
        SaveResult result;
        if (progress && !progress(size(), size())) {
            result.status = IoStatus::failure(IoStatus::Cause::Cancelled);
            return result;
        }
        result.status = saveFailure;
        if (result.ok())
            journal->saved = bytes;
        return result;
    }

    SaveResult saveCopyAs(const QString &targetPath, const CopyProgress &progress) const override
    {
        SaveResult result;
        if (progress && !progress(size(), size())) {
            result.status = IoStatus::failure(IoStatus::Cause::Cancelled);
            return result;
        }
        QSaveFile file(targetPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            result.status = IoStatus::worded(file.errorString());
        return result;
    }

    void close() override { ++journal->closes; }

private:
    static bool reaches(qint64 at, qint64 offset, qint64 length)
    {
        return at >= 0 && offset <= at && at < offset + length;
    }

    Kind m_kind;
};
