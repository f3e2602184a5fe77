#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QValidator>

#include "app/pane_edit.h"
#include "app/tform1.h"
#include "edit/pane_geometry.h"
#include "io/goto_rules.h"
#include "io/zero_scan.h"
#include "platform/user_services.h"

namespace {

// Keeps the goto box in lower case, whatever is typed or pasted into it.
class LowerCaseValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        input = input.toLower();
        return Acceptable;
    }
};

GotoRules::View viewOf(const TForm1 &form)
{
    GotoRules::View view;
    view.size = form.doc.size();
    view.bytesPerRow = form.view.bytesPerRow;
    view.pageSize = form.view.pageSize;
    view.scrollMaximum = form.scrollMaximum();
    view.position = form.position();
    view.caretOffset = form.view.caretOffset;
    view.linesShown = form.teksti->lineCount();
    return view;
}

// Scrolls to the placement's row and puts the caret on its byte in the text pane, with
// no selection; the number pane's caret goes to the same byte. The status bar follows.
void placeCaret(TForm1 &form, const GotoRules::Placement &at)
{
    const int w = form.view.bytesPerRow;
    form.view.caretOffset = at.target;
    form.view.selectionLength = 0;
    form.view.restoreLength = 0;
    form.setPosition(at.row);
    form.hextek->setCaret(int(PaneGeometry::numberPosition(at.pageIndex, w, form.cellWidth())));
    form.teksti->setCaret(int(PaneGeometry::textPosition(at.pageIndex, w)));
    form.teksti->setFocus();
    form.refreshStatusBar();
}

void refuse(TForm1 &form)
{
    form.shkotetek->selectAll();
    form.services().beep();
}

void runGoto(TForm1 &form, GotoRules::Command command)
{
    if (!form.doc.isFile())
        return;
    if (command == GotoRules::Command::FromStart)
        form.layoutRoutine();
    if (form.view.bytesPerRow <= 0)
        return;
    const QString text = form.shkotetek->text();
    const OffsetRadix radix = form.offsetRadix();
    const GotoRules::Number number = GotoRules::readNumber(text, radix);
    switch (number.status) {
    case GotoRules::Number::Status::Empty:
        return;
    case GotoRules::Number::Status::Unreadable:
        form.showError(GotoRules::unreadableNumberText(text, radix));
        return;
    case GotoRules::Number::Status::TooLarge:
        // Beyond every document in every direction.
        refuse(form);
        return;
    case GotoRules::Number::Status::Valid:
        break;
    }
    const GotoRules::Placement at = GotoRules::place(command, viewOf(form), number.value);
    if (at.refused) {
        refuse(form);
        return;
    }
    placeCaret(form, at);
}

} // namespace

void TForm1::ngalartposhtbClick()
{
    runGoto(*this, GotoRules::Command::FromStart);
}

void TForm1::ngagjysaposhtbClick()
{
    runGoto(*this, GotoRules::Command::Forwards);
}

void TForm1::ngagjysanaltbClick()
{
    runGoto(*this, GotoRules::Command::Backwards);
}

void TForm1::ngaposhtlartbClick()
{
    runGoto(*this, GotoRules::Command::FromEnd);
}

void TForm1::kalozerobClick()
{
    // The device scan, through the sector on screen and then in the background with the
    // progress window, belongs to device documents.
    if (!doc.isFile() || !doc.document || view.bytesPerRow <= 0)
        return;
    const int w = view.bytesPerRow;
    const int q = teksti->selStart();
    const qint64 pageStart = position() * w;
    const qint64 start = pageStart + PaneGeometry::pageIndexOfText(q, teksti->lineOf(q));

    const Document &document = *doc.document;
    const qint64 origin = document.scanOrigin();
    const ZeroScan::Result found = ZeroScan::findNonZero(document.scanReader(), document.scanSize(),
                                                         origin + start, origin + pageStart);
    if (found.failed()) {
        reportIoFailure(IoAction::Read, document.path(), found.status);
        return;
    }
    if (found.offset >= 0)
        placeCaret(*this, GotoRules::bringIntoView(found.offset - origin, viewOf(*this)));
    else
        refreshStatusBar();
}

void TForm1::Timer3Timer()
{
    // One step of the device scan; the scan itself comes with device documents, and until
    // then nothing starts this timer.
}

void TForm1::setUpGotoBox()
{
    shkotetek->setValidator(new LowerCaseValidator(shkotetek));
}

bool TForm1::shkotetekEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        shkotetekLastKey = key->key();
        const QString typed = key->text();
        // Keys that type no character (arrows, Home, End, Delete) and the focus keys
        // are the box's own.
        if (typed.isEmpty() || key->key() == Qt::Key_Delete || key->key() == Qt::Key_Tab
            || key->key() == Qt::Key_Backtab)
            return false;
        const bool fromBackspace = shkotetekLastKey == Qt::Key_Backspace;
        for (const QChar c : typed) {
            if (!GotoRules::admitsCharacter(c, offsetRadix(), fromBackspace)) {
                m_services.beep();
                return true;
            }
        }
        return false;
    }
    case QEvent::MouseButtonRelease:
        // A click selects the whole number, once the box has placed its own caret.
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            QTimer::singleShot(0, shkotetek, [box = shkotetek] { box->selectAll(); });
        return false;
    default:
        return false;
    }
}
