// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tform1.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QGroupBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <algorithm>
#include <climits>

#include "view/artwork.h"
#include "view/history_keys.h"
#include "view/image_button.h"
#include "core/page/layout.h"
#include "app/menu_bar_style.h"
#include "features/imaging/imaging_commands.h"
#include "features/imaging/map_commands.h"
#include "core/page/page_kind.h"
#include "core/page/page_model.h"
#include "view/pane_edit.h"
#include "core/page/renderer.h"
#include "view/row_scroll_bar.h"
#include "core/page/status_text.h"
#include "app/tform8.h"
#include "features/about/tform4.h"
#include "features/bookmarks/bookmark_commands.h"
#include "features/bookmarks/bookmarks_panel.h"
#include "features/search/tform2.h"
#include "features/search/tform3.h"
#include "view/pane_view.h"
#include "features/about/about_commands.h"
#include "features/search/search_commands.h"
#include "core/page/caret_geometry.h"
#include "core/page/pane_geometry.h"
#include "features/languages/language_switch.h"
#include "view/tform6.h"
#include "platform/user_services.h"
#include "features/inspector/data_inspector.h"
#include "features/compare/compare_commands.h"
#include "features/devices/tform5.h"
#include "features/checksums/checksum_commands.h"
#include "features/selection/selection_commands.h"
#include "features/structures/partition_scan_window.h"
#include "features/structures/structure_panel.h"
#include "features/overview/overview_strip.h"
#include "core/document/device_document.h"
#include "core/inspector/view_settings.h"

namespace {

// The designed area below the menu and above the status bar.
constexpr int DesignedWidth = 872;
constexpr int DesignedHeight = 516;

// Made on the first call and shared from then on. ndryshimicChange hands the chosen row's index to
// baseAt, so the order of the names here and the order baseAt works with have to agree.
const QStringList &baseNames()
{
    static const QStringList names = {baseText(Base::Hex), baseText(Base::Decimal),
                                      baseText(Base::Octal), baseText(Base::Binary)};
    return names;
}

// As with the bases, dhetshjaChange turns the row index back into a radix with radixAt, so a
// change of order here needs the same change there.
const QStringList &radixNames()
{
    static const QStringList names = {radixText(OffsetRadix::Hex), radixText(OffsetRadix::Decimal)};
    return names;
}

// The width of a view box in which each of its entries reads whole, at least the designed
// width: the style's frame and arrow around the longest entry and the edit's margins.
int comboWidth(const QComboBox *combo, const QStringList &entries, int designed)
{
    // Starting at zero means an empty list of entries ends at the designed width or the style's
    // minimum, whichever is larger.
    int text = 0;
    for (const QString &entry : entries)
        text = std::max(text, combo->fontMetrics().horizontalAdvance(entry));
    QStyleOptionComboBox option;
    option.initFrom(combo);
    // buildControls makes both boxes editable, and a style may frame an editable box differently,
    // so the measurement has to be taken for that form.
    option.editable = true;
    const QSize contents(text + 6, combo->fontMetrics().height());
    return std::max(designed, combo->style()->sizeFromContents(QStyle::CT_ComboBox, &option, contents, combo).width());
}

// The width of the goto box: room for the 16 hexadecimal digits of the largest offset.
int gotoBoxWidth(const QLineEdit *box, int designed)
{
    // In a proportional font the digits differ in width, so the widest one stands for all sixteen.
    // If it is 7 pixels wide, the contents need 16 * 7 + 6 = 118 pixels, to which the style adds
    // its frame.
    int digit = 0;
    for (const QChar c : QStringLiteral("0123456789abcdef"))
        digit = std::max(digit, box->fontMetrics().horizontalAdvance(c));
    QStyleOptionFrame option;
    option.initFrom(box);
    option.lineWidth = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box);
    const QSize contents(16 * digit + 6, box->fontMetrics().height());
    return std::max(designed, box->style()->sizeFromContents(QStyle::CT_LineEdit, &option, contents, box).width());
}

} // namespace

// Builds the window in an order the steps depend on. buildControls makes the panes, m_pane,
// m_devices and m_files; buildMenus makes the actions; the command objects after them take
// pointers and references to both. buildStructures needs viewm from buildInspector and toolsm from
// buildToolsMenu. The other windows arrive later through the setters that AppWindows calls, so
// nothing here may use them directly; callbacks that need them read the member when they are
// called.
TForm1::TForm1(UserServices &services, const QStringList &arguments, QWidget *parent)
    : QMainWindow(parent)
    , Timer1(new QTimer(this))
    , Timer2(new QTimer(this))
    , Timer3(new QTimer(this))
    , Timer4(new QTimer(this))
    , m_services(services)
    , m_reporter(services, m_texts)
    , m_arguments(arguments)
    , m_aboutCommands(new AboutCommands(services, m_texts, this, this))
    , m_searchCommands(new SearchCommands(*this, this, [this] { return isAuxWindowOpen(); }, this))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Morvanex"));
    setWindowIcon(QIcon(Artwork::logo()));

    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(66);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(66);
    Timer3->setObjectName(QStringLiteral("Timer3"));
    Timer3->setInterval(0); // the device skip-zero scan: one slice whenever no input waits
    Timer4->setObjectName(QStringLiteral("Timer4"));
    Timer4->setInterval(1);
    // It fires once, after showEvent has returned to the event loop, so Timer4Timer can hide the
    // window without doing so from inside its own show event.
    Timer4->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    connect(Timer2, &QTimer::timeout, this, &TForm1::Timer2Timer);
    connect(Timer4, &QTimer::timeout, this, &TForm1::Timer4Timer);

    buildControls();
    buildMenus();
    // The editing commands get the two panes, the pop-up menu and the timers that drive
    // Timer1Timer and Timer2Timer, so both buildControls and buildMenus must have run.
    m_editing = new EditingCommands({hextek, teksti, PopupMenu1, Timer1, Timer2}, m_session,
                                    *m_pane, m_reporter, this);
    // The signal is passed on as the form's own, which lets AppWindows connect the replace window
    // to it without knowing about the editing commands.
    connect(m_editing, &EditingCommands::paneInput, this, &TForm1::paneInput);
    m_history = new HistoryCommands({undom, redom, undopm, redopm}, m_session, *m_pane, m_reporter, this);
    // The Undo and Redo keys reach the document's history from every window of the program,
    // never a box's own typing; the inspector's rows then show what the bytes hold again.
    const auto ownWindow = [this](const QWidget *window) {
        // The list of auxiliary windows is read at each key, not copied here, so windows added
        // after the constructor count too. A window that has been deleted leaves a null pointer in
        // the list and matches nothing.
        return window == this
            || std::any_of(m_auxWindows.begin(), m_auxWindows.end(),
                           [window](const QPointer<QWidget> &aux) { return aux == window; });
    };
    const auto replayed = [this](bool undoing) {
        // Undo and redo share this function so that the inspector is refreshed after either. The
        // check is needed because the lambda is made before buildInspector has run.
        undoing ? m_history->undo() : m_history->redo();
        if (m_inspector)
            m_inspector->refresh();
    };
    // The filter sits on the application object, where the events of all windows pass, and
    // ownWindow narrows it down. As a child of this window it is deleted with it, and Qt then
    // takes it off the application.
    QCoreApplication::instance()->installEventFilter(
        new HistoryKeys({ownWindow, [replayed] { replayed(true); }, [replayed] { replayed(false); }}, this));
    buildWebLinks();
    connectPanes();
    buildInspector();
    applyHistoryLimit();
    buildBookmarks();
    buildSelectionCommands();
    buildRecentMenu();
    buildToolsMenu();
    buildTools();
    buildCompare(); // after the Tools menu, which it adds to
    buildStructures();
    buildDesktop();

    move(206, 154);
    // The layout rules count the whole window with its frame, but the minimum is set on the
    // central area, so the frame is taken off here just as layoutWidth and layoutHeight add it
    // back.
    centralArea->setMinimumSize(Layout::MinimumWidth - Layout::FrameWidth,
                                Layout::MinimumHeight - Layout::FrameHeight);
    // The menu bar has not been laid out yet, so its size hint stands in for its height. Adding
    // both bars to the designed area gives the central area its designed 516 pixels.
    resize(DesignedWidth, DesignedHeight + menuBar()->sizeHint().height() + StatusBar1->height());
    layoutRoutine();
}

// The program ends without the close box (a signal, a logout, the application quitting):
// a working copy without unsaved changes goes, one with changes stays for the next start.
TForm1::~TForm1()
{
    // The compare reads the document and marks its bytes: it ends
    // while both are still there.
    delete m_compare;
    // A child left to Qt would be deleted by the base class's destructor, which runs after this
    // class's members, m_session among them, have been destroyed.
    m_compare = nullptr;
    m_session.release();
}

// AppWindows calls this once both windows exist. It hands the progress window to the features
// built in the constructor and keeps the splash for Timer4Timer. Either pointer may be null:
// without a splash, start-up goes straight on to secondShowing.
void TForm1::setAuxiliaryWindows(TForm6 *progress, TForm8 *splash)
{
    m_devices->setProgressWindow(progress);
    m_compare->setProgressWindow(progress);
    m_partitionScan->setProgressWindow(progress);
    m_goto->setProgressWindow(progress, this);
    m_splash = splash;
    // The user's choice to go on past unreadable sectors is kept for the next scans and starts.
    if (progress) {
        // clicked is emitted for the user's action and not for setChecked, so applyViewSettings
        // can set the box from the settings without writing them back.
        connect(progress->goOnCheck, &QCheckBox::clicked, this,
                [this](bool goOn) { ViewSettings(m_viewSettingsFolder).setGoOnPastUnreadable(goOn); });
    }
}

