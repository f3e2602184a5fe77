// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/search/tform2.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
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

// Takes a search pattern from the user, checks it at every edit and runs it over the open
// document. Each change of the entry passes through hextekChange(), which refreshes the echo, the
// validity and the buttons. OK and Find All then build m_pattern and m_patternEcho from the entry,
// and search() hands both to the device search or the file search. The two members outlive the
// click, so searchAgain() can repeat the search while the dialog is hidden.
TForm2::TForm2(SearchHost &host, QWidget *parent)
    : QDialog(parent), m_host(host)
{
    using namespace SearchDialogParts;
    setObjectName(QStringLiteral("Form2"));
    setUpDialog(this, QStringLiteral("Find"), QSize(411, 222));

    // The coordinates are fixed and share a right edge at 402: this frame ends at 8 + 394, the
    // Direction frame at 190 + 212 and Cancel at 322 + 80. Moving one control means moving its
    // neighbours by hand.
    RadioGroup1 = frame(this, "RadioGroup1", "Find what:", {8, 8, 394, 121});
    Label1 = label(this, "Label1", "Type", {60, 32, 24, 13}, Qt::AlignRight);
    ndryshimic = typeCombo(this, {90, 29, 96, 21});
    Label2 = label(this, "Label2", "Find", {64, 64, 20, 13}, Qt::AlignRight);
    hextek = entryEdit(this, host.reporter().services(), "hextek", {90, 61, 306, 21});
    hextek->onTooLong = [this](qsizetype bytes) { tellTooLong(bytes); };
    Label2->setBuddy(hextek); // which names the box for a screen reader
    Label3 = label(this, "Label3", "Text", {62, 96, 22, 13}, Qt::AlignRight);
    teksti = echoEdit(this, "teksti", {90, 93, 306, 21});
    RadioGroup3 = frame(this, "RadioGroup3", "Options", {8, 135, 176, 49});
    fjala = checkBox(this, "fjala", "Match Case", {20, 156, 160, 17});
    RadioGroup2 = frame(this, "RadioGroup2", "Direction", {190, 135, 212, 49});
    nalt = radioButton(this, "nalt", "Up", {202, 156, 96, 17});
    posht = radioButton(this, "posht", "Down", {300, 156, 96, 17});
    posht->setChecked(true);
    findAllButton = button(this, "findAllButton", "Find All", {120, 190, 110, 25});
    findAllButton->setEnabled(false);
    findAllButton->setToolTip(QStringLiteral("List every occurrence in a panel beside the panes"));
    Button1 = button(this, "Button1", "OK", {236, 190, 80, 25});
    Button2 = button(this, "Button2", "Cancel", {322, 190, 80, 25});
    Button1->setDefault(true);
    Button1->setEnabled(false);
    putBehind({RadioGroup1, RadioGroup2, RadioGroup3});
    Timer1 = deviceTimer(this, "Timer1");
    Timer2 = deviceTimer(this, "Timer2");
    // The timers must exist before this line, since the device search is given both. Setting the
    // parent afterwards makes the dialog its owner.
    m_deviceSearch = new DeviceSearch(host, Timer1, Timer2);
    m_deviceSearch->setParent(this);

    ndryshimic->installEventFilter(this);
    // Connected only after the list is filled and "Hex" chosen, so setting up the list does not
    // clear the entry.
    connect(ndryshimic, &QComboBox::currentIndexChanged, this, &TForm2::ndryshimicChange);
    connect(hextek, &QLineEdit::textChanged, this, &TForm2::hextekChange);
    connect(fjala, &QCheckBox::clicked, this, &TForm2::fjalaClick);
    connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm2::Button2Click);
    connect(findAllButton, &QPushButton::clicked, this, &TForm2::findAllButtonClick);
    // No signal has fired yet, so this call brings the validity, the echo and the buttons in line
    // with the empty entry.
    hextekChange();
}

void TForm2::hextekChange()
{
    const PatternEntry::Validation v = PatternEntry::validate(hextek->inputType(), hextek->text());
    hextekValidity = v.valid ? QByteArrayLiteral("mire") : QByteArrayLiteral("keq");
    teksti->setText(v.echo);
    Button1->setEnabled(v.valid);
    // Find All asks for more than OK does: an empty entry keeps it disabled even if validation
    // accepts it.
    findAllButton->setEnabled(v.valid && !hextek->text().isEmpty());
    // Why a wildcard entry is no pattern, where the entry is pointed at.
    hextek->setToolTip(v.problem ? m_host.reporter().text(v.problem) : QString());
}

