// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>
#include <functional>
#include <memory>
#include <vector>

#include "core/document/document.h"
#include "platform/io_status.h"

class SliceScan;

// Skip-zero over any document: the first byte that is not 0 from the caret's byte on, in
// the document's scan space.
//
// The editable bytes (a file whole, a device's sector on screen with its unsaved edits)
// are looked at at once, from the caret's byte to their end. Where they are the whole scan
// space (a file), the scan then wraps to the start and stops before the page in view, so
// that the bytes of the page before the caret are never looked at. Otherwise (a device) it
// goes on beyond them, to the end of the scan space without wrapping, one slice of whole
// scan units per step, so that the caller can show its progress between steps and stop.
class SkipZero
{
public:
    struct Step {
        enum class Kind {
            Found,    // offset holds the byte
            End,      // nothing but zeros to the end of the scan
            Failed,   // a read failed: status says why
            Continue, // call next() for the next slice
            Cancelled, // the progress said stop
        };
        Kind kind = Kind::End;
        qint64 offset = -1;   // Found: the scan-space offset of the byte
        IoStatus status;      // Failed: the system's reason
        qint64 failedAt = -1; // Failed beyond the editable bytes: the scan offset of the
                              // unit that cannot be read; -1 within them
    };

    // start: the editable offset of the caret's byte; pageStart: that of the page's first byte.
    SkipZero(const Document &document, qint64 start, qint64 pageStart);
    ~SkipZero();
    SkipZero(const SkipZero &) = delete;
    SkipZero &operator=(const SkipZero &) = delete;

    // Looks through the editable bytes (and, for a file, wraps). Continue: the scan goes
    // on beyond them through next(). progress, asked between the chunks of a file, may
    // cancel the look.
    Step first(const std::function<bool(qint64 done, qint64 total)> &progress = {});
    // Looks through the next slice beyond the editable bytes.
    Step next();
    // Asked when a slice beyond the editable bytes cannot be read whole: true goes on past
    // the units that cannot be read (see SliceScan::Setup::goOn). Set before first().
    void setGoOn(std::function<bool()> goOn) { m_goOn = std::move(goOn); }
    // The units the scan went on past.
    std::vector<quint64> unreadableSectors() const;

    // The editable offset of a byte found, or -1 when it lies outside the editable bytes
    // (in another sector of a device, which is loaded to show it).
    qint64 editableOffset(qint64 scanOffset) const;

private:
    const Document &m_document;
    qint64 m_start;
    qint64 m_pageStart;
    std::unique_ptr<SliceScan> m_beyond;
    std::function<bool()> m_goOn;
    std::vector<quint64> m_unreadable; // kept when the scan beyond has ended
};