// Makes one toolbar button and ties it to the two frames that the toolbar buttons share. The
// button gets no place here, since placeToolbar sets it later by name. The frames are made in
// buildControls before the first call, and so lie beneath the buttons.
ImageButton *TForm1::makeToolbarButton(const QString &name)
{
    auto *button = new ImageButton(name, Artwork::toolbarButton(name), centralArea);
    button->setToolTip(QString());
    connect(button, &ImageButton::entered, this, [this, button] {
        // The position is read when the pointer enters, so the frame follows the button after
        // placeToolbar has moved it. A button at 100, 30 puts the frame at 99, 29, which leaves a
        // border of one pixel at the left and top.
        perfunibutonib->move(button->x() - 1, button->y() - 1);
        perfunibutonib->show();
    });
    connect(button, &ImageButton::pressed, this, [this, button] {
        perfunib2->move(button->x() - 1, button->y() - 1);
        perfunib2->show();
    });
    connect(button, &ImageButton::released, this, [this] { perfunib2->hide(); });
    // Leaving hides the press frame as well, so dragging off a pressed button does not leave it on
    // screen.
    connect(button, &ImageButton::left, this, [this] {
        perfunibutonib->hide();
        perfunib2->hide();
    });
    m_toolbarButtons << button;
    return button;
}

// Makes the controls in stacking order, because Qt puts a new child above the siblings made before
// it. The feature objects come at the end, since they take pointers to the controls. Most
// positions given here are starting places: layoutRoutine computes the panes and the toolbar
// again, and fitToLanguage the upper row.
void TForm1::buildControls()
{
    centralArea = new QWidget(this);
    centralArea->setObjectName(QStringLiteral("centralArea"));
    setCentralWidget(centralArea);
    // The filter can be installed this early because a resize only leads to layoutRoutine, which
    // returns while m_pane is null.
    centralArea->installEventFilter(this);

    // Drawn first, so that everything else lies above it.
    Image2 = new QLabel(centralArea);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPixmap(Artwork::toolbarBackground());
    Image2->setGeometry(64, 28, 757, 33);

    shqiponja = new ImageButton(QStringLiteral("shqiponja"), Artwork::logo(), centralArea);
    shqiponja->move(0, 2);
    shqiponja->setCursor(Qt::PointingHandCursor);

    ndryshimic = new QComboBox(centralArea);
    ndryshimic->setObjectName(QStringLiteral("ndryshimic"));
    dhetshja = new QComboBox(centralArea);
    dhetshja->setObjectName(QStringLiteral("dhetshja"));
    for (QComboBox *combo : {ndryshimic, dhetshja}) {
        // The text shows the choice even before the lists are filled; it changes only by
        // choosing from the list.
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->lineEdit()->setReadOnly(true);
        // Both the box and its text field are watched, because keys may go to either while clicks
        // on the text arrive at the field alone. eventFilter treats the two differently.
        combo->lineEdit()->installEventFilter(this);
        combo->installEventFilter(this);
    }
    // The lists are still empty here, so the width is measured from the names that will fill them.
    // fitToLanguage measures again when the entries have been translated.
    const int baseBoxWidth = comboWidth(ndryshimic, baseNames(), 65);
    ndryshimic->setGeometry(70, 2, baseBoxWidth, 22);
    // The second box starts two pixels after the first: at the designed width of 65 that is 70 +
    // 65 + 2 = 137. fitToLanguage keeps the same gap.
    dhetshja->setGeometry(70 + baseBoxWidth + 2, 2, comboWidth(dhetshja, radixNames(), 39), 22);
    // The page shows its base and radix in the boxes once it is made.
    connect(ndryshimic, &QComboBox::activated, this, &TForm1::ndryshimicChange);
    // activated is emitted when the user picks an entry and not when code sets the index, so
    // showing the page's choice in the boxes does not come back as a change.
    connect(dhetshja, &QComboBox::activated, this, &TForm1::dhetshjaChange);

    const QFont font = paneFont();
    // Gives the six panes one font, so that the same character width holds in all of them. The
    // header panes differ only in being disabled and taking no focus.
    auto makePane = [&](const QString &name, bool header) {
        auto *pane = new PaneEdit(name, centralArea);
        pane->setFont(font);
        if (header) {
            // A click on a disabled pane goes to the central area instead, where eventFilter gives
            // the focus to the number or text pane it belongs to.
            pane->setEnabled(false);
            pane->setFocusPolicy(Qt::NoFocus);
        }
        return pane;
    };
    RichEdit2 = makePane(QStringLiteral("RichEdit2"), true);
    hexnalt = makePane(QStringLiteral("hexnalt"), true);
    teknalt = makePane(QStringLiteral("teknalt"), true);
    anashtek = makePane(QStringLiteral("anashtek"), true);
    hextek = makePane(QStringLiteral("hextek"), false);
    teksti = makePane(QStringLiteral("teksti"), false);
    RichEdit2->setPaneText(Renderer::offsetHeader());
    applyPaneColours(); // and again whenever the palette changes (tform1_desktop.cpp)
    // These places hold only until the pane view exists. After that the geometry comes from the
    // computed layout that layoutRoutine passes to applyLayout.
    RichEdit2->setGeometry(0, 64, 84, 25);
    hexnalt->setGeometry(84, 64, 474, 25);
    teknalt->setGeometry(564, 64, 185, 25);
    anashtek->setGeometry(0, 88, 84, 353);
    hextek->setGeometry(84, 88, 494, 353);
    teksti->setGeometry(574, 88, 234, 353);

    livriti = new RowScrollBar(QStringLiteral("livriti"), centralArea);
    livriti->setGeometry(814, 88, 17, 545);

    shkotetek = new QLineEdit(centralArea);
    shkotetek->setObjectName(QStringLiteral("shkotetek"));
    shkotetek->installEventFilter(this);
    // Tab goes from the number pane to the text pane to the goto box, Shift+Tab back.
    setTabOrder(hextek, teksti);
    setTabOrder(teksti, shkotetek);

    // The frames lie below the buttons, so they show as a border around them.
    perfunibutonib = new QLabel(centralArea);
    perfunibutonib->setObjectName(QStringLiteral("perfunibutonib"));
    perfunibutonib->setPixmap(Artwork::hoverFrame());
    perfunibutonib->resize(30, 30);
    perfunibutonib->hide();
    perfunib2 = new QLabel(centralArea);
    perfunib2->setObjectName(QStringLiteral("perfunib2"));
    perfunib2->setPixmap(Artwork::pressFrame());
    perfunib2->resize(30, 30);
    perfunib2->hide();
    sectorperfunib = new QLabel(centralArea);
    sectorperfunib->setObjectName(QStringLiteral("sectorperfunib"));
    sectorperfunib->setPixmap(Artwork::sectorFrame());
    sectorperfunib->resize(18, 18);
    sectorperfunib->hide();

    // The name chooses the picture and also identifies the control: placeToolbar looks its
    // controls up by the names that computeToolbar returns. A button renamed here must be renamed
    // there as well.
    qeleskedarb = makeToolbarButton(QStringLiteral("qeleskedarb"));
    qelediskunb = makeToolbarButton(QStringLiteral("qelediskunb"));
    majemenb = makeToolbarButton(QStringLiteral("majemenb"));
    majemensib = makeToolbarButton(QStringLiteral("majemensib"));
    kopjob = makeToolbarButton(QStringLiteral("kopjob"));
    ngjitezavencob = makeToolbarButton(QStringLiteral("ngjitezavencob"));
    lypb = makeToolbarButton(QStringLiteral("lypb"));
    lypmasb = makeToolbarButton(QStringLiteral("lypmasb"));
    lypparab = makeToolbarButton(QStringLiteral("lypparab"));
    lypzavencob = makeToolbarButton(QStringLiteral("lypzavencob"));
    ngalartposhtb = makeToolbarButton(QStringLiteral("ngalartposhtb"));
    ngagjysaposhtb = makeToolbarButton(QStringLiteral("ngagjysaposhtb"));
    ngagjysanaltb = makeToolbarButton(QStringLiteral("ngagjysanaltb"));
    ngaposhtlartb = makeToolbarButton(QStringLiteral("ngaposhtlartb"));
    kalozerob = makeToolbarButton(QStringLiteral("kalozerob"));
    facebookb = makeToolbarButton(QStringLiteral("facebookb"));
    donacionb = makeToolbarButton(QStringLiteral("donacionb"));
    // The background reaches as far as the designed row of buttons, which moves right by
    // as much as the goto box is wider than designed.
    Image2->setScaledContents(true);
    // If the goto box needs 130 pixels instead of 56, the background grows by 74, from 757 to 831.
    // Scaled contents, set above, stretch the picture to the new width.
    Image2->resize(Image2->width() + gotoBoxWidth(shkotetek, 56) - 56, Image2->height());
    facebookb->setCursor(Qt::PointingHandCursor);
    donacionb->setCursor(Qt::PointingHandCursor);

    // The find and replace buttons are missing from these connections because setSearchWindows
    // makes them once their windows are known. The web buttons are connected in buildWebLinks.
    connect(qeleskedarb, &ImageButton::clicked, this, &TForm1::qeleskedarbClick);
    connect(qelediskunb, &ImageButton::clicked, this, &TForm1::qelediskunbClick);
    connect(majemenb, &ImageButton::clicked, this, &TForm1::majemenbClick);
    connect(majemensib, &ImageButton::clicked, this, &TForm1::majemensibClick);
    connect(kopjob, &ImageButton::clicked, this, &TForm1::kopjobClick);
    connect(ngjitezavencob, &ImageButton::clicked, this, &TForm1::ngjitezavencobClick);
    connect(ngalartposhtb, &ImageButton::clicked, this, &TForm1::ngalartposhtbClick);
    connect(ngagjysaposhtb, &ImageButton::clicked, this, &TForm1::ngagjysaposhtbClick);
    connect(ngagjysanaltb, &ImageButton::clicked, this, &TForm1::ngagjysanaltbClick);
    connect(ngaposhtlartb, &ImageButton::clicked, this, &TForm1::ngaposhtlartbClick);
    connect(kalozerob, &ImageButton::clicked, this, &TForm1::kalozerobClick);

    // Sector controls, shown only while a device is open.
    auto makeSectorButton = [&](const QString &name, int x) {
        auto *button = new ImageButton(name, Artwork::sectorButton(name), centralArea);
        button->move(x, 7);
        connect(button, &ImageButton::pressed, this, [this, button] {
            sectorperfunib->move(button->x() - 1, button->y() - 1);
            sectorperfunib->show();
        });
        connect(button, &ImageButton::released, this, [this] { sectorperfunib->hide(); });
        button->hide();
        return button;
    };
    sectorfillimb = makeSectorButton(QStringLiteral("sectorfillimb"), 200);
    sectormasb = makeSectorButton(QStringLiteral("sectormasb"), 222);
    sectorparab = makeSectorButton(QStringLiteral("sectorparab"), 244);
    sectorfunb = makeSectorButton(QStringLiteral("sectorfunb"), 266);
    Label1 = new QLabel(QStringLiteral("Sector:"), centralArea);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(290, 7, 45, 16);
    Edit2 = new QLineEdit(QStringLiteral("0"), centralArea);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setGeometry(336, 4, 90, 21);
    shkotesektorib = new QPushButton(QStringLiteral("ok"), centralArea);
    shkotesektorib->setObjectName(QStringLiteral("shkotesektorib"));
    shkotesektorib->setGeometry(428, 4, 28, 21);
    Label2 = new QLabel(QStringLiteral("Total sectors:"), centralArea);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(462, 7, 80, 16);
    Label3 = new QLabel(centralArea);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(544, 7, 160, 16);
    // Runs already here, so that a font wider than the designed one moves the row apart before a
    // device is ever opened.
    placeSectorRow();
    // placeToolbar passes over hidden controls when it measures the upper row, so with these
    // hidden the toolbar may use their room.
    for (QWidget *w : std::initializer_list<QWidget *>{Label1, Edit2, shkotesektorib, Label2, Label3})
        w->hide();
    // Each image button names its command and key when the pointer rests on it.
    const std::pair<ImageButton *, const char *> toolTips[] = {
        {qeleskedarb, "Open (Ctrl+O)"}, {qelediskunb, "Open Drive (Ctrl+D)"}, {majemenb, "Save (Ctrl+S)"},
        {majemensib, "Save As (Ctrl+Shift+S)"}, {kopjob, "Copy (Ctrl+C)"}, {ngjitezavencob, "Paste (Replace) (Ctrl+V)"},
        {lypb, "Find (Ctrl+F)"}, {lypmasb, "Find Previous (Shift+F3)"}, {lypparab, "Find Next (F3)"},
        {lypzavencob, "Replace (Ctrl+H)"}, {ngalartposhtb, "Goto (Ctrl+G)"}, {ngagjysaposhtb, "Goto Forwards (F5)"},
        {ngagjysanaltb, "Goto Backwards (Ctrl+F5)"}, {ngaposhtlartb, "Goto Backwards (From end) (Shift+Ctrl+F5)"},
        {kalozerob, "Skip (00 00 00 00) (F2)"}, {facebookb, "Facebook"}, {donacionb, "Donation"},
        {sectorfillimb, "First sector"}, {sectormasb, "Previous sector"}, {sectorparab, "Next sector"},
        {sectorfunb, "Last sector"}, {shqiponja, "Home page"}};
    for (const auto &[button, tip] : toolTips)
        button->setToolTip(QString::fromLatin1(tip));
    connect(sectorfillimb, &ImageButton::clicked, this, &TForm1::sectorfillimbClick);
    connect(sectormasb, &ImageButton::clicked, this, &TForm1::sectormasbClick);
    connect(sectorparab, &ImageButton::clicked, this, &TForm1::sectorparabClick);
    connect(sectorfunb, &ImageButton::clicked, this, &TForm1::sectorfunbClick);
    connect(shkotesektorib, &QPushButton::clicked, this, &TForm1::shkotesektoribClick);
    connect(Edit2, &QLineEdit::returnPressed, this, &TForm1::shkotesektoribClick);
    // The filter is needed for the click that selects the whole sector number. Enter in this box
    // and the ok button lead to the same slot.
    Edit2->installEventFilter(this);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    statusPanel0 = new QLabel(StatusBar1);
    statusPanel0->setObjectName(QStringLiteral("StatusBar1Panel0"));
    // 19 pixels, or taller where the font needs it: in 19 the bar's own margins leave
    // the label too little height, and the read-out's last character, the underscore
    // below the baseline, was cut off.
    StatusBar1->setFixedHeight(std::max(19, statusPanel0->fontMetrics().height() + 5));
    statusPanel0->setContentsMargins(0, 0, 4, 0); // and not against the window's edge
    statusPanel0->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    StatusBar1->addWidget(statusPanel0, 1);
    setStatusBar(StatusBar1);

    // The sector controls come and go with a device, before the page shows the document.
    connect(&m_session, &EditorSession::documentChanged, this,
            [this] { setSectorControls(PageKind::of(m_session.document()).sectorPages); });
    // From here on layoutRoutine does its work. The window's documentChanged slot is connected
    // just above, so it runs before any that PaneView connects in its constructor. The callback
    // lets the page ask for a new layout without knowing the window.
    m_pane = new PaneView({RichEdit2, hexnalt, teknalt, anashtek, hextek, teksti, livriti, statusPanel0,
                           ndryshimic, dhetshja},
                          m_session, m_reporter, this, [this] { layoutRoutine(); }, this);
    // The devices and files features need each other, and m_files is made after this. The callback
    // reads the member when it is called, not when it is made, so the order is fine as long as
    // nothing asks before buildControls has ended. Its flag picks the question: one for a document
    // about to be replaced, the other for unsaved changes in general.
    m_devices = new DeviceCommands({Edit2, Label3, Timer3}, m_session, *m_pane, m_reporter, this,
                                   [this](bool beforeReplacing) {
                                       return beforeReplacing ? m_files->askToSaveChangesBeforeReplacing()
                                                              : askToSaveChanges();
                                   }, this);
    // The file commands reach the devices through these three callbacks: to stop running scans, to
    // confirm a write to a device and to open a device by its path.
    m_files = new FileCommands(
        m_session, *m_pane, m_reporter,
        {[this] { m_devices->stopDeviceScans(); }, [this] { return m_devices->confirmDeviceWrite(); },
         [this](const QString &path, const QString &name) { return m_devices->openDeviceAt(path, name); }},
        this, this);
    connect(m_files, &FileCommands::titleChanged, this, &TForm1::showDocumentTitle);
    connect(m_devices, &DeviceCommands::titleChanged, this, &TForm1::showDocumentTitle);
    // A note for a while, over the read-out, when a Save has bounded the history.
    connect(&m_session, &EditorSession::historyTrimmed, this, [this](qint64 dropped) {
        StatusBar1->showMessage(m_reporter.text("Form1.historyTrimmedText").arg(dropped).arg(EditJournal::Limit{}.steps),
                                10000);
    });
    // The title carries the mark for unsaved changes, so it is drawn again when that state
    // changes. An empty name means that no document has been titled yet, and there is nothing to
    // mark.
    connect(&m_session, &EditorSession::modifiedChanged, this, [this] {
        if (!m_shownName.isEmpty())
            showDocumentTitle(m_shownName);
    });
    // Skipping zeros on a device is a scan across sectors that belongs to the device commands, so
    // the goto feature gets it as a callback.
    m_goto = new GotoCommands(shkotetek, m_session, *m_pane, m_reporter, [this] { m_devices->skipZeroOnDevice(); },
                              this);
    // A place chosen on the strip goes through showScanOffset, which reads the right sector first
    // when a device is open.
    m_overview = new OverviewStrip(m_session, m_texts, livriti, [this](qint64 offset) { showScanOffset(offset); });
}