void TForm2::ndryshimicChange()
{
    // The new type is set first, because clearing the entry emits textChanged and so validates at
    // once under the type then in force.
    SearchDialogParts::applyType(ndryshimic, {hextek});
    hextek->clear();
    teksti->clear();
    // Clearing an entry that is already empty emits no textChanged, so the validation is run
    // explicitly.
    hextekChange();
}

void TForm2::fjalaClick()
{
    const QString text = hextek->text();
    // Setting the same text again would emit nothing; emptying the entry first makes textChanged
    // fire and hextekChange() run. m_pattern stays as it was, since Match Case enters it only when
    // a pattern is built.
    hextek->setText(QString());
    hextek->setText(text);
}

void TForm2::Button1Click()
{
    // The method is public and can be called without a click, so the button's state is checked
    // here too.
    if (!Button1->isEnabled())
        return;
    // Pattern and echo are stored as a pair; later edits of the entry do not touch them until the
    // next build.
    m_pattern = PatternEntry::build(hextek->inputType(), hextek->text(), teksti->text(), fjala->isChecked());
    m_patternEcho = teksti->text();
    search(nalt->isChecked() ? SearchEngine::Direction::Backward : SearchEngine::Direction::Forward);
}

void TForm2::findAllButtonClick()
{
    if (!findAllButton->isEnabled())
        return;
    m_pattern = PatternEntry::build(hextek->inputType(), hextek->text(), teksti->text(), fjala->isChecked());
    m_patternEcho = teksti->text();
    hide();
    findAllAgain();
}

bool TForm2::findAllAgain()
{
    if (!hasEntry() || !findAllRequested || hextekValidity != QByteArrayLiteral("mire"))
        return false;
    // A length of zero or less means there is no pattern to use yet, so one is built from the
    // entry. A longer one is used as stored.
    if (m_pattern.length <= 0)
        m_pattern = PatternEntry::build(hextek->inputType(), hextek->text(), teksti->text(), fjala->isChecked());
    // A device search still under way is stopped before the listing begins.
    m_deviceSearch->stop();
    findAllRequested(m_pattern);
    return true;
}

void TForm2::Button2Click()
{
    hide();
}

bool TForm2::hasEntry() const
{
    return !hextek->text().isEmpty();
}

void TForm2::searchAgain(SearchEngine::Direction direction)
{
    // Only the direction is new; the pattern is the stored one, whatever the entry says now.
    search(direction);
}

void TForm2::search(SearchEngine::Direction direction)
{
    const FileSearch::Texts texts{"Form2.cannotFindText", "Form2.findCaptionText", "Form2.searchingText",
                                  progressDelay, "Form2.sectorOfText"};
    if (m_host.session().isDevice()) {
        // The dialog also goes once the search goes on over the device's other sectors.
        const DeviceSearch::Outcome outcome = m_deviceSearch->start(m_pattern, m_patternEcho, direction, texts);
        if (outcome == DeviceSearch::Outcome::Found || outcome == DeviceSearch::Outcome::Scanning)
            hide();
        return;
    }
    // Any other outcome leaves the dialog open, so the entry can be corrected and tried again.
    if (FileSearch::find(m_host, m_pattern, m_patternEcho, direction, texts) == FileSearch::Outcome::Found)
        hide();
}

void TForm2::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The dialog is hidden and shown again rather than rebuilt, so the focus is put back on the
    // entry at each showing.
    hextek->setFocus();
}

bool TForm2::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true swallows the key, so typing a letter cannot pick another type and thereby
    // clear the entry.
    if (watched == ndryshimic && SearchDialogParts::isTypedCharacter(event))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TForm2::tellTooLong(qsizetype bytes)
{
    const Reporter &reporter = m_host.reporter();
    // The order of the arguments counts: the limit fills the lowest place marker, the refused size
    // the next.
    reporter.services().message(reporter.text("Form2.patternTooLongText").arg(PatternEntry::MaxPatternLength).arg(bytes),
                                reporter.text("Form2.findCaptionText"), UserServices::Icon::Warning, UserServices::Buttons::Ok,
                                UserServices::Answer::Ok);
}
