// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/document/document.h"

ChunkReader Document::reader() const
{
    return [this](qint64 offset, char *buffer, qint64 length) {
        return read(offset, buffer, length);
    };
}

ChunkReader Document::scanReader() const
{
    return reader();
}
