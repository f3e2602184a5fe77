// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>
#include <vector>

// What is known of each byte of a device being rescued, in the mapfile format of GNU
// ddrescue, so that ddrescue and its tools read our maps and we read theirs: comment lines
// ("#"), one line with the current position, the current phase and (optionally) the pass,
// then one line per area, "pos size status", in order and without gaps.
class RescueMap
{
public:
    // The state of an area's bytes.
    enum Status : char {
        NonTried = '?',   // not read yet
        NonTrimmed = '*', // a block that failed, its edges not yet read sector by sector
        NonScraped = '/', // its edges trimmed, the inside not yet read sector by sector
        BadSector = '-',  // read sector by sector and failed
        Finished = '+',   // read: the image holds its bytes
    };
    // What the copy was doing when the map was written (ddrescue's current status).
    enum Phase : char {
        Copying = '?',
        Trimming = '*',
        Scraping = '/',
        Retrying = '-',
        Filling = 'F',
        Generating = 'G',
        Done = '+',
    };

    struct Area {
        qint64 pos = 0;
        qint64 size = 0;
        Status status = NonTried;
        qint64 end() const { return pos + size; }
        bool operator==(const Area &) const = default;
    };

    RescueMap() = default;
    // A map of size bytes from 0 where nothing was tried yet.
    explicit RescueMap(qint64 size);

    // Reads a mapfile; nothing, with the number of the line at fault (from 1) in
    // *faultyLine, when it is not one.
    static std::optional<RescueMap> parse(const QByteArray &text, int *faultyLine = nullptr);
    // The mapfile, with a first comment naming the program that wrote it.
    QByteArray toText(const QString &writer) const;

    const std::vector<Area> &areas() const { return m_areas; }
    // The first byte the map covers and the byte after its last one.
    qint64 begin() const { return m_areas.empty() ? 0 : m_areas.front().pos; }
    qint64 end() const { return m_areas.empty() ? 0 : m_areas.back().end(); }

    // Marks [pos, pos + size) as status (cut to what the map covers); neighbours of the
    // same status become one area.
    void setStatus(qint64 pos, qint64 size, Status status);
    // The status of the byte at pos (NonTried beyond the map).
    Status statusAt(qint64 pos) const;
    // Bytes and areas of a status in all.
    qint64 bytes(Status status) const;
    int areaCount(Status status) const;

    // The index of the area that holds pos, or of the first one after it; areas().size()
    // when none.
    size_t areaIndexAt(qint64 pos) const;

    qint64 currentPos() const { return m_currentPos; }
    Phase phase() const { return m_phase; }
    // 0: the map names no pass (ddrescue before 1.21 wrote none).
    int pass() const { return m_pass; }
    void setCurrent(qint64 pos, Phase phase, int pass)
    {
        m_currentPos = pos;
        m_phase = phase;
        m_pass = pass;
    }

private:
    std::vector<Area> m_areas;
    qint64 m_currentPos = 0;
    Phase m_phase = Copying;
    int m_pass = 1;
};