void TForm1::applyHistoryLimit()
{
    // The settings are read from the folder afresh on each call, so the method can be used again
    // after the folder or its settings have changed.
    const ViewSettings settings(m_viewSettingsFolder);
    m_session.setHistoryLimit({settings.historySteps(), settings.historyBytes()});
}

// Shows the byte at offset of the scan space: a file's on its page, a device's in its
// sector, which is read first (after the save question).
void TForm1::showScanOffset(qint64 offset)
{
    if (m_session.isDevice()) {
        const auto *device = m_session.documentAs<DeviceDocument>();
        // A document that is not of the device type leaves the unit at 0, and the check below then
        // returns before dividing by it.
        const qint64 unit = device ? device->sectorSize() : 0;
        // With 512-byte sectors, offset 1300 asks for sector 2. A false answer, for example when
        // the sector was not shown, leaves the view as it is.
        if (unit <= 0 || !m_devices->showSector(quint64(offset / unit)))
            return;
        // The session's size covers one sector, so the offset has to be counted from that sector's
        // start: 1300 less 1024 gives 276.
        offset -= qint64(device->sectorOffset());
    }
    // The range is tested after the device step, since only now is the offset measured in the same
    // space as the session's size. The focus moves to a pane only if the bytes were really shown.
    if (!m_session.isOpen() || offset < 0 || offset >= m_session.size() || !m_pane->showBytes(offset, 0))
        return;
    m_pane->returnFocusToPane();
}

