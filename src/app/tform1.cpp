#include "app/tform1.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <algorithm>
#include <climits>

#include "app/artwork.h"
#include "app/image_button.h"
#include "app/layout.h"
#include "app/page_model.h"
#include "app/pane_edit.h"
#include "app/renderer.h"
#include "app/row_scroll_bar.h"
#include "app/status_text.h"
#include "app/tform8.h"
#include "edit/caret_geometry.h"
#include "edit/pane_geometry.h"
#include "i18n/language_switch.h"
#include "io/tform6.h"
#include "platform/user_services.h"

namespace {

// The designed area below the menu and above the status bar.
constexpr int DesignedWidth = 872;
constexpr int DesignedHeight = 516;

QFont paneFont()
{
    QFont font(QStringLiteral("Courier New"));
    font.setPixelSize(15);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setKerning(false);
    // Plain ASCII in a fixed-pitch font needs no shaping; skipping it halves the time of
    // filling a large page.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

const QStringList &baseNames()
{
    static const QStringList names = {baseText(Base::Hex), baseText(Base::Decimal),
                                      baseText(Base::Octal), baseText(Base::Binary)};
    return names;
}

const QStringList &radixNames()
{
    static const QStringList names = {radixText(OffsetRadix::Hex), radixText(OffsetRadix::Decimal)};
    return names;
}

// The width of a view box in which each of its entries reads whole, at least the designed
// width: the style's frame and arrow around the longest entry and the edit's margins.
int comboWidth(const QComboBox *combo, const QStringList &entries, int designed)
{
    int text = 0;
    for (const QString &entry : entries)
        text = std::max(text, combo->fontMetrics().horizontalAdvance(entry));
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = true;
    const QSize contents(text + 6, combo->fontMetrics().height());
    return std::max(designed, combo->style()->sizeFromContents(QStyle::CT_ComboBox, &option, contents, combo).width());
}

// The width of the goto box: room for the 16 hexadecimal digits of the largest offset.
int gotoBoxWidth(const QLineEdit *box, int designed)
{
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

TForm1::TForm1(UserServices &services, const QStringList &arguments, QWidget *parent)
    : QMainWindow(parent)
    , Timer1(new QTimer(this))
    , Timer2(new QTimer(this))
    , Timer3(new QTimer(this))
    , Timer4(new QTimer(this))
    , m_services(services)
    , m_arguments(arguments)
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
    Timer4->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    connect(Timer2, &QTimer::timeout, this, &TForm1::Timer2Timer);
    connect(Timer3, &QTimer::timeout, this, &TForm1::Timer3Timer);
    connect(Timer4, &QTimer::timeout, this, &TForm1::Timer4Timer);

    buildControls();
    buildMenus();
    buildWebLinks();
    connectPanes();

    move(206, 154);
    centralArea->setMinimumSize(Layout::MinimumWidth - Layout::FrameWidth,
                                Layout::MinimumHeight - Layout::FrameHeight);
    resize(DesignedWidth, DesignedHeight + menuBar()->sizeHint().height() + StatusBar1->height());
    layoutRoutine();
}

// The program ends without the close box (a signal, a logout, the application quitting):
// a working copy without unsaved changes goes, one with changes stays for the next start.
TForm1::~TForm1()
{
    if (doc.document && !doc.isModified())
        doc.document->close();
}

void TForm1::setAuxiliaryWindows(TForm6 *progress, TForm8 *splash)
{
    m_progress = progress;
    m_splash = splash;
    if (m_progress)
        connect(m_progress, &TForm6::stopRequested, this, [this] {
            Timer3->stop();
            m_zeroScan.reset();
        });
}

ImageButton *TForm1::makeToolbarButton(const QString &name)
{
    auto *button = new ImageButton(name, Artwork::toolbarButton(name), centralArea);
    button->setToolTip(QString());
    connect(button, &ImageButton::entered, this, [this, button] {
        perfunibutonib->move(button->x() - 1, button->y() - 1);
        perfunibutonib->show();
    });
    connect(button, &ImageButton::pressed, this, [this, button] {
        perfunib2->move(button->x() - 1, button->y() - 1);
        perfunib2->show();
    });
    connect(button, &ImageButton::released, this, [this] { perfunib2->hide(); });
    connect(button, &ImageButton::left, this, [this] {
        perfunibutonib->hide();
        perfunib2->hide();
    });
    m_toolbarButtons << button;
    return button;
}

void TForm1::buildControls()
{
    centralArea = new QWidget(this);
    centralArea->setObjectName(QStringLiteral("centralArea"));
    setCentralWidget(centralArea);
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
        combo->lineEdit()->installEventFilter(this);
        combo->installEventFilter(this);
    }
    const int baseBoxWidth = comboWidth(ndryshimic, baseNames(), 65);
    ndryshimic->setGeometry(70, 2, baseBoxWidth, 22);
    ndryshimic->setEditText(QStringLiteral("Hex"));
    dhetshja->setGeometry(70 + baseBoxWidth + 2, 2, comboWidth(dhetshja, radixNames(), 39), 22);
    dhetshja->setEditText(QStringLiteral("16"));
    connect(ndryshimic, &QComboBox::textActivated, this, [this] { ndryshimicChange(); });
    connect(dhetshja, &QComboBox::textActivated, this, [this] { dhetshjaChange(); });

    const QFont font = paneFont();
    auto makePane = [&](const QString &name, bool header) {
        auto *pane = new PaneEdit(name, centralArea);
        pane->setFont(font);
        if (header) {
            pane->setEnabled(false);
            pane->setFocusPolicy(Qt::NoFocus);
            QPalette palette = pane->palette();
            palette.setColor(QPalette::Base, palette.color(QPalette::Button));
            palette.setColor(QPalette::Disabled, QPalette::Base, palette.color(QPalette::Button));
            pane->setPalette(palette);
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
    {
        QPalette palette = hextek->palette();
        palette.setColor(QPalette::Base, Qt::white);
        palette.setColor(QPalette::Text, QColor(0, 0, 128));
        hextek->setPalette(palette);
    }
    for (PaneEdit *pane : {hextek, teksti}) {
        // The selection stays visible when the pane loses the focus.
        QPalette palette = pane->palette();
        palette.setColor(QPalette::Inactive, QPalette::Highlight,
                         palette.color(QPalette::Active, QPalette::Highlight));
        palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                         palette.color(QPalette::Active, QPalette::HighlightedText));
        pane->setPalette(palette);
    }
    RichEdit2->setGeometry(0, 64, 84, 25);
    hexnalt->setGeometry(84, 64, 474, 25);
    teknalt->setGeometry(564, 64, 185, 25);
    anashtek->setGeometry(0, 88, 84, 353);
    hextek->setGeometry(84, 88, 494, 353);
    teksti->setGeometry(574, 88, 234, 353);

    livriti = new RowScrollBar(QStringLiteral("livriti"), centralArea);
    livriti->setGeometry(814, 88, 17, 545);
    connect(livriti, &RowScrollBar::rowValueChanged, this, &TForm1::livritiChange);

    shkotetek = new QLineEdit(centralArea);
    shkotetek->setObjectName(QStringLiteral("shkotetek"));
    shkotetek->installEventFilter(this);
    setUpGotoBox();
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
    Image2->resize(Image2->width() + gotoBoxWidth(shkotetek, 56) - 56, Image2->height());
    facebookb->setCursor(Qt::PointingHandCursor);
    donacionb->setCursor(Qt::PointingHandCursor);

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
    for (QWidget *w : std::initializer_list<QWidget *>{Label1, Edit2, shkotesektorib, Label2, Label3})
        w->hide();
    connect(sectorfillimb, &ImageButton::clicked, this, &TForm1::sectorfillimbClick);
    connect(sectormasb, &ImageButton::clicked, this, &TForm1::sectormasbClick);
    connect(sectorparab, &ImageButton::clicked, this, &TForm1::sectorparabClick);
    connect(sectorfunb, &ImageButton::clicked, this, &TForm1::sectorfunbClick);
    connect(shkotesektorib, &QPushButton::clicked, this, &TForm1::shkotesektoribClick);
    connect(Edit2, &QLineEdit::returnPressed, this, &TForm1::shkotesektoribClick);
    Edit2->installEventFilter(this);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setFixedHeight(19);
    statusPanel0 = new QLabel(StatusBar1);
    statusPanel0->setObjectName(QStringLiteral("StatusBar1Panel0"));
    statusPanel0->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    StatusBar1->addWidget(statusPanel0, 1);
    setStatusBar(StatusBar1);
}

void TForm1::buildMenus()
{
    auto action = [this](QMenu *menu, const QString &name, const QString &caption,
                         const QKeySequence &shortcut = {}, int image = -1) {
        auto *a = new QAction(caption, this);
        a->setObjectName(name);
        if (!shortcut.isEmpty()) {
            a->setShortcut(shortcut);
            a->setShortcutContext(Qt::WindowShortcut);
        }
        if (image >= 0)
            a->setIcon(QIcon(Artwork::menuImage(image)));
        menu->addAction(a);
        return a;
    };
    auto separator = [this](QMenu *menu, const QString &name) {
        QAction *a = menu->addSeparator();
        a->setObjectName(name);
    };

    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));

