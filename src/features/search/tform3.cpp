// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/search/tform3.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "features/search/device_search.h"
#include "features/search/file_search.h"
#include "features/search/pattern_edit.h"
#include "features/search/search_dialog_parts.h"
#include "features/search/search_host.h"
#include "core/session/editor_session.h"
#include "core/session/reporter.h"
#include "platform/user_services.h"

// Finds a pattern and overwrites it with a replacement of equal length, once or throughout a file.
// hextekChange() validates both entries together and decides whether Find and Replace All are
// enabled. The single Replace follows another rule: only a search that ended in Found enables it,
// and typing in an entry, input in the main panes, a new search or Cancel disables it again.
// buildPatterns() fills m_find and m_replacement just before a Find or a Replace All, and the
// single Replace works with what was built last.
TForm3::TForm3(SearchHost &host, QWidget *parent)
    : QDialog(parent), m_host(host)
{
    using namespace SearchDialogParts;
    setObjectName(QStringLiteral("Form3"));
    setUpDialog(this, QStringLiteral("Replace"), QSize(426, 280));

    RadioGroup1 = frame(this, "RadioGroup1", "Replace", {8, 8, 409, 177});
    Label6 = label(this, "Label6", "Type", {60, 35, 24, 13}, Qt::AlignRight);
    ndryshimic = typeCombo(this, {90, 32, 96, 21});
    Label7 = label(this, "Label7", "Find", {64, 63, 20, 13}, Qt::AlignRight);
    hextek1 = entryEdit(this, host.reporter().services(), "hextek1", {90, 59, 317, 21});
    // Both entries report through the same method, so the user gets the same message whichever one
    // refused the text.
    hextek1->onTooLong = [this](qsizetype bytes) { tellTooLong(bytes); };
    Label7->setBuddy(hextek1); // which names the box for a screen reader
    Label3 = label(this, "Label3", "Text", {62, 89, 22, 13}, Qt::AlignRight);
    teksti1 = echoEdit(this, "teksti1", {90, 86, 317, 21});
    Label4 = label(this, "Label4", "Replace", {46, 123, 38, 13}, Qt::AlignRight);
    hextek2 = entryEdit(this, host.reporter().services(), "hextek2", {90, 120, 317, 21});
    hextek2->onTooLong = [this](qsizetype bytes) { tellTooLong(bytes); };
    Label4->setBuddy(hextek2);
    Label5 = label(this, "Label5", "Text", {62, 150, 22, 13}, Qt::AlignRight);
    teksti2 = echoEdit(this, "teksti2", {90, 147, 317, 21});
    RadioGroup3 = frame(this, "RadioGroup3", "Options", {8, 191, 187, 49});
    fjala = checkBox(this, "fjala", "Match Case", {20, 208, 171, 17});
    RadioGroup2 = frame(this, "RadioGroup2", "Direction", {201, 191, 216, 49});
    nalt = radioButton(this, "nalt", "Up", {213, 208, 98, 17});
    posht = radioButton(this, "posht", "Down", {313, 208, 98, 17});
    posht->setChecked(true);
    lypparab = button(this, "lypparab", "Find", {8, 246, 97, 25});
    zavencob = button(this, "zavencob", "Replace", {111, 246, 97, 25});
    zavencojtanab = button(this, "zavencojtanab", "Replace All", {214, 246, 97, 25});
    anulob = button(this, "anulob", "Cancel", {317, 246, 99, 25});
    lypparab->setDefault(true);
    // The constructor does not validate the entries; showEvent() does, and the buttons stay
    // disabled until then.
    for (QPushButton *b : {lypparab, zavencob, zavencojtanab})
        b->setEnabled(false);
    putBehind({RadioGroup1, RadioGroup2, RadioGroup3});
    Timer1 = deviceTimer(this, "Timer1");
    Timer2 = deviceTimer(this, "Timer2");
    m_deviceSearch = new DeviceSearch(host, Timer1, Timer2);
    m_deviceSearch->setParent(this);
    // A device search can go on after start() has returned Scanning, so its later end is handled
    // here. Any outcome but Found leaves Replace disabled.
    m_deviceSearch->finished = [this](DeviceSearch::Outcome outcome) {
        zavencob->setEnabled(outcome == DeviceSearch::Outcome::Found);
    };

    for (PatternEdit *entry : {hextek1, hextek2}) {
        // Once either entry is typed in, the selected match no longer belongs to what the dialog
        // shows, so a new Find is needed before Replace.
        entry->onCharacterTyped = [this] { zavencob->setEnabled(false); };
        entry->installEventFilter(this);
        connect(entry, &QLineEdit::textChanged, this, &TForm3::hextekChange);
    }
    ndryshimic->installEventFilter(this);
    connect(ndryshimic, &QComboBox::currentIndexChanged, this, &TForm3::ndryshimicChange);
    connect(lypparab, &QPushButton::clicked, this, &TForm3::lypparabClick);
    connect(zavencob, &QPushButton::clicked, this, &TForm3::zavencobClick);
    connect(zavencojtanab, &QPushButton::clicked, this, &TForm3::zavencojtanabClick);
    connect(anulob, &QPushButton::clicked, this, &TForm3::anulobClick);
}

