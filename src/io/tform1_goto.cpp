/*
 * Moves the caret of an open file to an offset worked out from the number in the goto box, or to
 * the next byte that is not zero. The four goto buttons differ only in the command they pass to
 * runGoto, which reads the number, has GotoRules place it against a snapshot of the view and shows
 * the result. The zero search takes its start from the selection instead, and on a device it is
 * handed to another routine. The box's key handling filters characters before they are typed, but
 * the number is judged only when a command runs.
 */
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QValidator>

#include "app/pane_edit.h"
#include "app/tform1.h"
#include "io/goto_rules.h"
#include "io/zero_scan.h"
#include "platform/user_services.h"

namespace {

// Keeps the goto box in lower case, whatever is typed or pasted into it.
class LowerCaseValidator : public QValidator
{
public:
    using QValidator::QValidator;
    // Nothing is refused here: the text is rewritten in place and accepted, so a pasted character
    // that is no digit stays until readNumber judges it.
    State validate(QString &input, int &) const override
    {
        input = input.toLower();
        return Acceptable;
    }
};

} // namespace

// Gathered afresh for each command, since the row layout, the scroll position and the caret may
// have changed since the last one.
GotoRules::View TForm1::gotoView() const
{
    GotoRules::View v;
    v.size = m_session.size();
    v.bytesPerRow = view.bytesPerRow;
    v.pageSize = view.pageSize;
    v.scrollMaximum = scrollMaximum();
    v.position = position();
    v.caretOffset = view.caretOffset;
    v.linesShown = teksti->lineCount();
    return v;
}

void TForm1::refuseGoto()
{
    shkotetek->selectAll();
    m_services.beep();
}

void TForm1::runGoto(GotoRules::Command command)
{
    if (!m_session.isFile())
        return;
    // Must come before the check of bytesPerRow and before gotoView, which both use what the view
    // holds at that moment.
    if (command == GotoRules::Command::FromStart)
        layoutRoutine();
    // Without a row length there are no rows to place an offset in.
    if (view.bytesPerRow <= 0)
        return;
    const QString text = shkotetek->text();
    const OffsetRadix radix = offsetRadix();
    const GotoRules::Number number = GotoRules::readNumber(text, radix);
    switch (number.status) {
    case GotoRules::Number::Status::Empty:
        return;
    case GotoRules::Number::Status::Unreadable:
        m_reporter.error(GotoRules::unreadableNumberText(text, radix));
        return;
    case GotoRules::Number::Status::TooLarge:
        // Beyond every document in every direction.
        refuseGoto();
        return;
    case GotoRules::Number::Status::Valid:
        break;
    }
    // A number that reads well can still be refused here, because only now is it set against the
    // command, the caret and the size.
    const GotoRules::Placement at = GotoRules::place(command, gotoView(), number.value);
    if (at.refused) {
        refuseGoto();
        return;
    }
    showSelected(at.row, at.target, 0);
}

void TForm1::ngalartposhtbClick()
{
    runGoto(GotoRules::Command::FromStart);
}

void TForm1::shkotemClick()
{
    // With no number to go to, Ctrl+G takes the user to the box to type one.
    if (shkotetek->text().isEmpty()) {
        shkotetek->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    ngalartposhtbClick();
}

void TForm1::ngagjysaposhtbClick()
{
    runGoto(GotoRules::Command::Forwards);
}

void TForm1::ngagjysanaltbClick()
{
    runGoto(GotoRules::Command::Backwards);
}

void TForm1::ngaposhtlartbClick()
{
    runGoto(GotoRules::Command::FromEnd);
}

void TForm1::kalozerobClick()
{
    if (m_session.isDevice()) {
        skipZeroOnDevice();
        return;
    }
    if (!m_session.isFile() || !m_session.isOpen() || view.bytesPerRow <= 0)
        return;
    // The top row times the row length: row 10 with 16 bytes per row gives a page start of 160.
    const qint64 pageStart = position() * view.bytesPerRow;
    const qint64 start = selectionStartOffset();

    // The search works in the document's scan space, so both offsets are shifted by the origin on
    // the way in and the hit is shifted back before it is placed.
    const Document &document = *m_session.document();
    const qint64 origin = document.scanOrigin();
    const ZeroScan::Result found = ZeroScan::findNonZero(document.scanReader(), document.scanSize(),
                                                         origin + start, origin + pageStart,
                                                         ZeroScan::FileChunkLength, document.scanDataFinder());
    if (found.failed()) {
        m_reporter.failure(Reporter::Action::Read, document.path(), found.status);
        return;
    }
    // Nothing but zeros was found: the caret stays where it is and the focus leaves the button for
    // the pane.
    if (found.offset < 0) {
        refreshStatusBar();
        returnFocusToPane();
        return;
    }
    const GotoRules::Placement at = GotoRules::bringIntoView(found.offset - origin, gotoView());
    showSelected(at.row, at.target, 0);
}

void TForm1::setUpGotoBox()
{
    shkotetek->setValidator(new LowerCaseValidator(shkotetek));
}

// Returning true swallows the event, so the box never sees the key; false lets the box handle it
// as usual.
bool TForm1::shkotetekEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        shkotetekLastKey = key->key();
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            ngalartposhtbClick();
            return true;
        }
        const QString typed = key->text();
        // Keys that type no character (arrows, Home, End, Delete) and the focus keys
        // are the box's own.
        if (typed.isEmpty() || key->key() == Qt::Key_Delete || key->key() == Qt::Key_Tab
            || key->key() == Qt::Key_Backtab)
            return false;
        // Backspace carries a text of its own and so gets past the check above; this flag lets
        // admitsCharacter tell it from a typed character.
        const bool fromBackspace = shkotetekLastKey == Qt::Key_Backspace;
        for (const QChar c : typed) {
            if (!GotoRules::admitsCharacter(c, offsetRadix(), fromBackspace)) {
                m_services.beep();
                return true;
            }
        }
        return false;
    }
    // The box is also the timer's context object, so a selection still pending when the box is
    // destroyed is dropped.
    case QEvent::MouseButtonRelease:
        // A click selects the whole number, once the box has placed its own caret.
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            QTimer::singleShot(0, shkotetek, [box = shkotetek] { box->selectAll(); });
        return false;
    default:
        return false;
    }
}