    skedarim = bar->addMenu(QStringLiteral("File"));
    skedarim->setObjectName(QStringLiteral("skedarim"));
    qelem = action(skedarim, QStringLiteral("qelem"), QStringLiteral("&Open..."), QKeySequence(Qt::CTRL | Qt::Key_O), 0);
    qelediskunm = action(skedarim, QStringLiteral("qelediskunm"), QStringLiteral("Open &Drive..."), QKeySequence(Qt::CTRL | Qt::Key_D), 1);
    separator(skedarim, QStringLiteral("N5"));
    majemenm = action(skedarim, QStringLiteral("majemenm"), QStringLiteral("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S), 2);
    majemensim = action(skedarim, QStringLiteral("majemensim"), QStringLiteral("Save &As..."), {}, 3);
    separator(skedarim, QStringLiteral("N1"));
    mshelem = action(skedarim, QStringLiteral("mshelem"), QStringLiteral("E&xit"));

    ndryshom = bar->addMenu(QStringLiteral("Edit"));
    ndryshom->setObjectName(QStringLiteral("ndryshom"));
    kopjom = action(ndryshom, QStringLiteral("kopjom"), QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C), 4);
    ngjitzavencom = action(ndryshom, QStringLiteral("ngjitzavencom"), QStringLiteral("&Paste (Replace)"), QKeySequence(Qt::CTRL | Qt::Key_V), 5);
    separator(ndryshom, QStringLiteral("N2"));
    lypm = action(ndryshom, QStringLiteral("lypm"), QStringLiteral("&Find..."), QKeySequence(Qt::CTRL | Qt::Key_F), 6);
    lypposhtm = action(ndryshom, QStringLiteral("lypposhtm"), QStringLiteral("Find &Next"), QKeySequence(Qt::Key_F3), 8);
    lypnaltm = action(ndryshom, QStringLiteral("lypnaltm"), QStringLiteral("Find Pre&vious"), QKeySequence(Qt::SHIFT | Qt::Key_F3), 7);
    zavencom = action(ndryshom, QStringLiteral("zavencom"), QStringLiteral("&Replace..."), QKeySequence(Qt::CTRL | Qt::Key_H), 9);
    separator(ndryshom, QStringLiteral("N3"));
    shkotem = action(ndryshom, QStringLiteral("shkotem"), QStringLiteral("&Goto..."), QKeySequence(Qt::CTRL | Qt::Key_G), 10);
    shkoteposhtm = action(ndryshom, QStringLiteral("shkoteposhtm"), QStringLiteral("G&oto Forwards"), QKeySequence(Qt::Key_F5), 11);
    shkotenaltm = action(ndryshom, QStringLiteral("shkotenaltm"), QStringLiteral("Goto &Backwards"), QKeySequence(Qt::CTRL | Qt::Key_F5), 12);
    shkotenaltprejfunim = action(ndryshom, QStringLiteral("shkotenaltprejfunim"), QStringLiteral("Goto B&ackwards (From end)"), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_F5), 14);
    separator(ndryshom, QStringLiteral("N4"));
    kalojzerotm = action(ndryshom, QStringLiteral("kalojzerotm"), QStringLiteral("&Skip (00 00 00 00)"), QKeySequence(Qt::Key_F2), 13);
    separator(ndryshom, QStringLiteral("N6"));
    vetitm = action(ndryshom, QStringLiteral("vetitm"), QStringLiteral("Options..."));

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

