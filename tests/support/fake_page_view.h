// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A page view without a window, for the features that work through PageView (Find and
// Replace, Goto and skip-zero): the page geometry, the scroll position and the caret are
// fields the test sets; what the feature asks the view to do is written into a journal,
// and each byte shown selected into a list of its own.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>

#include "core/page/page_model.h"
#include "core/session/editor_session.h"
#include "core/session/page_view.h"

class FakePageView : public PageView
{
public:
    struct Shown {
        qint64 row, offset, length;
        bool operator==(const Shown &) const = default;
        friend char *toString(const Shown &s)
        {
            return qstrdup(qPrintable(QStringLiteral("row %1, offset %2, length %3").arg(s.row).arg(s.offset).arg(s.length)));
        }
    };

    ViewState view;
    qint64 firstRow = 0;
    qint64 maximum = 0;
    qint64 documentSize = 0;
    OffsetRadix radix = OffsetRadix::Hex;
    QList<Shown> shown;
    // The calls that move or draw something, by name, in order ("relayout", "showSelected",
    // "refreshStatusBar", ...).
    QStringList calls;
    // What a new layout does (the window was resized since the page was laid out); nothing
    // by default.
    std::function<void()> onRelayout;

    // Pages of rowsPerPage rows of bytesPerRow bytes over a document of size bytes, with the
    // scroll maximum of a file of that size in a window that is not maximized.
    void layOut(qint64 size, int bytesPerRow, int rowsPerPage)
    {
        documentSize = size;
        view.bytesPerRow = bytesPerRow;
        view.rowsPerPage = rowsPerPage;
        view.pageSize = bytesPerRow * rowsPerPage;
        maximum = PageModel::fileScrollMaximum(size, bytesPerRow, rowsPerPage, true, false);
    }

    int called(const char *name) const { return int(calls.count(QLatin1String(name))); }

    // Follows the session as the page on screen does: each change of bytes it tells is the
    // page drawn again ("bytesWritten"), each change of document a new document shown
    // ("showNewDocument").
    void follow(EditorSession &session)
    {
        QObject::connect(&session, &EditorSession::bytesChanged, &m_follower,
                         [this] { calls << QStringLiteral("bytesWritten"); });
        QObject::connect(&session, &EditorSession::documentChanged, &m_follower,
                         [this] { calls << QStringLiteral("showNewDocument"); });
    }

    const ViewState &viewState() const override { return view; }
    qint64 position() const override { return firstRow; }
    void setPosition(qint64 row) override
    {
        calls << QStringLiteral("setPosition");
        firstRow = row;
    }
    qint64 scrollMaximum() const override { return maximum; }
    // The rows of the page at the scroll position: a full page but near the end.
    int linesShown() const override
    {
        return int(std::clamp<qint64>(PageModel::rowCount(documentSize, view.bytesPerRow) - firstRow, 0,
                                      view.rowsPerPage));
    }
    OffsetRadix offsetRadix() const override { return radix; }
    void relayout() override
    {
        calls << QStringLiteral("relayout");
        if (onRelayout)
            onRelayout();
    }
    void showSelected(qint64 row, qint64 offset, qint64 length) override
    {
        calls << QStringLiteral("showSelected");
        shown << Shown{row, offset, length};
        firstRow = row;
        view.caretOffset = view.selectionAnchor = offset;
        view.selectionLength = length;
    }
    void collapseSelection() override
    {
        calls << QStringLiteral("collapseSelection");
        view.selectionLength = 0;
    }
    void selectWholeDocument() override { calls << QStringLiteral("selectWholeDocument"); }
    qint64 searchStart() const override { return view.caretOffset + view.selectionLength; }
    qint64 selectionStartOffset() const override { return view.caretOffset; }
    bool documentShown() const override { return true; }
    void setFocusedPane(const QByteArray &pane) override
    {
        calls << QStringLiteral("setFocusedPane");
        view.focusedPane = pane;
    }
    void returnFocusToPane() override { calls << QStringLiteral("returnFocusToPane"); }
    void refreshStatusBar() override { calls << QStringLiteral("refreshStatusBar"); }

private:
    QObject m_follower; // ends the connections of follow() with the view
};
