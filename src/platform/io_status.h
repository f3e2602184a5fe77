#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

// The outcome of a read or write: ok, or the system's error number with its reason. The
// reason is the system's own sentence ("No space left on device"); the sentence that names
// what was being done ("Cannot write <path>:") is made by the window that reports it.
class IoStatus
{
public:
    IoStatus() = default; // ok

    // A failure with the system's reason for errno value `error`.
    static IoStatus fromErrno(int error);
    // A failure with a reason of the program's own (no system error stands behind it).
    static IoStatus failure(int error, const QString &reason);

    bool ok() const { return m_error == 0; }
    explicit operator bool() const { return ok(); }
    int error() const { return m_error; } // 0 when ok
    QString reason() const { return m_reason; } // empty when ok

private:
    IoStatus(int error, QString reason) : m_error(error), m_reason(std::move(reason)) {}
    int m_error = 0;
    QString m_reason;
};

// The outcome of a read: the count of bytes read, short only at the end of the data, or a
// failure (count 0).
struct ReadResult {
    qint64 count = 0;
    IoStatus status;
    bool ok() const { return status.ok(); }
};

// The outcome of Save and Save As.
struct SaveResult {
    IoStatus status;
    bool cancelled = false; // the progress callback asked to stop; nothing was changed
    bool ok() const { return status.ok() && !cancelled; }
};

// Reports the progress of a long copy (bytes done, bytes in all); returns false to cancel it.
using CopyProgress = std::function<bool(qint64 done, qint64 total)>;