// Makes the menus, their actions and the connections that need nothing but this window. Texts are
// in English here. Object names matter: later build steps find the separators N1, N2 and N5 by
// name to place their own items, so those names have to stay.
void TForm1::buildMenus()
{
    // The action belongs to the window and not to the menu, so it can stand in several places
    // without its owner changing. A search by name must therefore start at the window.
    auto action = [this](QMenu *menu, const QString &name, const QString &caption,
                         const QKeySequence &shortcut = {}, int image = -1) {
        auto *a = new QAction(caption, this);
        a->setObjectName(name);
        if (!shortcut.isEmpty()) {
            a->setShortcut(shortcut);
            a->setShortcutContext(Qt::WindowShortcut);
        }
        // Picture numbers start at 0, so the default of -1 stands for an action without a picture.
        if (image >= 0)
            a->setIcon(QIcon(Artwork::menuImage(image)));
        menu->addAction(a);
        return a;
    };
    // Unlike the actions above, a separator is a child of its menu. That is why buildRecentMenu
    // and buildToolsMenu can find N5 by searching the File menu.
    auto separator = [this](QMenu *menu, const QString &name) {
        QAction *a = menu->addSeparator();
        a->setObjectName(name);
    };

    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    // One height for the bar in every language, in the application's own style. The window
    // owns the style, and as its child made after the bar, the style outlives the bar.
    auto *barStyle = new MenuBarStyle(QStyleFactory::create(style()->name()));
    // A proxy style takes ownership of the style it wraps. A new one is therefore made from the
    // name, since wrapping the application's own style would delete it along with the proxy.
    barStyle->setParent(this);
    bar->setStyle(barStyle);

    skedarim = bar->addMenu(QStringLiteral("&File"));
    skedarim->setObjectName(QStringLiteral("skedarim"));
    qelem = action(skedarim, QStringLiteral("qelem"), QStringLiteral("&Open..."), QKeySequence(Qt::CTRL | Qt::Key_O), 0);
    qelediskunm = action(skedarim, QStringLiteral("qelediskunm"), QStringLiteral("Open &Drive..."), QKeySequence(Qt::CTRL | Qt::Key_D), 1);
    separator(skedarim, QStringLiteral("N5"));
    majemenm = action(skedarim, QStringLiteral("majemenm"), QStringLiteral("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S), 2);
    majemensim = action(skedarim, QStringLiteral("majemensim"), QStringLiteral("Save &As..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), 3);
    separator(skedarim, QStringLiteral("N1"));
    mshelem = action(skedarim, QStringLiteral("mshelem"), QStringLiteral("E&xit"), QKeySequence(Qt::CTRL | Qt::Key_Q));

    ndryshom = bar->addMenu(QStringLiteral("&Edit"));
    ndryshom->setObjectName(QStringLiteral("ndryshom"));
    kopjom = action(ndryshom, QStringLiteral("kopjom"), QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C), 4);
    ngjitzavencom = action(ndryshom, QStringLiteral("ngjitzavencom"), QStringLiteral("&Paste (Replace)"), QKeySequence(Qt::CTRL | Qt::Key_V), 5);
    separator(ndryshom, QStringLiteral("N2"));
    lypm = action(ndryshom, QStringLiteral("lypm"), QStringLiteral("&Find..."), QKeySequence(Qt::CTRL | Qt::Key_F), 6);
    lypposhtm = action(ndryshom, QStringLiteral("lypposhtm"), QStringLiteral("Find &Next"), QKeySequence(Qt::Key_F3), 8);
    lypnaltm = action(ndryshom, QStringLiteral("lypnaltm"), QStringLiteral("Find Pre&vious"), QKeySequence(Qt::SHIFT | Qt::Key_F3), 7);
    findAllm = action(ndryshom, QStringLiteral("findAllm"), QStringLiteral("Find A&ll"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    zavencom = action(ndryshom, QStringLiteral("zavencom"), QStringLiteral("&Replace..."), QKeySequence(Qt::CTRL | Qt::Key_H), 9);
    separator(ndryshom, QStringLiteral("N3"));
    shkotem = action(ndryshom, QStringLiteral("shkotem"), QStringLiteral("&Goto..."), QKeySequence(Qt::CTRL | Qt::Key_G), 10);
    shkoteposhtm = action(ndryshom, QStringLiteral("shkoteposhtm"), QStringLiteral("G&oto Forwards"), QKeySequence(Qt::Key_F5), 11);
    shkotenaltm = action(ndryshom, QStringLiteral("shkotenaltm"), QStringLiteral("Goto &Backwards"), QKeySequence(Qt::CTRL | Qt::Key_F5), 12);
    shkotenaltprejfunim = action(ndryshom, QStringLiteral("shkotenaltprejfunim"), QStringLiteral("Goto B&ackwards (From end)"), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_F5), 14);
    separator(ndryshom, QStringLiteral("N4"));
    kalojzerotm = action(ndryshom, QStringLiteral("kalojzerotm"), QStringLiteral("&Skip (00 00 00 00)"), QKeySequence(Qt::Key_F2), 13);
    separator(ndryshom, QStringLiteral("N6"));
    vetitm = action(ndryshom, QStringLiteral("vetitm"), QStringLiteral("Op&tions..."));

    gjuham = bar->addMenu(QStringLiteral("&Language"));
    gjuham->setObjectName(QStringLiteral("gjuham"));
    Illyrian1 = gjuham->addMenu(QStringLiteral("Illyrian"));
    Illyrian1->setObjectName(QStringLiteral("Illyrian1"));
    action(Illyrian1, QStringLiteral("Dardan1"), QStringLiteral("Dardan"));
    action(Illyrian1, QStringLiteral("Alban1"), QStringLiteral("Alban"));
    const QList<QPair<QString, QString>> languages = {
        {QStringLiteral("Chinese1"), QStringLiteral("Chinese")},
        {QStringLiteral("nederland"), QStringLiteral("Dutch")},
        {QStringLiteral("English1"), QStringLiteral("English")},
        {QStringLiteral("Francais1"), QStringLiteral("Fran\u00e7ais ")},
        {QStringLiteral("German1"), QStringLiteral("German")},
        {QStringLiteral("Hindi1"), QStringLiteral("Hindi")},
        {QStringLiteral("Italiano1"), QStringLiteral("Italiano")},
        {QStringLiteral("Korean1"), QStringLiteral("Korean")},
        {QStringLiteral("Polish1"), QStringLiteral("Polish")},
        {QStringLiteral("Portuguese1"), QStringLiteral("Portuguese")},
        {QStringLiteral("Russian1"), QStringLiteral("Russian")},
        {QStringLiteral("Spanish1"), QStringLiteral("Spanish")},
        {QStringLiteral("hai1"), QStringLiteral("Thai")},
        {QStringLiteral("rke1"), QStringLiteral("T\u00fcrk\u00e7e")},
    };
    for (const auto &language : languages)
        action(gjuham, language.first, language.second);

    facebookm = bar->addMenu(QStringLiteral("Fa&cebook"));
    facebookm->setObjectName(QStringLiteral("facebookm"));
    donacionblejm = bar->addMenu(QStringLiteral("&Donation/Buy"));
    donacionblejm->setObjectName(QStringLiteral("donacionblejm"));
    donacionm = action(donacionblejm, QStringLiteral("donacionm"), QStringLiteral("Do&nation"), {}, 15);

    // This entry is an action placed directly on the bar, without a menu under it, so a click or
    // F9 triggers it at once.
    izotim = new QAction(QStringLiteral("?"), this);
    izotim->setObjectName(QStringLiteral("izotim"));
    izotim->setShortcut(QKeySequence(Qt::Key_F9));
    bar->addAction(izotim);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    kopjopm = action(PopupMenu1, QStringLiteral("kopjopm"), QStringLiteral("Copy"), {}, 4);
    ngjitepm = action(PopupMenu1, QStringLiteral("ngjitepm"), QStringLiteral("Paste (Replace)"), {}, 5);

    // Undo and Redo lead the Edit menu and the pop-up menu; Redo answers Ctrl+Shift+Z too.
    undom = action(ndryshom, QStringLiteral("undom"), QStringLiteral("&Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    redom = action(ndryshom, QStringLiteral("redom"), QStringLiteral("&Redo"), QKeySequence(Qt::CTRL | Qt::Key_Y));
    // setShortcuts replaces the whole list, so Ctrl+Y has to be named again beside the second key.
    redom->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    undopm = action(PopupMenu1, QStringLiteral("undopm"), QStringLiteral("Undo"));
    redopm = action(PopupMenu1, QStringLiteral("redopm"), QStringLiteral("Redo"));
    // The helper has already put both at the end of the menu, and inserting an action that a menu
    // holds moves it. Each insertion goes directly before Copy, so the calls stand in the order
    // the user sees: Undo, Redo, separator, Copy.
    ndryshom->insertAction(kopjom, undom);
    ndryshom->insertAction(kopjom, redom);
    ndryshom->insertSeparator(kopjom)->setObjectName(QStringLiteral("N7"));
    PopupMenu1->insertAction(kopjopm, undopm);
    PopupMenu1->insertAction(kopjopm, redopm);
    PopupMenu1->insertSeparator(kopjopm)->setObjectName(QStringLiteral("N8"));

    connect(qelem, &QAction::triggered, this, &TForm1::qelemClick);
    connect(qelediskunm, &QAction::triggered, this, &TForm1::qelediskunmClick);
    connect(majemenm, &QAction::triggered, this, &TForm1::majemenmClick);
    connect(majemensim, &QAction::triggered, this, &TForm1::majemensimClick);
    connect(mshelem, &QAction::triggered, this, &TForm1::mshelemClick);
    connect(kopjom, &QAction::triggered, this, &TForm1::kopjomClick);
    connect(ngjitzavencom, &QAction::triggered, this, &TForm1::ngjitzavencomClick);
    connect(kopjopm, &QAction::triggered, this, &TForm1::kopjopmClick);
    connect(ngjitepm, &QAction::triggered, this, &TForm1::ngjitepmClick);
    connect(shkotem, &QAction::triggered, this, &TForm1::shkotemClick);
    connect(shkoteposhtm, &QAction::triggered, this, &TForm1::shkoteposhtmClick);
    connect(shkotenaltm, &QAction::triggered, this, &TForm1::shkotenaltmClick);
    connect(shkotenaltprejfunim, &QAction::triggered, this, &TForm1::shkotenaltprejfunimClick);
    connect(kalojzerotm, &QAction::triggered, this, &TForm1::kalojzerotmClick);
    connect(vetitm, &QAction::triggered, this, &TForm1::vetitmClick);
}

// Joins the panes to the form through handler functions instead of signals. Mouse moves and the
// wheel go to methods the two panes share, while keys, clicks and selection changes go to a
// separate method for each pane.
void TForm1::connectPanes()
{
    // The filter is here for FocusIn, from which eventFilter learns which pane the user went to
    // last. The header panes take no focus and need none.
    hextek->installEventFilter(this);
    teksti->installEventFilter(this);
    hextek->handlers.keyDown = [this](int key, Qt::KeyboardModifiers m) { hextekKeyDown(key, m); };
    hextek->handlers.keyPress = [this](QChar c) { hextekKeyPress(c); };
    hextek->handlers.keyUp = [this](int key, Qt::KeyboardModifiers m) { hextekKeyUp(key, m); };
    hextek->handlers.mouseDown = [this](QMouseEvent *e) { hextekMouseDown(e); };
    hextek->handlers.mouseMove = [this](QMouseEvent *e) { paneMouseMove(e); };
    hextek->handlers.mouseUp = [this](QMouseEvent *e) { hextekMouseUp(e); };
    hextek->handlers.click = [this] { hextekClick(); };
    hextek->handlers.wheel = [this](bool down) { paneMouseWheel(down); };
    hextek->handlers.selectionChange = [this] { hextekSelectionChange(); };

    teksti->handlers.keyDown = [this](int key, Qt::KeyboardModifiers m) { tekstiKeyDown(key, m); };
    teksti->handlers.keyPress = [this](QChar c) { tekstiKeyPress(c); };
    teksti->handlers.keyUp = [this](int key, Qt::KeyboardModifiers m) { tekstiKeyUp(key, m); };
    teksti->handlers.mouseDown = [this](QMouseEvent *e) { tekstiMouseDown(e); };
    teksti->handlers.mouseMove = [this](QMouseEvent *e) { paneMouseMove(e); };
    teksti->handlers.mouseUp = [this](QMouseEvent *e) { tekstiMouseUp(e); };
    teksti->handlers.click = [this] { tekstiClick(); };
    teksti->handlers.wheel = [this](bool down) { paneMouseWheel(down); };
    teksti->handlers.selectionChange = [this] { tekstiSelectionChange(); };
}

// --- View state ------------------------------------------------------------------------







int TForm1::layoutWidth() const
{
    // A docked panel shrinks the central area but not the window, so the area is what has to be
    // measured. The frame is added because the layout rules are written for the width of a whole
    // window.
    return centralArea->width() + Layout::FrameWidth;
}

int TForm1::layoutHeight() const
{
    // Measured in the same way as the width, so a panel docked below the panes takes its rows from
    // them.
    return centralArea->height() + Layout::FrameHeight;
}



// --- Layout ----------------------------------------------------------------------------

void TForm1::layoutRoutine()
{
    if (!m_pane)
        return; // the window is still being built
    const OffsetRadix radix = m_pane->offsetRadix();
    // The length of the offset labels depends on the kind of document, its size and the radix, so
    // opening another document can change the layout. computeLayout widens the offset column for
    // labels longer than eight characters.
    const int labelChars = PageKind::of(m_session.document()).offsetLabelChars(m_session.size(), radix);
    const Layout l = computeLayout(layoutWidth(), layoutHeight(), m_pane->base(), labelChars);
    placeToolbar();
    m_pane->applyLayout(l);
}

// Places the toolbar's controls from the list that computeToolbar returns, which depends on the
// window's width, the goto box's width and the room taken in the upper row. It has to run again
// whenever one of these changes, which is why setSectorControls calls it too.
void TForm1::placeToolbar()
{
    // The view boxes' row is free right of the view boxes and of the sector controls
    // while a device shows them.
    int upperRowTaken = 0;
    for (const QWidget *w : std::initializer_list<const QWidget *>{
             ndryshimic, dhetshja, sectorfillimb, sectormasb, sectorparab, sectorfunb, Label1,
             Edit2, shkotesektorib, Label2, Label3}) {
        // isHidden asks whether the control itself was hidden, whereas isVisible would be false
        // for all of them until the window is on screen. QRect::right is the last pixel inside, so
        // a box at 70 with width 65 ends at 134 and the first free pixel is 135.
        if (!w->isHidden())
            upperRowTaken = std::max(upperRowTaken, w->geometry().right() + 1);
    }
    const QList<ToolbarPlace> places =
        computeToolbar(layoutWidth(), gotoBoxWidth(shkotetek, 56), upperRowTaken);
    for (const ToolbarPlace &place : places) {
        // The lookup relies on each name in the list being the object name of a direct child of
        // the central area, as the controls from buildControls are.
        auto *control = centralArea->findChild<QWidget *>(place.name, Qt::FindDirectChildrenOnly);
        control->setGeometry(place.rect);
        control->setVisible(place.shown);
    }
}


// These methods pass straight through to the pane view, which holds the view state, so other
// features can work with the form alone. They need m_pane and may not be called before
// buildControls has made it.
PageView &TForm1::pageView() { return *m_pane; }
const ViewState &TForm1::viewState() const { return m_pane->viewState(); }
const PageBuffer &TForm1::pageBuffer() const { return m_pane->pageBuffer(); }
Base TForm1::base() const { return m_pane->base(); }
OffsetRadix TForm1::offsetRadix() const { return m_pane->offsetRadix(); }
qint64 TForm1::position() const { return m_pane->position(); }
void TForm1::setPosition(qint64 row) { m_pane->setPosition(row); }
qint64 TForm1::scrollMaximum() const { return m_pane->scrollMaximum(); }
void TForm1::loadPage(qint64 offset) { m_pane->loadPage(offset); }
void TForm1::renderFilePage() { m_pane->renderPage(); }
void TForm1::refreshStatusBar() { m_pane->refreshStatusBar(); }
QString TForm1::statusPanelText() const { return m_pane->statusPanelText(); }
void TForm1::collapseSelection() { m_pane->collapseSelection(); }
void TForm1::returnFocusToPane() { m_pane->returnFocusToPane(); }

void TForm1::ndryshimicChange(int index)
{
    // A row that stands for no base gives an empty result and leaves the page as it was. The focus
    // goes back to a pane in either case, so typing continues in the bytes and not in the box.
    if (const std::optional<Base> chosen = baseAt(index))
        m_pane->setBase(*chosen);
    returnFocusToPane();
}

void TForm1::dhetshjaChange(int index)
{
    if (const std::optional<OffsetRadix> chosen = radixAt(index))
        m_pane->setOffsetRadix(*chosen);
    // Digits left in the goto box would mean another offset under the new radix: 10 is sixteen in
    // hexadecimal and ten in decimal.
    shkotetek->clear();
    returnFocusToPane();
}

// --- Page load and rendering -----------------------------------------------------------





// --- Scrolling -------------------------------------------------------------------------










void TForm1::buildWebLinks()
{
    // buildMenus leaves this menu empty, and the about commands fill it here. They were made in
    // the initializer list, so they are ready by now.
    m_aboutCommands->fillFacebookMenu(facebookm);
    connect(shqiponja, &ImageButton::clicked, this, &TForm1::shqiponjaClick);
    connect(facebookb, &ImageButton::clicked, this, &TForm1::facebookbClick);
    connect(donacionb, &ImageButton::clicked, this, &TForm1::donacionbClick);
    connect(donacionm, &QAction::triggered, this, &TForm1::donacionmClick);
    connect(izotim, &QAction::triggered, this, &TForm1::izotimClick);
}

// Runs on every change of document. It shows the sector row for a device and swaps the goto
// controls for it, then sets what may be written. Since it acts on the flag it is given, it also
// puts everything back when a file follows a device.
void TForm1::setSectorControls(bool device)
{
    for (QWidget *w : std::initializer_list<QWidget *>{sectorfillimb, sectormasb, sectorparab,
                                                      sectorfunb, shkotesektorib, Edit2, Label1,
                                                      Label2, Label3})
        w->setVisible(device);
    // On a device the sector row takes the place of these goto controls. The skip button is left
    // out of the list because skipping zeros has a scan of its own on a device.
    for (QWidget *w : std::initializer_list<QWidget *>{ngalartposhtb, ngagjysaposhtb, ngagjysanaltb,
                                                      ngaposhtlartb, shkotetek})
        w->setEnabled(!device);
    // Only an open device that is read-only turns writing off; for a file these controls stay
    // enabled. isOpen is tested before the document is used, as there may be none.
    const bool canWrite = !(device && m_session.isOpen() && m_session.document()->isReadOnly());
    for (QWidget *w : std::initializer_list<QWidget *>{lypzavencob, majemenb, ngjitezavencob})
        w->setEnabled(canWrite);
    zavencom->setEnabled(canWrite);
    placeToolbar(); // the sector controls take or give back room in the view boxes' row
}

void TForm1::setDriveDialog(TForm5 *drives)
{
    // The form keeps the dialog as well as passing it on, because the drive list that buildCompare
    // makes copies its translated texts from it.
    m_driveDialog = drives;
    m_devices->setDriveDialog(drives);
}

// Gives the find and replace windows to the search commands and connects the controls that open
// them. It needs toolsm from the constructor. Call it once: a second call would connect the
// buttons again and add another Strings entry.
void TForm1::setSearchWindows(TForm2 *find, TForm3 *replace)
{
    m_searchCommands->setWindows(find, replace);
    addAuxiliaryWindow(find);
    addAuxiliaryWindow(replace);
    connect(lypb, &ImageButton::clicked, this, &TForm1::lypbClick);
    connect(lypm, &QAction::triggered, this, &TForm1::lypmClick);
    connect(lypparab, &ImageButton::clicked, this, &TForm1::lypparabClick);
    connect(lypposhtm, &QAction::triggered, this, &TForm1::lypposhtmClick);
    connect(lypmasb, &ImageButton::clicked, this, &TForm1::lypmasbClick);
    connect(lypnaltm, &QAction::triggered, this, &TForm1::lypnaltmClick);
    connect(lypzavencob, &ImageButton::clicked, this, &TForm1::lypzavencobClick);
    connect(zavencom, &QAction::triggered, this, &TForm1::zavencomClick);
    connect(findAllm, &QAction::triggered, m_searchCommands, &SearchCommands::findAll);
    // This runs after the constructor, so the entry lands below the Tools items that were added
    // there.
    stringsm = toolsm->addAction(QStringLiteral("&Strings"));
    stringsm->setObjectName(QStringLiteral("stringsm"));
    connect(stringsm, &QAction::triggered, m_searchCommands, &SearchCommands::strings);
}



void TForm1::setAboutBox(TForm4 *about)
{
    m_aboutCommands->setAboutBox(about);
    addAuxiliaryWindow(about);
}


bool TForm1::isAuxWindowOpen() const
{
    // A QPointer becomes null when its window is deleted. That happens at exit, where AppWindows
    // destroys the other windows before this one, and the null check passes over them.
    return std::any_of(m_auxWindows.begin(), m_auxWindows.end(),
                       [](const QPointer<QWidget> &window) { return window && window->isVisible(); });
}

void TForm1::addAuxiliaryWindow(QWidget *window)
{
    // A window listed here shares the Undo and Redo keys, counts in isAuxWindowOpen and closes
    // together with the main window. The list holds weak pointers and does not own the windows.
    m_auxWindows << window;
}




// --- Status bar ------------------------------------------------------------------------



// --- Start-up --------------------------------------------------------------------------

void TForm1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Spontaneous events come from the window system, for instance when a minimized window is
    // restored. They are no part of start-up.
    if (event->spontaneous())
        return;
    m_captionBase = QStringLiteral("Morvanex");
    m_messageCaption = m_captionBase.left(99);
    m_reporter.setCaption(m_messageCaption);
    // The window is shown twice at start-up. The first time, this branch starts Timer4, whose slot
    // hides the window and shows the splash. When the splash finishes, splashFinished sets
    // splashDone and shows the window again, and that second event goes on to secondShowing.
    if (!splashDone) {
        // The file named on the command line is copied while the splash shows.
        m_files->beginCommandLineOpen(m_arguments);
        Timer4->start();
        return;
    }
    secondShowing();
}

// Does the work that waits until the splash is over: lists, language, settings, window places and
// the file named on the command line. It is reached from showEvent and, when there is no splash,
// from Timer4Timer.
void TForm1::secondShowing()
{
    if (m_startupDone)
        return;
    // Set before the work starts, because any later show of the window comes through here again
    // and must not fill the lists a second time.
    m_startupDone = true;
    fillComboLists(); // before the language, which relabels the base list's items
    if (m_languages)
        m_languages->readLanguageCode();
    applyViewSettings();
    restoreWindowPlaces();
    // A file named on the command line opens once the window is on screen, so that any
    // question about it stands over the window.
    QTimer::singleShot(0, this, [this] {
        m_files->commandLineOpen(m_arguments);
        // m_startupDone guards against a second run from the outset; this flag is set only after
        // commandLineOpen has returned.
        m_startupComplete = true;
    });
}

void TForm1::splashFinished()
{
    // This must be set before show is called. showEvent tests it, and with the flag still false it
    // would start the splash over again.
    splashDone = true;
    layoutRoutine();
    show();
}

void TForm1::Timer4Timer()
{
    Timer4->stop();
    // Without a splash the window stays on screen, so no second show event will come. The steps
    // that event would have led to are therefore run directly.
    if (!m_splash) {
        splashDone = true;
        layoutRoutine();
        secondShowing();
        return;
    }
    hide();
    // The splash comes before the language is applied, so it asks for its words itself.
    m_splash->setTagline(m_languages ? m_languages->recordedText(QStringLiteral("Form8.taglineText"))
                                     : m_texts.text("Form8.taglineText"));
    m_splash->show();
}

void TForm1::vetitmClick()
{
    if (m_languages)
        m_languages->showPicker();
}

// Runs after a language has been applied, when texts may have become longer. It first resizes and
// moves the controls of the upper row, then tells the features that hold texts of their own, and
// lays the window out at the end.
void TForm1::fitToLanguage()
{
    // The entries may be translated by now, so they are taken from the box itself. Until
    // fillComboLists has run the box is empty, and the untranslated names are measured instead.
    QStringList bases;
    for (int i = 0; i < ndryshimic->count(); ++i)
        bases << ndryshimic->itemText(i);
    const int baseBoxWidth = comboWidth(ndryshimic, bases.isEmpty() ? baseNames() : bases, 65);
    ndryshimic->resize(baseBoxWidth, ndryshimic->height());
    // The radix box follows the new right edge of the base box, with the same gap of two pixels as
    // in buildControls.
    dhetshja->move(ndryshimic->x() + baseBoxWidth + 2, dhetshja->y());
    placeSectorRow();
    m_pane->languageChanged();
    m_overview->languageChanged();
    m_files->retitle();
    m_checksums->languageChanged();
    m_selection->languageChanged();
    if (m_searchCommands)
        m_searchCommands->languageChanged();
    if (bookmarksPanel)
        bookmarksPanel->retranslate();
    // Comes last because placeToolbar measures the right edges of the boxes and the sector row,
    // which have just moved.
    layoutRoutine();
}

// Widens the texts of the sector row where they need it and pushes what follows to the right. It
// starts from the designed positions each time and not from the current ones, so repeated calls do
// not add up, and a shorter language draws the row together again.
void TForm1::placeSectorRow()
{
    struct Place
    {
        QWidget *control;
        int x, width; // as designed
    };
    const Place row[] = {{Label1, 290, 45}, {Edit2, 336, 90}, {shkotesektorib, 428, 28},
                         {Label2, 462, 80}, {Label3, 544, 160}};
    auto needed = [](QWidget *control, int designed) {
        // The label's own margins count as well, since the text is drawn inside them.
        if (auto *label = qobject_cast<QLabel *>(control))
            return std::max(designed, label->fontMetrics().horizontalAdvance(label->text())
                                          + label->contentsMargins().left() + label->contentsMargins().right());
        // The style tells how much of the designed width is left for the caption, and only the
        // missing part is added. With 20 pixels of room and a caption of 33, the button grows from
        // 28 to 41.
        if (auto *button = qobject_cast<QPushButton *>(control)) {
            QStyleOptionButton option;
            option.initFrom(button);
            option.rect = QRect(0, 0, designed, button->height());
            option.text = button->text();
            const int room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
            return designed + std::max(0, button->fontMetrics().horizontalAdvance(button->text()) - room);
        }
        // Anything else, here the sector number box, keeps its designed width and is only moved.
        return designed;
    };
    int shift = 0; // how far the texts before have pushed the row
    for (const Place &place : row) {
        const int width = needed(place.control, place.width);
        place.control->setGeometry(place.x + shift, place.control->y(), width, place.control->height());
        // If Label1 needs 60 pixels instead of 45, the shift becomes 15 and Edit2 moves from 336
        // to 351. Later controls add their own growth to it.
        shift += width - place.width;
    }
}

void TForm1::fillComboLists()
{
    ndryshimic->addItems(baseNames());
    dhetshja->addItems(radixNames());
    // Adding entries to an empty box makes the first one current, so the base and radix really in
    // use have to be shown afterwards.
    m_pane->showViewChoices();
}

// --- Window events ---------------------------------------------------------------------

void TForm1::closeEvent(QCloseEvent *event)
{
    FormClose(event);
}

void TForm1::FormClose(QCloseEvent *event)
{
    // The question about unsaved changes comes before anything is closed. If the user stays, the
    // method returns with the other windows untouched.
    event->setAccepted(m_files->mayClose());
    if (!event->isAccepted())
        return;
    // The program's other windows close with it, so that closing the main window ends the
    // program even while Find or About is on screen.
    for (const QPointer<QWidget> &window : std::as_const(m_auxWindows)) {
        // Windows that are not on screen need no closing, and entries whose window has been
        // deleted are null.
        if (window && window->isVisible())
            window->close();
    }
    if (event->isAccepted())
        saveWindowPlaces();
}

void TForm1::showDocumentTitle(const QString &shownName)
{
    // The name is kept so that a change of the modified state can draw the title again without
    // asking the file or device commands. A changed file called a.bin reads "Morvanex - *a.bin".
    m_shownName = shownName;
    if (shownName.isEmpty()) {
        setWindowTitle(m_captionBase); // nothing is open
        return;
    }
    // Unsaved changes show as a "*" before the name, as desktop programs mark them.
    setWindowTitle(m_captionBase + QStringLiteral(" - ") + (m_session.isModified() ? QStringLiteral("*") : QString())
                   + shownName);
}


// One filter serves the panes, the central area, the goto box, the sector box and the two view
// boxes. Each branch decides for itself whether the event goes on: true stops it here and false
// lets the control handle it.
bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == hextek || watched == teksti) && event->type() == QEvent::FocusIn) {
        // Only the user's own moves count, not the focus the program gives a pane.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // A focus change made by code carries another reason and is left out, so returnFocusToPane
        // can go back to the pane the user really chose.
        if (reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason
            || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason)
            m_pane->setLastPane(static_cast<PaneEdit *>(watched));
        return false;
    }
    if (watched == centralArea) {
        // The area is also resized when a docked panel appears or goes, so the panes are laid out
        // again without the panels having to ask.
        if (event->type() == QEvent::Resize) {
            layoutRoutine();
        } else if (event->type() == QEvent::MouseButtonPress) {
            // The header panes are disabled; their clicks arrive here.
            const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
            // The offset column and its header belong to the number pane, as does the header above
            // it. The header of the text pane is tested separately below.
            if (RichEdit2->geometry().contains(at) || hexnalt->geometry().contains(at)
                || anashtek->geometry().contains(at)) {
                hextek->setFocus();
                return true;
            }
            if (teknalt->geometry().contains(at)) {
                teksti->setFocus();
                return true;
            }
        }
        return false;
    }
    // The goto feature decides about events of its box by itself. Returning its answer here keeps
    // the rules for the view boxes below from touching them.
    if (watched == shkotetek)
        return m_goto && m_goto->boxEvent(event); // the box exists before its feature
    // The release still goes on to the box, which needs it to finish its own click handling. The
    // selection waits for the next turn of the event loop, after that has happened.
    if (watched == Edit2 && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // A click selects the whole number, once the box has placed its own caret.
        QTimer::singleShot(0, Edit2, [this] { Edit2Click(); });
        return false;
    }
    const bool comboEditor = watched == ndryshimic || watched == dhetshja
        || watched == ndryshimic->lineEdit() || watched == dhetshja->lineEdit();
    const bool comboText = watched == ndryshimic->lineEdit() || watched == dhetshja->lineEdit();
    // Presses are stopped so that the read-only text does not place a caret or begin a selection.
    // The list is opened on the release that follows.
    if (comboText && (event->type() == QEvent::MouseButtonPress
                      || event->type() == QEvent::MouseButtonDblClick))
        return true;
    if (comboText && event->type() == QEvent::MouseButtonRelease) {
        // The text cannot be edited, so a click on it opens the list, as on the arrow.
        (watched == ndryshimic->lineEdit() ? ndryshimic : dhetshja)->showPopup();
        return true;
    }
    if (comboEditor && event->type() == QEvent::KeyPress) {
        // Typed characters never change the base or the radix.
        auto *key = static_cast<QKeyEvent *>(event);
        // Tab and Shift+Tab still move on to the next control.
        const bool focusKey = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        // A typed letter would otherwise search the list and change the choice. Arrow keys carry
        // no text and pass, and so do combinations with Ctrl or Alt, which keeps the shortcuts
        // working while a box has the focus.
        if (!focusKey && !key->text().isEmpty() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// --- Data inspector ----------------------------------------------------------------------

// View > Data Inspector (Ctrl+I) shows and hides the panel beside the panes; hidden until
// the user shows it, so that the window keeps its designed layout. The panes give it room
// (the central area shrinks and the layout rules count bytes per row in what is left).
void TForm1::buildInspector()
{
    viewm = new QMenu(QStringLiteral("&View"), this);
    viewm->setObjectName(QStringLiteral("viewm"));
    // buildToolsMenu inserts its menu before Language too, and later than this, so View stands to
    // the left of Tools.
    menuBar()->insertMenu(gjuham->menuAction(), viewm);
    dataInspectorm = viewm->addAction(QStringLiteral("&Data Inspector"));
    dataInspectorm->setObjectName(QStringLiteral("dataInspectorm"));
    dataInspectorm->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    dataInspectorm->setShortcutContext(Qt::WindowShortcut);
    dataInspectorm->setCheckable(true);

    dataInspectorPanel = new QDockWidget(this);
    dataInspectorPanel->setObjectName(QStringLiteral("dataInspector"));
    dataInspectorPanel->setFeatures(QDockWidget::NoDockWidgetFeatures); // shown from the menu alone
    m_inspector = new DataInspector(m_session, *m_pane, m_reporter, dataInspectorPanel);
    m_inspector->setObjectName(QStringLiteral("dataInspectorRows"));
    dataInspectorPanel->setWidget(m_inspector);
    addDockWidget(Qt::RightDockWidgetArea, dataInspectorPanel);
    dataInspectorPanel->hide();
    // The panel's title is the menu item's text in the language shown; its worded values
    // ("invalid") follow once the language's message texts are in place too.
    auto title = [this] {
        // The ampersand marks the menu's access key and would show as a plain character in a panel
        // title.
        dataInspectorPanel->setWindowTitle(dataInspectorm->text().remove(QLatin1Char('&')));
        QTimer::singleShot(0, m_inspector, &DataInspector::refresh);
    };
    // Called once by hand, because the signal connected below fires only on later changes and the
    // panel would have no title until then.
    title();
    // Qt sends changed for any property of the action, so translating its text updates the title.
    // Ticking the item sends it as well, which refreshes the rows as the panel appears.
    connect(dataInspectorm, &QAction::changed, this, title);
    // toggled also fires when code ticks the item, so applyViewSettings shows the panel through
    // this same connection. The connection below listens to triggered, which does not fire then,
    // and the stored choice is not rewritten.
    connect(dataInspectorm, &QAction::toggled, dataInspectorPanel, &QWidget::setVisible);
    // Only the user's choice is recorded; a file that cannot be written keeps the choice
    // for this run.
    connect(dataInspectorm, &QAction::triggered, this,
            [this](bool shown) { ViewSettings(m_viewSettingsFolder).setInspectorShown(shown); });
}

// View > Structures shows the disk's partition tables and file system headers in a panel
// beside the panes, as the data inspector is shown.
void TForm1::buildStructures()
{
    structuresm = viewm->addAction(QStringLiteral("&Structures"));
    structuresm->setObjectName(QStringLiteral("structuresm"));
    // As with the inspector, the tick is what shows or hides the panel, so code that wants the
    // panel open checks the action instead of showing the panel.
    structuresm->setCheckable(true);
    structuresPanel = new QDockWidget(this);
    structuresPanel->setObjectName(QStringLiteral("structures"));
    structuresPanel->setFeatures(QDockWidget::NoDockWidgetFeatures); // shown from the menu alone
    m_structures = new StructurePanel(m_session, *m_pane, m_reporter, structuresPanel);
    m_structures->setObjectName(QStringLiteral("structureFields"));
    structuresPanel->setWidget(m_structures);
    addDockWidget(Qt::RightDockWidgetArea, structuresPanel);
    structuresPanel->hide();
    // The title is the menu item's text; the headings follow once the language's message
    // texts are in place.
    auto title = [this] {
        structuresPanel->setWindowTitle(structuresm->text().remove(QLatin1Char('&')));
        QTimer::singleShot(0, m_structures, &StructurePanel::retranslate);
    };
    title();
    // The title function runs again when the language changes the item's text. Its delayed part
    // waits for the event loop, by which time the new message texts can be read.
    connect(structuresm, &QAction::changed, this, title);
    connect(structuresm, &QAction::toggled, structuresPanel, &QWidget::setVisible);
    // The panel asks for a place by its offset in the whole document, and showScanOffset turns
    // that into a sector and a position in it when a device is open.
    connect(m_structures, &StructurePanel::sectorWanted, this, &TForm1::showScanOffset);
    // Offsets follow the offset radix (the page has taken it by then: connected first).
    connect(dhetshja, &QComboBox::activated, m_structures, &StructurePanel::refresh);

    // Tools > Scan for Partitions, after the imaging commands; a row of what it found opens
    // in the panel.
    toolsm->addSeparator()->setObjectName(QStringLiteral("scanSeparator"));
    // The entry goes into toolsm, so buildToolsMenu must have run. The constructor calls it
    // earlier.
    scanPartitionsm = toolsm->addAction(QStringLiteral("Scan for &Partitions"));
    scanPartitionsm->setObjectName(QStringLiteral("scanPartitionsm"));
    m_partitionScan = new PartitionScanWindow(m_session, *m_pane, m_reporter, this);
    connect(scanPartitionsm, &QAction::triggered, m_partitionScan, &PartitionScanWindow::scanForPartitions);
    // The window has no language signal of its own here: a new text on its menu item serves as the
    // sign that the language has changed.
    connect(scanPartitionsm, &QAction::changed, this,
            [this] { QTimer::singleShot(0, m_partitionScan, &PartitionScanWindow::retranslate); });
    connect(dhetshja, &QComboBox::activated, m_partitionScan, &PartitionScanWindow::retranslate);
    // The bytes are brought into view first, then the tick opens the panel, and last the panel is
    // told what to show. showScanOffset works on its own copy, so the panel still gets the offset
    // counted from the start of the whole device.
    connect(m_partitionScan, &PartitionScanWindow::openRequested, this, [this](qint64 offset) {
        showScanOffset(offset);
        structuresm->setChecked(true);
        m_structures->showFileSystemAt(offset);
    });
}

void TForm1::applyViewSettings()
{
    // Checking the item is enough to show the panel, through the toggled connection made in
    // buildInspector. Nothing happens if the setting matches the present state.
    dataInspectorm->setChecked(ViewSettings(m_viewSettingsFolder).inspectorShown());
    // There is no progress window if setAuxiliaryWindows was given none, hence the check. Setting
    // the box does not emit clicked, so the value just read is not stored again.
    if (TForm6 *progress = m_devices->progressWindow())
        progress->goOnCheck->setChecked(ViewSettings(m_viewSettingsFolder).goOnPastUnreadable());
}

// --- Bookmarks ------------------------------------------------------------------------------

// Toggle, next and previous stand at the end of the Edit menu; the panel below the panes is
// hidden until a bookmark is set or View > Bookmarks shows it.
void TForm1::buildBookmarks()
{
    // A bookmark on a device may lie in another sector, so the commands get a way to have that
    // sector shown before they move to the byte.
    m_bookmarks = new BookmarkCommands(m_session, *m_pane, m_reporter,
                                       [this](quint64 sector) { return showSector(sector); }, this);
    bookmarksPanel = new BookmarksPanel(*m_bookmarks, *m_pane, this);
    addDockWidget(Qt::BottomDockWidgetArea, bookmarksPanel);
    bookmarksPanel->hide();
    ndryshom->addSeparator()->setObjectName(QStringLiteral("N9"));
    // These actions are made by the Edit menu and belong to it, unlike those from the helper in
    // buildMenus, which belong to the window.
    auto action = [this](const char *name, const char *caption, const QKeySequence &keys) {
        auto *a = ndryshom->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        return a;
    };
    bookmarkm = action("bookmarkm", "Toggle Bookmark", QKeySequence(Qt::CTRL | Qt::Key_B));
    nextBookmarkm = action("nextBookmarkm", "Next Bookmark", QKeySequence(Qt::Key_F8));
    previousBookmarkm = action("previousBookmarkm", "Previous Bookmark", QKeySequence(Qt::SHIFT | Qt::Key_F8));
    connect(bookmarkm, &QAction::triggered, m_bookmarks, &BookmarkCommands::toggle);
    connect(nextBookmarkm, &QAction::triggered, m_bookmarks, &BookmarkCommands::next);
    connect(previousBookmarkm, &QAction::triggered, m_bookmarks, &BookmarkCommands::previous);
    // This is the dock panel's own action, so its tick follows the panel even when setting a
    // bookmark is what opens it.
    viewm->addAction(bookmarksPanel->toggleViewAction());
}

void TForm1::setBookmarksFolder(const QString &folder)
{
    m_bookmarks->setFolder(folder);
}

// --- Tools ----------------------------------------------------------------------------------

// Tools > Checksums... shows the checksums window, modeless, over the document in view.
void TForm1::buildTools()
{
    checksumsm = toolsm->addAction(QStringLiteral("&Checksums..."));
    checksumsm->setObjectName(QStringLiteral("checksumsm"));
    // The progress window and the settings folder are passed as functions because the progress
    // window is handed over only after the constructor, by setAuxiliaryWindows. Values taken now
    // would stay out of date.
    m_checksums = new ChecksumCommands(m_session, *m_pane, m_reporter,
                                       {[this] { return progressWindow(); }, [this] { return m_viewSettingsFolder; }},
                                       this, this);
    connect(checksumsm, &QAction::triggered, m_checksums, &ChecksumCommands::showWindow);
}

// --- The selection commands ----------------------------------------------------------------

// Edit > Select All (Ctrl+A), Select Range..., Fill Selection..., Copy as, Paste Hex Text
// after Paste; File > Save Selection As... after Save As.
void TForm1::buildSelectionCommands()
{
    m_selection = new SelectionCommands(m_session, *m_pane, m_reporter, [this] { return progressWindow(); }, this,
                                        this);
    // The actions are made without a menu, so that they can be inserted at their places below and
    // not at the end.
    auto item = [this](const QString &name, const QString &caption) {
        auto *a = new QAction(caption, this);
        a->setObjectName(name);
        return a;
    };
    // N2 is the separator after Paste and marks where the new items go. If the Edit menu does not
    // hold it as a child, the whole window is searched.
    QAction *beforeFind = ndryshom->findChild<QAction *>(QStringLiteral("N2"));
    if (!beforeFind)
        beforeFind = findChild<QAction *>(QStringLiteral("N2"));
    selectAllm = item(QStringLiteral("selectAllm"), QStringLiteral("Select &All"));
    selectAllm->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    selectAllm->setShortcutContext(Qt::WindowShortcut);
    selectRangem = item(QStringLiteral("selectRangem"), QStringLiteral("Select Ra&nge..."));
    fillSelectionm = item(QStringLiteral("fillSelectionm"), QStringLiteral("F&ill Selection..."));
    pasteHexm = item(QStringLiteral("pasteHexm"), QStringLiteral("Paste &Hex Text"));
    copyAsm = new QMenu(QStringLiteral("Copy a&s"), this);
    copyAsm->setObjectName(QStringLiteral("copyAsm"));
    const QList<QPair<QString, ByteText::Form>> forms = {{QStringLiteral("copyAsHexm"), ByteText::Form::Hex},
                                                         {QStringLiteral("copyAsCm"), ByteText::Form::CArray},
                                                         {QStringLiteral("copyAsPythonm"), ByteText::Form::Python},
                                                         {QStringLiteral("copyAsBase64m"), ByteText::Form::Base64}};
    // The captions are matched to the forms by position, so the two lists must keep the same
    // length and order.
    const QStringList formNames = {QStringLiteral("Hex Text"), QStringLiteral("C Array"),
                                   QStringLiteral("Python Bytes"), QStringLiteral("Base64 Text")};
    for (qsizetype i = 0; i < forms.size(); ++i) {
        QAction *a = item(forms[i].first, formNames[i]);
        copyAsm->addAction(a);
        // The form is copied into the function, so each entry keeps its own value after the loop
        // and the list are gone.
        connect(a, &QAction::triggered, m_selection, [this, form = forms[i].second] { m_selection->copyAs(form); });
    }
    // Each item goes directly before the separator and thus after the one inserted before it, so
    // the order of these calls is the order in the menu.
    ndryshom->insertAction(beforeFind, pasteHexm);
    ndryshom->insertMenu(beforeFind, copyAsm);
    ndryshom->insertAction(beforeFind, selectAllm);
    ndryshom->insertAction(beforeFind, selectRangem);
    ndryshom->insertAction(beforeFind, fillSelectionm);
    saveSelectionm = item(QStringLiteral("saveSelectionm"), QStringLiteral("Save Se&lection As..."));
    // N1 is the separator below Save As. This entry goes in front of it, and the restore command
    // inserted next stands between the two.
    skedarim->insertAction(findChild<QAction *>(QStringLiteral("N1")), saveSelectionm);
    restoreBackupm = item(QStringLiteral("restoreBackupm"), QStringLiteral("Restore In-Place &Backup"));
    skedarim->insertAction(findChild<QAction *>(QStringLiteral("N1")), restoreBackupm);
    connect(restoreBackupm, &QAction::triggered, m_files, &FileCommands::restoreInPlaceBackup);

    connect(selectAllm, &QAction::triggered, m_selection, &SelectionCommands::selectAll);
    connect(selectRangem, &QAction::triggered, m_selection, &SelectionCommands::showRangeDialog);
    connect(fillSelectionm, &QAction::triggered, m_selection, &SelectionCommands::showFillDialog);
    connect(pasteHexm, &QAction::triggered, m_selection, &SelectionCommands::pasteHexText);
    connect(saveSelectionm, &QAction::triggered, m_selection, &SelectionCommands::saveSelectionAs);
}

// --- File > Open Recent --------------------------------------------------------------------

// The sub-menu stands after Open Drive; an entry opens through the files and devices
// features, and every document that opens, or file that Save As writes, joins the list.
void TForm1::buildRecentMenu()
{
    recentm = new QMenu(QStringLiteral("Open &Recent"), this);
    recentm->setObjectName(QStringLiteral("recentm"));
    // N5 follows Open Drive, so inserting before it puts the sub-menu right below that item.
    skedarim->insertMenu(skedarim->findChild<QAction *>(QStringLiteral("N5")), recentm);
    // The two functions correspond to the two kinds of entry: a file is opened by its path, a
    // device by its path and the name to show. Both features exist already, as buildControls makes
    // them.
    m_recent = new RecentCommands(
        recentm, m_session, m_reporter,
        {[this](const QString &path) { return m_files->openChosenFile(path); },
         [this](const QString &path, const QString &name) { return m_devices->openChosenDevice(path, name); }},
        this);
    connect(m_recent, &RecentCommands::entryChosen, this, &TForm1::recentEntryClick);
    // The signal brings a path and nothing more, and what was saved is a file, so the entry gets
    // the File kind without looking at the document.
    connect(m_files, &FileCommands::copySaved, m_recent,
            [this](const QString &path) { m_recent->opened({RecentDocument::Kind::File, path}); });
}

// --- Tools > Compare With... -------------------------------------------------------------

// The second document is chosen with Open's dialog or from a drive list of its own, so that
// choosing it never opens it as the document; a difference in another sector of a device is
// shown through the device's own paging.
void TForm1::buildCompare()
{
    m_compare = new CompareCommands(
        menuBar(), gjuham->menuAction(), m_session, *m_pane, m_reporter, this,
        [this] {
            // This list lives only for the length of the question. Its signal is connected to a
            // local function and not to the device commands, so a choice made here cannot replace
            // the open document.
            TForm5 drives(m_texts, this);
            if (m_driveDialog) {
                // The words of the language in force, as Open Drive's own list shows them.
                drives.setWindowTitle(m_driveDialog->windowTitle());
                // The texts are copied each time the list is made, so it follows a change of
                // language. Without the main dialog it keeps the texts it was built with.
                drives.RadioGroup1->setTitle(m_driveDialog->RadioGroup1->title());
                drives.RadioGroup2->setTitle(m_driveDialog->RadioGroup2->title());
                drives.RadioGroup3->setTitle(m_driveDialog->RadioGroup3->title());
                drives.Button1->setText(m_driveDialog->Button1->text());
                drives.Button2->setText(m_driveDialog->Button2->text());
            }
            QString chosen;
            connect(&drives, &TForm5::deviceChosen, &drives, [&chosen](const QString &name) { chosen = name; });
            // exec waits until the list is closed. If it closes without a choice, the string is
            // still empty and that is what the caller gets, so an empty name means no device.
            drives.exec();
            return chosen;
        },
        [this](quint64 sector) { return m_devices->showSector(sector); }, this);
}

// --- Tools -------------------------------------------------------------------------------

// The Tools menu stands before the Language menu.
void TForm1::buildToolsMenu()
{
    toolsm = new QMenu(QStringLiteral("&Tools"), this);
    toolsm->setObjectName(QStringLiteral("toolsm"));
    // Inserted before Language and after View, which buildInspector put at the same place earlier.
    menuBar()->insertMenu(gjuham->menuAction(), toolsm);
    // The imaging commands get the menu itself and add their entries to it, so they stand above
    // those that the later build steps append.
    m_imaging = new ImagingCommands(m_session, m_reporter, toolsm, this, this);
    m_imaging->setPageView(m_pane);
    // The map commands work on the File and Edit menus instead. They get N5 as their mark in the
    // File menu, so buildMenus must have named that separator.
    m_maps = new MapCommands(m_session, *m_pane, m_reporter, skedarim,
                             skedarim->findChild<QAction *>(QStringLiteral("N5")), ndryshom, this);
}