bool TForm3::hasFile() const
{
    // Asked anew each time, because another document can be opened while this dialog exists.
    return m_host.session().isFile();
}

void TForm3::hextekChange()
{
    // One type governs both entries; ndryshimicChange() keeps them alike, so the first entry's
    // type is enough.
    const PatternEntry::InputType type = hextek1->inputType();
    const PatternEntry::Validation find = PatternEntry::validate(type, hextek1->text());
    const PatternEntry::Validation replacement =
        PatternEntry::validate(type, hextek2->text(), PatternEntry::Wildcards::Refused);
    hextek1Validity = find.valid ? QByteArrayLiteral("mire") : QByteArrayLiteral("keq");
    hextek2Validity = replacement.valid ? QByteArrayLiteral("mire") : QByteArrayLiteral("keq");
    teksti1->setText(find.echo);
    teksti2->setText(replacement.echo);
    // Why a wildcard entry is no pattern, where the entry is pointed at.
    hextek1->setToolTip(find.problem ? m_host.reporter().text(find.problem) : QString());
    hextek2->setToolTip(replacement.problem ? m_host.reporter().text(replacement.problem) : QString());
    // Equal length is judged by the echoes: a find echo of 4 characters with a replacement echo of
    // 3 disables Find and Replace All, even if each entry is valid by itself.
    const bool usable = find.valid && replacement.valid && find.echo.size() == replacement.echo.size();
    lypparab->setEnabled(usable);
    // Replace All works on a file's working copy only.
    zavencojtanab->setEnabled(usable && hasFile());
    // This only ever disables Replace. Valid entries alone are not enough to enable it, as there
    // must also be a match to overwrite.
    if (!usable)
        zavencob->setEnabled(false);
}

void TForm3::ndryshimicChange()
{
    // The type changes before the entries are emptied, since each clearing of a filled entry runs
    // hextekChange() at once. In between, one entry may be empty and the other not; the call at
    // the end settles the buttons.
    SearchDialogParts::applyType(ndryshimic, {hextek1, hextek2});
    hextek1->clear();
    teksti1->clear();
    hextek2->clear();
    teksti2->clear();
    hextekChange();
}

void TForm3::buildPatterns()
{
    const PatternEntry::InputType type = hextek1->inputType();
    // The echoes are passed along with the entries, so they must be current; hextekChange() renews
    // them at every edit.
    m_find = PatternEntry::build(type, hextek1->text(), teksti1->text(), fjala->isChecked());
    m_replacement = PatternEntry::build(type, hextek2->text(), teksti2->text(), fjala->isChecked());
}

