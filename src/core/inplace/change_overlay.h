// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>
#include <functional>
#include <vector>

#include "platform/io_status.h"

// The bytes changed in a document not yet saved, laid over the bytes of the file when it
// is read: sorted pieces that never overlap, each saying where in the journal its new
// bytes lie (32 bytes of bookkeeping a piece, never the bytes themselves, so that a
// change of gigabytes costs the memory of one piece). A change of up to 8 bytes (a typed
// byte, a number, a patch) keeps them in its piece instead, so that reading it costs no
// call to the system. A change over part of a piece cuts it; a piece is never merged with
// its neighbour, whose bytes lie elsewhere. Not safe against concurrent use by itself:
// the document guards it.
class ChangeOverlay
{
public:
    // The bytes of [offset, offset + length) are now those the journal holds at `at`;
    // bytes, when given, are the same bytes, kept when there are few.
    void put(qint64 offset, qint64 length, qint64 at, const char *bytes = nullptr);
    // Lays the changed bytes within [offset, offset + length) over buffer, which holds the
    // file's bytes there, reading them from the journal open as journalFd.
    IoStatus layOver(int journalFd, qint64 offset, char *buffer, qint64 length) const;
    // The first offset at or after offset that a change covers; -1 when none does.
    qint64 nextChange(qint64 offset) const;

    bool empty() const { return m_pieces.empty(); }
    qsizetype pieceCount() const { return qsizetype(m_pieces.size()); }
    void clear();
    // Each piece in order of offset: where it lies in the file and in the journal (-1 for
    // a piece of bytes kept in memory, given as bytes).
    void forEach(const std::function<void(qint64 offset, qint64 length, qint64 at, const char *bytes)> &visit) const;
    // The changed ranges: touching pieces as one, in order of offset.
    void forEachRange(const std::function<void(qint64 offset, qint64 length)> &visit) const;

    static constexpr qint64 KeptUpTo = 8;
    struct Piece {
        qint64 offset;
        qint64 length;
        qint64 at; // in the journal; -1 when the bytes are kept here
        char kept[KeptUpTo];
        qint64 end() const { return offset + length; }
        bool isKept() const { return at < 0; }
        // The part [from, to) of this piece.
        Piece part(qint64 from, qint64 to) const;
    };
    static constexpr qsizetype BookkeepingPerPiece = sizeof(Piece);

private:
    std::vector<Piece> m_pieces;
};