    facebookm = bar->addMenu(QStringLiteral("Facebook"));
    facebookm->setObjectName(QStringLiteral("facebookm"));
    donacionblejm = bar->addMenu(QStringLiteral("Donation/Buy"));
    donacionblejm->setObjectName(QStringLiteral("donacionblejm"));
    donacionm = action(donacionblejm, QStringLiteral("donacionm"), QStringLiteral("Donation"), {}, 15);

    izotim = new QAction(QStringLiteral("?"), this);
    izotim->setObjectName(QStringLiteral("izotim"));
    izotim->setShortcut(QKeySequence(Qt::Key_F9));
    bar->addAction(izotim);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    kopjopm = action(PopupMenu1, QStringLiteral("kopjopm"), QStringLiteral("Copy"), {}, 4);
    ngjitepm = action(PopupMenu1, QStringLiteral("ngjitepm"), QStringLiteral("Paste (Replace)"), {}, 5);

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

void TForm1::connectPanes()
{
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

Base TForm1::base() const
{
    return baseFromText(ndryshimic->currentText()).value_or(Base::Hex);
}

OffsetRadix TForm1::offsetRadix() const
{
    return radixFromText(dhetshja->currentText()).value_or(OffsetRadix::Hex);
}

int TForm1::cellWidth() const
{
    return ::cellWidth(base());
}

qint64 TForm1::position() const
{
    return livriti->rowValue();
}

void TForm1::setPosition(qint64 row)
{
    livriti->setRowValue(row);
}

qint64 TForm1::scrollMaximum() const
{
    return livriti->rowMaximum();
}

int TForm1::layoutWidth() const
{
    return centralArea->width() + Layout::FrameWidth;
}

int TForm1::layoutHeight() const
{
    return centralArea->height() + Layout::FrameHeight;
}

qint64 TForm1::fileScrollMaximum() const
{
    return PageModel::fileScrollMaximum(doc.size(), view.bytesPerRow, view.rowsPerPage,
                                        hextek->lineCount() > 0, isMaximized());
}

qint64 TForm1::deviceScrollMaximum() const
{
    return PageModel::deviceScrollMaximum(int(doc.size()), view.bytesPerRow, view.rowsPerPage);
}

// --- Layout ----------------------------------------------------------------------------

void TForm1::layoutRoutine()
{
    if (!baseFromText(ndryshimic->currentText()))
        ndryshimic->setEditText(QStringLiteral("Hex"));
    const Base b = base();
    const OffsetRadix radix = offsetRadix();
    const int labelChars = doc.isFile()
        ? Renderer::offsetLabelLength(std::max<qint64>(0, doc.size() - 1), radix) : 8;
    const Layout l = computeLayout(layoutWidth(), layoutHeight(), b, labelChars);
    placeToolbar();

    // The byte the user is looking at stays in view when the rows change width: the
    // caret's byte when it is on the page, else the first byte the user scrolled to, which
    // is kept across changes so that going back and forth does not drift the view.
    const qint64 oldWidth = view.bytesPerRow;
    const bool unmoved = oldWidth > 0
        && (view.firstShownByte / oldWidth == position() || position() == m_layoutRow);
    const qint64 firstShown = unmoved ? view.firstShownByte : position() * std::max<qint64>(oldWidth, 0);
    qint64 keptByte = firstShown;
    if (oldWidth > 0) {
        const qint64 caret = CaretGeometry::endsOf(view.caretOffset, view.selectionLength,
                                                   view.selectionAnchor).caret;
        if (caret / oldWidth >= position() && caret / oldWidth < position() + view.rowsPerPage)
            keptByte = caret;
    }

    view.bytesPerRow = l.bytesPerRow;
    view.rowsPerPage = l.rowsPerPage;
    view.pageSize = l.pageSize;

    RichEdit2->setGeometry(0, Layout::HeaderTop, l.offsetWidth, Layout::HeaderHeight);
    hexnalt->setGeometry(l.hextekLeft, Layout::HeaderTop, l.hextekWidth, Layout::HeaderHeight);
    teknalt->setGeometry(l.tekstiLeft, Layout::HeaderTop, l.tekstiWidth, Layout::HeaderHeight);
    anashtek->setGeometry(0, Layout::PaneTop, l.offsetWidth, l.paneHeight);
    hextek->setGeometry(l.hextekLeft, Layout::PaneTop, l.hextekWidth, l.paneHeight);
    teksti->setGeometry(l.tekstiLeft, Layout::PaneTop, l.tekstiWidth, l.paneHeight);
    livriti->setGeometry(l.livritiLeft, Layout::PaneTop, 17, std::max(0, l.livritiHeight));

    livriti->setPageRows(view.rowsPerPage);

    hexnalt->setPaneText(Renderer::numberHeader(b, radix, view.bytesPerRow));
    teknalt->setPaneText(Renderer::textHeader(radix, view.bytesPerRow));

    if (doc.isFile()) {
        m_layingOut = true;
        livriti->setRowMaximum(fileScrollMaximum());
        if (hextek->lineCount() > 0) {
            keepInView(firstShown, keptByte);
        } else {
            view.firstShownByte = 0; // a document opening: it shows from its start
            m_layoutRow = -1;
        }
        m_layingOut = false;
        if (hextek->lineCount() > 0) {
            loadPage(position() * view.bytesPerRow);
            renderFilePage();
            restoreCaret();
            restoreSelection();
        }
    } else if (doc.isDevice()) {
        m_layingOut = true;
        livriti->setRowMaximum(deviceScrollMaximum());
        keepInView(firstShown, keptByte);
        m_layingOut = false;
        renderDevicePage(position() * view.bytesPerRow);
    }
}

void TForm1::placeToolbar()
{
    // The view boxes' row is free right of the view boxes and of the sector controls
    // while a device shows them.
    int upperRowTaken = 0;
    for (const QWidget *w : std::initializer_list<const QWidget *>{
             ndryshimic, dhetshja, sectorfillimb, sectormasb, sectorparab, sectorfunb, Label1,
             Edit2, shkotesektorib, Label2, Label3}) {
        if (!w->isHidden())
            upperRowTaken = std::max(upperRowTaken, w->geometry().right() + 1);
    }
    const QList<ToolbarPlace> places =
        computeToolbar(layoutWidth(), gotoBoxWidth(shkotetek, 56), upperRowTaken);
    for (const ToolbarPlace &place : places) {
        auto *control = centralArea->findChild<QWidget *>(place.name, Qt::FindDirectChildrenOnly);
        control->setGeometry(place.rect);
        control->setVisible(place.shown);
    }
}

void TForm1::keepInView(qint64 firstShown, qint64 keptByte)
{
    setPosition(PageModel::rowShowing(keptByte, firstShown / view.bytesPerRow, view.bytesPerRow,
                                      view.rowsPerPage, scrollMaximum()));
    // Until the user scrolls, the next change of the rows starts from the same byte.
    view.firstShownByte = firstShown;
    m_layoutRow = position();
}

void TForm1::ndryshimicChange()
{
    if (doc.isFile()) {
        const std::optional<Base> chosen = baseFromText(ndryshimic->currentText());
        if (chosen == Base::Hex)
            dhetshja->setEditText(QStringLiteral("16"));
        else if (chosen == Base::Decimal)
            dhetshja->setEditText(QStringLiteral("10"));
        hextek->setSelLength(0);
        teksti->setSelLength(0);
        view.selectionLength = 0;
        view.restoreLength = 0;
    }
    layoutRoutine(); // keeps the byte in view
    returnFocusToPane();
}

void TForm1::dhetshjaChange()
{
    layoutRoutine();
    shkotetek->clear();
    returnFocusToPane();
}

// --- Page load and rendering -----------------------------------------------------------

void TForm1::loadPage(qint64 offset)
{
    readPage(offset, view.pageSize);
}

void TForm1::readPage(qint64 offset, qint64 length)
{
    view.pageOffset = offset;
    length = std::max<qint64>(0, length);
    page.bytes.resize(length);
    page.chars.resize(length);
    page.valid = 0;
    if (!doc.document || length == 0)
        return;
    const ReadResult got = doc.document->read(offset, page.bytes.data(), length);
    if (!got.ok()) {
        // Shown once per failure, not on every repaint; the page shows no stale bytes.
        const QString text = ioFailureText(IoAction::Read, doc.document->path(), got.status);
        if (text != m_pageReadError) {
            m_pageReadError = text;
            showError(text);
        }
        return;
    }
    page.valid = got.count;
}

void TForm1::renderFilePage()
{
    const qint64 first = position() * view.bytesPerRow;
    const qint64 shown = std::min(PageModel::shownCount(doc.size(), first, view.pageSize), page.valid);
    const Renderer::PageText text = Renderer::renderPage(
        page.bytes.constData(), shown, view.bytesPerRow, base(), offsetRadix(), first,
        page.chars.data(), true);
    const QSignalBlocker b1(hextek), b2(teksti), b3(anashtek);
    hextek->setPaneText(text.numbers);
    teksti->setPaneText(text.text);
    anashtek->setPaneText(text.offsets);
}

void TForm1::renderDevicePage(qint64 start)
{
    // A sector that fits the page is shown whole; the offset column stays empty.
    const qint64 size = doc.size();
    qint64 end = std::min<qint64>(start + view.pageSize, size);
    if (livriti->rowMaximum() == 0)
        end = size;
    start = std::clamp<qint64>(start, 0, end);
    readPage(start, end - start);
    const Renderer::PageText text = Renderer::renderPage(
        page.bytes.constData(), page.valid, view.bytesPerRow, base(), offsetRadix(), 0,
        page.chars.data(), false);
    const QSignalBlocker b1(hextek), b2(teksti), b3(anashtek);
    hextek->setPaneText(text.numbers);
    teksti->setPaneText(text.text);
    anashtek->setPaneText(QString());
}

// --- Scrolling -------------------------------------------------------------------------

void TForm1::livritiChange(qint64 newPosition)
{
    const qint64 delta = newPosition - view.pageFirstRow;
    view.pageFirstRow = newPosition;
    const int bpr = view.bytesPerRow;
    if (m_layingOut)
        return; // the layout routine paints the page once it is laid out
    view.firstShownByte = newPosition * bpr;
    m_layoutRow = -1;
    if (doc.isFile()) {
        if (delta == 1) {
            loadPage(view.pageSize + qint64(bpr) * (newPosition - 1));
            scrollStepDown();
        } else if (delta == -1) {
            loadPage(newPosition * bpr);
            scrollStepUp();
        } else if (delta != 0) {
            loadPage(newPosition * bpr);
            renderFilePage();
        }
    } else if (doc.isDevice()) {
        renderDevicePage(newPosition * bpr);
    }
    view.focusedPane = Marker::NoPane;
    if (view.autoScrolling)
        return;
    restoreCaret();
    restoreSelection();
}

void TForm1::scrollStepDown()
{
    const int bpr = view.bytesPerRow;
    const qint64 bottomOffset = view.pageOffset;
    const qint64 n = std::min<qint64>(std::clamp<qint64>(doc.size() - bottomOffset, 0, bpr), page.valid);
    const QSignalBlocker b1(hextek), b2(teksti), b3(anashtek);
    if (n <= 0) {
        // The extra step of a maximized window: the last row moves up a line.
        for (PaneEdit *pane : {hextek, teksti, anashtek})
            pane->scrollForward(QString());
        return;
    }
    const Renderer::RowText row = Renderer::renderRow(page.bytes.constData(), int(n), base(),
                                                      page.chars.data());
    hextek->scrollForward(row.numbers);
    teksti->scrollForward(row.text);
    anashtek->scrollForward(Renderer::offsetLabel(bottomOffset, offsetRadix()));
}

void TForm1::scrollStepUp()
{
    const int bpr = view.bytesPerRow;
    const qint64 n = std::min<qint64>(bpr, page.valid);
    const Renderer::RowText row = Renderer::renderRow(page.bytes.constData(), int(n), base(),
                                                      page.chars.data());
    const QSignalBlocker b1(hextek), b2(teksti), b3(anashtek);
    const int last = view.rowsPerPage - 1;
    hextek->scrollBackward(row.numbers, last);
    teksti->scrollBackward(row.text, last);
    anashtek->scrollBackward(Renderer::offsetLabel(view.pageOffset, offsetRadix()), last);
}

void TForm1::restoreCaret()
{
    const int bpr = view.bytesPerRow;
    if (bpr <= 0)
        return;
    // The caret end of a selection: where the user moves it with Shift and a key.
    const qint64 caret = CaretGeometry::endsOf(view.caretOffset, view.selectionLength,
                                               view.selectionAnchor).caret;
    const qint64 p = position();
    const qint64 r = caret / bpr;
    const qint64 c = caret - r * bpr;
    const int cw = cellWidth();
    if (p <= r && r <= p + view.rowsPerPage) {
        teksti->setCaret(clampToInt((r - p) * (bpr + 1) + c));
        const int q = teksti->caretPosition();
        const int line = teksti->lineOf(q);
        hextek->setCaret((q - line) * cw + line);
    } else {
        teksti->setCaret(INT_MAX);
        hextek->setCaret(0);
        teksti->setFocus();
    }
    if (teksti->caretPosition() == 0)
        hextek->setCaret(0);
}

void TForm1::restoreSelection()
{
    if (view.selectionLength < 1 || view.bytesPerRow <= 0)
        return;
    view.restoreLength = view.selectionLength;
    const CaretGeometry::SelectionEnds ends =
        CaretGeometry::endsOf(view.caretOffset, view.selectionLength, view.selectionAnchor);
    const int lines = teksti->lineCount();
    const qint64 shown = lines == 0 ? 0 : teksti->endPosition() - (lines - 1);
    const qint64 pageStart = position() * view.bytesPerRow;
    const auto text = CaretGeometry::selectionOnPage(ends, pageStart, shown, view.bytesPerRow, 1);
    const auto numbers = CaretGeometry::selectionOnPage(ends, pageStart, shown, view.bytesPerRow, cellWidth());
    if (!text || !numbers)
        return;
    // Both highlights are set here; neither may be mirrored into the other pane. Each
    // pane's anchor stands where the selection was begun, so that Shift and a key move
    // the end the user moves.
    const QSignalBlocker b1(hextek), b2(teksti);
    teksti->setSelection(clampToInt(text->anchor), clampToInt(text->caret - text->anchor));
    hextek->setSelection(clampToInt(numbers->anchor), clampToInt(numbers->caret - numbers->anchor));
}

qint64 TForm1::searchStart() const
{
    return offsetAtText(teksti->selStart() + teksti->selLength());
}

qint64 TForm1::selectionStartOffset() const
{
    return offsetAtText(teksti->selStart());
}

qint64 TForm1::offsetAtText(int q) const
{
    return position() * view.bytesPerRow + PaneGeometry::pageIndexOfText(q, teksti->lineOf(q));
}

void TForm1::showSelected(qint64 row, qint64 offset, qint64 length)
{
    const int w = view.bytesPerRow;
    view.caretOffset = offset;
    view.selectionAnchor = offset;
    view.selectionLength = 0;
    view.restoreLength = 0;
    setPosition(row);
    const qint64 index = offset - row * w;
    hextek->setCaret(clampToInt(PaneGeometry::numberPosition(index, w, cellWidth())));
    teksti->setCaret(clampToInt(PaneGeometry::textPosition(index, w)));
    if (length > 0)
        teksti->setFocus();
    else
        returnFocusToPane(); // typing goes on in the pane the user worked in
    if (length > 0) {
        view.selectionLength = length;
        restoreSelection();
    }
    refreshStatusBar();
}

void TForm1::repaintPage()
{
    // A file's page is read again from the document; a device's sector page is drawn from
    // the sector the document holds.
    if (doc.isFile()) {
        loadPage(position() * view.bytesPerRow);
        renderFilePage();
    } else if (doc.isDevice()) {
        renderDevicePage(position() * view.bytesPerRow);
    }
}

void TForm1::showError(const QString &text)
{
    m_services.message(text, m_messageCaption, UserServices::Icon::Error, UserServices::Buttons::Ok);
}

QString TForm1::ioFailureText(IoAction action, const QString &path, const IoStatus &status)
{
    static const char *const verbs[] = {"open", "read", "write", "save", "save a copy to"};
    return QStringLiteral("Cannot ") + QLatin1String(verbs[int(action)]) + QLatin1Char(' ')
        + path + QStringLiteral(":\n") + status.reason();
}

void TForm1::reportIoFailure(IoAction action, const QString &path, const IoStatus &status)
{
    showError(ioFailureText(action, path, status));
}

// --- Status bar ------------------------------------------------------------------------

void TForm1::refreshStatusBar()
{
    // A selection's first byte is kept in the record: it may lie above the page.
    if (view.selectionLength <= 0) {
        const int q = teksti->selStart();
        const int r = teksti->lineOf(q);
        view.caretOffset = q - r + position() * view.bytesPerRow;
        view.selectionAnchor = view.caretOffset;
    }
    statusPanel0->setText(statusText(view.caretOffset, doc.size()));
}

QString TForm1::statusPanelText() const
{
    return statusPanel0->text();
}

// --- Start-up --------------------------------------------------------------------------

void TForm1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (event->spontaneous())
        return;
    m_captionBase = QStringLiteral("Morvanex");
    m_messageCaption = m_captionBase.left(99);
    if (!splashDone) {
        Timer4->start();
        return;
    }
    secondShowing();
}

void TForm1::secondShowing()
{
    if (m_startupDone)
        return;
    m_startupDone = true;
    if (m_languages)
        m_languages->readLanguageCode();
    fillComboLists();
    // A file named on the command line opens once the window is on screen, so that any
    // question about it stands over the window.
    QTimer::singleShot(0, this, [this] {
        commandLineOpen();
        m_startupComplete = true;
    });
}

void TForm1::splashFinished()
{
    splashDone = true;
    layoutRoutine();
    show();
}

void TForm1::Timer4Timer()
{
    Timer4->stop();
    if (!m_splash) {
        splashDone = true;
        layoutRoutine();
        secondShowing();
        return;
    }
    hide();
    m_splash->show();
}

void TForm1::vetitmClick()
{
    if (m_languages)
        m_languages->showPicker();
}

void TForm1::fillComboLists()
{
    const QString baseText = ndryshimic->currentText();
    const QString radix = dhetshja->currentText();
    ndryshimic->addItems(baseNames());
    dhetshja->addItems(radixNames());
    ndryshimic->setEditText(baseText);
    dhetshja->setEditText(radix);
}

// --- Window events ---------------------------------------------------------------------

void TForm1::closeEvent(QCloseEvent *event)
{
    FormClose(event);
}

void TForm1::returnFocusToPane()
{
    (m_lastPane ? m_lastPane : teksti)->setFocus();
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == hextek || watched == teksti) && event->type() == QEvent::FocusIn) {
        // Only the user's own moves count, not the focus the program gives a pane.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason
            || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason)
            m_lastPane = static_cast<PaneEdit *>(watched);
        return false;
    }
    if (watched == centralArea) {
        if (event->type() == QEvent::Resize) {
            layoutRoutine();
        } else if (event->type() == QEvent::MouseButtonPress) {
            // The header panes are disabled; their clicks arrive here.
            const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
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
    if (watched == shkotetek)
        return shkotetekEvent(event);
    if (watched == Edit2 && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // A click selects the whole number, once the box has placed its own caret.
        QTimer::singleShot(0, Edit2, [this] { Edit2Click(); });
        return false;
    }
    const bool comboEditor = watched == ndryshimic || watched == dhetshja
        || watched == ndryshimic->lineEdit() || watched == dhetshja->lineEdit();
    const bool comboText = watched == ndryshimic->lineEdit() || watched == dhetshja->lineEdit();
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
        if (!key->text().isEmpty() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}
