// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "core/selection/byte_text.h"
#include "core/selection/selection_range.h"

class EditorSession;
class FillDialog;
class PageView;
class RangeDialog;
class Reporter;
class TForm6;
class QWidget;

// The selection commands of the Edit menu: Select All, Select Range, Fill Selection, Copy
// as text, Paste Hex Text and Save Selection As. The selection is the view's (offsets and
// a length, on the page in view or beyond it); every byte goes through the session, a
// command of many writes as one step of the history.
class SelectionCommands : public QObject
{
    Q_OBJECT
public:
    SelectionCommands(EditorSession &session, PageView &view, const Reporter &reporter,
                      std::function<TForm6 *()> progressWindow, QWidget *owner, QObject *parent = nullptr);
    ~SelectionCommands() override;

    RangeDialog *rangeDialog() const { return m_rangeDialog.get(); }
    FillDialog *fillDialog() const { return m_fillDialog.get(); }

    // Select All: every byte of the document; on a device the whole device, for the
    // commands that read (the sector on screen is shown selected).
    void selectAll();
    // Select Range: shows the dialog; selectRange selects what was typed, or says what is
    // wrong with it (false).
    void showRangeDialog();
    bool selectRange(const SelectionRange::Typed &typed);
    // Fill Selection: shows the dialog; fill fills the selection from what it says.
    void showFillDialog();
    bool fillFromDialog();
    enum class FillKind { Byte, Pattern, Random };
    bool fill(FillKind kind, const QByteArray &pattern);
    // Copy as: the selected bytes as text on the clipboard.
    void copyAs(ByteText::Form form);
    // Paste Hex Text: the bytes of the hex digits on the clipboard over the bytes at the
    // caret.
    bool pasteHexText();
    // Save Selection As: the selected bytes (all of them when nothing is selected) to a
    // new file.
    bool saveSelectionAs();
    void languageChanged();
    // Milliseconds a run goes on before the progress window shows (tests: 0, at once).
    void setProgressDelay(int milliseconds) { m_progressDelay = milliseconds; }

private:
    bool writable() const;
    // The selected bytes, or nothing (a message said why) when they cannot be read or
    // are more than limit.
    bool readSelection(qint64 limit, QByteArray *bytes);
    bool writeInSteps(qint64 offset, qint64 length, const std::function<QByteArray(qint64 done, qint64 n)> &piece);

    EditorSession &m_session;
    PageView &m_view;
    const Reporter &m_reporter;
    std::function<TForm6 *()> m_progressWindow;
    QWidget *m_owner;
    int m_progressDelay = 300; // shorter runs show no progress window
    // Windows of their own, not the main window's controls.
    std::unique_ptr<RangeDialog> m_rangeDialog;
    std::unique_ptr<FillDialog> m_fillDialog;
};
