// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/goto/goto_commands.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QValidator>

#include "core/document/skip_zero.h"
#include "view/long_run.h"
#include "platform/user_services.h"
#include "core/session/editor_session.h"
#include "core/session/page_view.h"
#include "core/session/reporter.h"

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

} // namespace

GotoCommands::GotoCommands(QLineEdit *gotoBox, EditorSession &session, PageView &view, const Reporter &reporter,
                           std::function<void()> deviceSkipZero, QObject *parent)
    : QObject(parent)
    , m_box(gotoBox)
    , m_session(session)
    , m_view(view)
    , m_reporter(reporter)
    , m_deviceSkipZero(std::move(deviceSkipZero))
{
    m_box->setValidator(new LowerCaseValidator(m_box));
}

GotoRules::View GotoCommands::gotoView() const
{
    const ViewState &state = m_view.viewState();
    GotoRules::View v;
    v.size = m_session.size();
    v.bytesPerRow = state.bytesPerRow;
    v.pageSize = state.pageSize;
    v.scrollMaximum = m_view.scrollMaximum();
    v.position = m_view.position();
    v.caretOffset = state.caretOffset;
    v.linesShown = m_view.linesShown();
    return v;
}

void GotoCommands::refuse()
{
    m_box->selectAll();
    m_reporter.services().beep();
}

void GotoCommands::run(GotoRules::Command command)
{
    if (!m_session.isFile())
        return;
    if (command == GotoRules::Command::FromStart)
        m_view.relayout();
    if (m_view.viewState().bytesPerRow <= 0)
        return;
    const QString text = m_box->text();
    const OffsetRadix radix = m_view.offsetRadix();
    const GotoRules::Number number = GotoRules::readNumber(text, radix);
    switch (number.status) {
    case GotoRules::Number::Status::Empty:
        return;
    case GotoRules::Number::Status::Unreadable:
        m_reporter.error(GotoRules::unreadableNumberText(text, radix, m_reporter.texts()));
        return;
    case GotoRules::Number::Status::TooLarge:
        // Beyond every document in every direction.
        refuse();
        return;
    case GotoRules::Number::Status::Valid:
        break;
    }
    const GotoRules::Placement at = GotoRules::place(command, gotoView(), number.value);
    if (at.refused) {
        refuse();
        return;
    }
    m_view.showSelected(at.row, at.target, 0);
}

void GotoCommands::gotoOrFocusBox()
{
    // With no number to go to, Ctrl+G takes the user to the box to type one.
    if (m_box->text().isEmpty()) {
        m_box->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    run(GotoRules::Command::FromStart);
}

void GotoCommands::skipZero()
{
    if (m_session.isDevice()) {
        if (m_deviceSkipZero)
            m_deviceSkipZero();
        return;
    }
    const int bytesPerRow = m_view.viewState().bytesPerRow;
    if (!m_session.isFile() || bytesPerRow <= 0 || !m_session.awaitComplete())
        return;
    const qint64 pageStart = m_view.position() * bytesPerRow;
    const qint64 start = m_view.selectionStartOffset();

    const Document &document = *m_session.document();
    SkipZero scan(document, start, pageStart);
    SkipZero::Step found;
    {
        LongRun run(m_progress, m_owner, m_reporter.text("Form1.searchingText"), progressDelay);
        found = scan.first(run.progress());
    }
    switch (found.kind) {
    case SkipZero::Step::Kind::Cancelled:
        m_view.refreshStatusBar();
        m_view.returnFocusToPane();
        return;
    case SkipZero::Step::Kind::Failed:
        m_reporter.failure(Reporter::Action::Read, document.path(), found.status);
        return;
    case SkipZero::Step::Kind::Found:
        break;
    case SkipZero::Step::Kind::End:
    case SkipZero::Step::Kind::Continue: // a file is looked through whole at once
        m_view.refreshStatusBar();
        m_view.returnFocusToPane();
        // Around the document, the page in view before the caret left out.
        m_reporter.tellUnread(m_session.marks().unreadBytes(start, document.size() - start)
                                  + m_session.marks().unreadBytes(0, std::min(pageStart, start)),
                              m_reporter.caption());
        return;
    }
    const GotoRules::Placement at = GotoRules::bringIntoView(scan.editableOffset(found.offset), gotoView());
    m_view.showSelected(at.row, at.target, 0);
    // Zeros a rescue could not read are skipped as zeros: say how many.
    m_reporter.tellUnread(found.offset >= start ? m_session.marks().unreadBytes(start, found.offset - start)
                                                : m_session.marks().unreadBytes(start, document.size() - start)
                                  + m_session.marks().unreadBytes(0, found.offset),
                          m_reporter.caption());
}

bool GotoCommands::boxEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        m_lastKey = key->key();
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            run(GotoRules::Command::FromStart);
            return true;
        }
        const QString typed = key->text();
        // Keys that type no character (arrows, Home, End, Delete) and the focus keys
        // are the box's own.
        if (typed.isEmpty() || key->key() == Qt::Key_Delete || key->key() == Qt::Key_Tab
            || key->key() == Qt::Key_Backtab)
            return false;
        const bool fromBackspace = m_lastKey == Qt::Key_Backspace;
        for (const QChar c : typed) {
            if (!GotoRules::admitsCharacter(c, m_view.offsetRadix(), fromBackspace)) {
                m_reporter.services().beep();
                return true;
            }
        }
        return false;
    }
    case QEvent::MouseButtonRelease:
        // A click selects the whole number, once the box has placed its own caret.
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            QTimer::singleShot(0, m_box, [box = m_box] { box->selectAll(); });
        return false;
    default:
        return false;
    }
}
