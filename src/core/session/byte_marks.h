// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <initializer_list>

// What a marked range of the document is, for the eye: the page and an overview of the whole
// document colour each kind in a colour of its own.
enum class MarkKind { Bookmark, Unreadable, Untried, Hit, Difference };

// length bytes from offset. Offsets are the document's own (a device's counted from its first
// byte), so a mark stays on its bytes whichever sector is in memory.
struct ByteMark {
    qint64 offset = 0;
    qint64 length = 0;
    MarkKind kind = MarkKind::Bookmark;
    bool operator==(const ByteMark &) const = default;
};

// A feature's marks (its bookmarks, the bad areas of a rescue map, the hits of a Find All,
// the differences from a compared copy). The feature keeps them as it likes; the page only
// ever asks for the few that touch the bytes it shows.
class MarkSource
{
public:
    virtual ~MarkSource() = default;
    // Appends to out the marks that touch [offset, offset + length), in the order of their
    // offsets.
    virtual void marksIn(qint64 offset, qint64 length, QList<ByteMark> &out) const = 0;
};

// The marks of every feature over the open document. Features add their source and say when
// its marks changed; the page listens and colours them. A source is removed before it dies.
class ByteMarks : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    void addSource(const MarkSource *source);
    void removeSource(const MarkSource *source);
    // Every source's marks that touch [offset, offset + length), cut to that span, in the
    // order of their offsets (marks of different kinds may overlap).
    QList<ByteMark> marksIn(qint64 offset, qint64 length) const;
    // The bytes of [offset, offset + length) that marks of the kinds cover, each byte once.
    qint64 coveredBytes(std::initializer_list<MarkKind> kinds, qint64 offset, qint64 length) const;
    // The bytes of [offset, offset + length) a rescue map says were not read from the disk
    // (unreadable or not tried): in the image they are zeros, not the disk's data.
    qint64 unreadBytes(qint64 offset, qint64 length) const
    {
        return coveredBytes({MarkKind::Unreadable, MarkKind::Untried}, offset, length);
    }
    // A source's marks changed: who shows them draws them again.
    void sourceChanged() { emit changed(); }

signals:
    void changed();

private:
    QList<const MarkSource *> m_sources;
};

// Keeps a source among the marks of a session while it lives. The marks go with the
// session, which may end first: then there is nothing left to take the source from or to
// tell.
class MarkSourceHold
{
public:
    MarkSourceHold() = default;
    ~MarkSourceHold() { release(); }
    MarkSourceHold(const MarkSourceHold &) = delete;
    MarkSourceHold &operator=(const MarkSourceHold &) = delete;

    // source is among the marks' sources from now on (in place of one held before).
    void hold(ByteMarks &marks, const MarkSource *source)
    {
        release();
        m_marks = &marks;
        m_source = source;
        marks.addSource(source);
    }
    // The source's marks changed: who shows them draws them again.
    void changed() const
    {
        if (m_marks)
            m_marks->sourceChanged();
    }

private:
    void release()
    {
        if (m_marks)
            m_marks->removeSource(m_source);
        m_marks = nullptr;
    }
    QPointer<ByteMarks> m_marks;
    const MarkSource *m_source = nullptr;
};