void TForm3::lypparabClick()
{
    if (!lypparab->isEnabled())
        return;
    EditorSession &session = m_host.session();
    // On a device, unsaved changes are settled before the search can move to another sector. If
    // the user cancels, nothing has been changed yet: the patterns and the Replace button stay as
    // they were.
    if (session.isDevice() && session.isModified() && !m_host.askToSaveChanges(m_host.reporter().text("Form3.saveChangesText")))
        return;
    // Disabled before the search starts, so that a search without a hit cannot leave the previous
    // match open to Replace.
    zavencob->setEnabled(false);
    buildPatterns();
    const FileSearch::Texts texts{"Form3.cannotFindText", "Form3.findCaptionText", "Form3.searchingText",
                                  progressDelay, "Form3.sectorOfText"};
    const auto direction = nalt->isChecked() ? SearchEngine::Direction::Backward : SearchEngine::Direction::Forward;
    if (session.isDevice()) {
        // Found at once enables Replace here. After Scanning it stays disabled until the finished
        // callback reports a hit. The dialog remains open in either case, so that Replace can
        // follow.
        if (m_deviceSearch->start(m_find, teksti1->text(), direction, texts) == DeviceSearch::Outcome::Found)
            zavencob->setEnabled(true);
        return;
    }
    if (FileSearch::find(m_host, m_find, teksti1->text(), direction, texts) == FileSearch::Outcome::Found)
        zavencob->setEnabled(true);
}

void TForm3::zavencobClick()
{
    // The lengths compared are those of the patterns last built, not of the texts now in the
    // entries. Unequal lengths end the call without touching the document.
    if (!zavencob->isEnabled() || m_replacement.length != m_find.length)
        return;
    FileSearch::replaceAtCaret(m_host, m_replacement.data, m_find.mask);
}

void TForm3::zavencojtanabClick()
{
    // A device may have been opened since the entries last enabled the button.
    if (!zavencojtanab->isEnabled() || !hasFile()) {
        // The button is brought in line with the document now open, so it does not go on offering
        // what cannot be done.
        zavencojtanab->setEnabled(false);
        return;
    }
    // Replace All needs no Find before it, so the patterns are built from the entries here.
    buildPatterns();
    FileSearch::replaceAll(m_host, m_find, m_replacement.data,
                           {"Form3.searchingText", "Form3.replaceCaptionText", "Form3.replacedCountText", progressDelay});
}

void TForm3::anulobClick()
{
    hide();
    // When the dialog is shown again, the old match may no longer be selected, so Replace has to
    // be earned by a new Find.
    zavencob->setEnabled(false);
}

void TForm3::reject()
{
    // QDialog calls this for Escape and when the window is closed, so both also disable Replace.
    // The base method is not called, and the dialog emits no rejected signal.
    anulobClick();
}

void TForm3::mainPaneInput()
{
    zavencob->setEnabled(false);
}

void TForm3::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The document may have changed from a file to a device, or back, while the dialog was hidden;
    // this sets Replace All anew.
    hextekChange();
    hextek1->setFocus();
}

bool TForm3::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ndryshimic && SearchDialogParts::isTypedCharacter(event))
        return true;
    // A double click selects the entry's whole text.
    if ((watched == hextek1 || watched == hextek2) && event->type() == QEvent::MouseButtonDblClick) {
        // The test above has established that the watched object is one of the two entries, which
        // the cast relies on. Returning true then keeps QLineEdit from selecting just the word
        // under the pointer.
        static_cast<QLineEdit *>(watched)->selectAll();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TForm3::tellTooLong(qsizetype bytes)
{
    const Reporter &reporter = m_host.reporter();
    // The limit fills the lowest place marker and the refused size the next, so the text must name
    // them in that order.
    reporter.services().message(reporter.text("Form3.patternTooLongText").arg(PatternEntry::MaxPatternLength).arg(bytes),
                                reporter.text("Form3.replaceCaptionText"), UserServices::Icon::Warning, UserServices::Buttons::Ok,
                                UserServices::Answer::Ok);
}
