// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include "platform/io_status.h"
#include "support/english_reason.h"

// The bytes at [offset, offset + length) of anything with read(offset, buffer, length)
// (a document, a working copy), short at the end; a failed read gives "<read failed: the
// reason>", which never equals an expected content.
template <typename Source>
QByteArray readBytes(const Source &source, qint64 offset, qint64 length)
{
    QByteArray bytes(length, Qt::Uninitialized);
    const ReadResult got = source.read(offset, bytes.data(), length);
    if (!got.ok())
        return "<read failed: " + englishReason(got.status).toUtf8() + '>';
    bytes.resize(got.count);
    return bytes;
}

// All the bytes of anything with size() and read(offset, buffer, length), or "<unreadable>"
// unless every one of them reads, so that a failed or short read never equals an expected
// content.
template <class S>
QByteArray readAllBytes(const S &s)
{
    QByteArray bytes(s.size(), '\0');
    const ReadResult got = s.read(0, bytes.data(), bytes.size());
    return got.ok() && got.count == bytes.size() ? bytes : QByteArray("<unreadable>");
}
