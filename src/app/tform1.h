// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <memory>
#include <optional>

#include "core/page/page_model.h"
#include "core/page/view_options.h"
#include "core/page/caret_geometry.h"
#include "core/goto/goto_rules.h"
#include "core/document/slice_scan.h"
#include "core/session/editor_session.h"
#include "core/session/page_view.h"
#include "core/session/reporter.h"
#include "features/about/about_commands.h"
#include "features/search/search_commands.h"
#include "features/search/search_host.h"
#include "features/goto/goto_commands.h"
#include "features/editing/editing_commands.h"
#include "features/editing/history_commands.h"
#include "features/devices/device_commands.h"
#include "core/document/device_document.h"
#include "features/files/file_commands.h"
#include "features/recent/recent_commands.h"

class BookmarkCommands;
class BookmarksPanel;
class ImageButton;
class PaneView;
class PaneEdit;
class RowScrollBar;
class UserServices;
class LanguageSwitch;
class TForm4;
class TForm2;
class TForm3;
class TForm5;
class CompareCommands;
class TForm6;
class OverviewStrip;
class DeviceDocument;
class TForm8;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;
class QDockWidget;
class ChecksumCommands;
class SelectionCommands;
class DataInspector;
class HelpWindow;
class StructurePanel;
class PartitionScanWindow;
class ImagingCommands;
class MapCommands;

// The main window: the offset column, the number pane and the text pane of one page, the
// toolbar, the menus and the status bar. It owns the one editor state.
class TForm1 : public QMainWindow, public SearchHost
{
    Q_OBJECT
public:
    // arguments: the program's command line, the program itself first.
    TForm1(UserServices &services, const QStringList &arguments, QWidget *parent = nullptr);
    ~TForm1() override;

    void setAuxiliaryWindows(TForm6 *progress, TForm8 *splash);
    // The language routines, run at the second showing and by Options...
    void setLanguageSwitch(LanguageSwitch *languages) { m_languages = languages; }
    // The About box that F9 shows; placed beside the main window at once.
    void setAboutBox(TForm4 *about);
    void setDriveDialog(TForm5 *drives);
    // The window Help (F1) shows.
    void setHelpWindow(HelpWindow *help) { m_help = help; }
    // A language's texts are in place: the base list, the sector row and the status bar
    // follow them.
    void fitToLanguage();

    // --- What other windows, the handlers and the tests use ------------------------------
    // The editor state, to read; bytes are written through the session.
    DocumentState documentState() const { return m_session.state(); }
    EditorSession &session() override { return m_session; }
    PageView &pageView() override;
    QWidget *ownerWindow() override { return this; }
    // The page on screen.
    PaneView &paneView() { return *m_pane; }
    const ViewState &viewState() const;
    const PageBuffer &pageBuffer() const;
    // The bytes the last Copy took.
    QByteArray copiedBytes() const { return m_editing->copiedBytes(); }
    // The modified marker; set from outside only where the user's answer decides it (the
    // save question of another window) and by the tests, which start from a known marker.
    void setModifiedMarker(const QByteArray &marker) { m_session.setModifiedMarker(marker); }

    // The Find, Replace and About windows and the language picker set it while shown.
    bool isAuxWindowOpen() const;
    // A window that counts as open beside the main window while it is shown.
    void addAuxiliaryWindow(QWidget *window);
    // The splash has ended: the main window is laid out and shown for the second time.
    void splashFinished();
    bool isSplashDone() const { return splashDone; }
    // Start-up has run to its end, the command-line open included.
    bool startupComplete() const { return m_startupComplete; }

    UserServices &services() { return m_services; }
    QString messageCaption() const { return m_messageCaption; }
    // Turns failures into the sentences the user reads.
    const Reporter &reporter() const override { return m_reporter; }
    // The message texts every window words its messages with; the language routines put
    // a language in force here.
    MessageCatalogue &messageTexts() { return m_texts; }

    // The seventeen images of the toolbar, in their order.
    const QList<ImageButton *> &toolbarButtons() const { return m_toolbarButtons; }

    // --- View: the page on screen (view/pane_view.h) and the window's layout --------------
    Base base() const;
    OffsetRadix offsetRadix() const;
    qint64 position() const;      // the first visible row
    void setPosition(qint64 row); // the page follows at once
    qint64 scrollMaximum() const;
    void loadPage(qint64 offset);
    void renderFilePage();
    void refreshStatusBar();
    QString statusPanelText() const;
    void collapseSelection();
    void returnFocusToPane();
    // The outer window size the layout rules count in.
    int layoutWidth() const;
    int layoutHeight() const;

    void layoutRoutine();
    // The base box's and the radix box's item at index was chosen.
    void ndryshimicChange(int index);
    void fillComboLists();

    // --- Files: open, save, close, command line (features/files) ---------------------
    // Open and Open Drive show a window of their own: not while another one is open.
    void qeleskedarbClick()
    {
        if (!isAuxWindowOpen())
            m_files->qeleskedarbClick();
    }
    void majemenbClick() { m_files->majemenbClick(); }
    void majemensibClick() { m_files->majemensibClick(); }
    bool openFileDocument(const QString &path, const QString &shownPath)
    {
        return m_files->openFileDocument(path, shownPath);
    }
    bool askToSaveChanges() override { return m_files->askToSaveChanges(); }
    bool askToSaveChanges(const QString &saveChangesText) override
    {
        return m_files->askToSaveChanges(saveChangesText);
    }
    bool saveDocument() { return m_files->saveDocument(); }
    void setCopyProgressDelay(int milliseconds) { m_files->setCopyProgressDelay(milliseconds); }
    void setSkipZeroProgressDelay(int milliseconds) { m_goto->progressDelay = milliseconds; }
    // A terminal signal: the program ends at once without a question (see FileCommands).
    void endWithoutQuestion(int exitCode) { m_files->endWithoutQuestion(exitCode); }
    // A desktop logout; false when the user cancelled it.
    bool endOfSession(bool mayAsk) { return m_files->endOfSession(mayAsk); }

    // --- Devices: drive list, sectors, device save, device scan (features/devices) ----
    void qelediskunbClick()
    {
        if (!isAuxWindowOpen())
            m_devices->qelediskunbClick();
    }
    bool openDevice(const QString &name) { return m_devices->openDevice(name); }
    bool openDeviceAt(const QString &path, const QString &name) { return m_devices->openDeviceAt(path, name); }
    // The device document, or null while a file or nothing is open.
    DeviceDocument *deviceDocument() { return m_session.documentAs<DeviceDocument>(); }
    bool showSector(quint64 sector) override { return m_devices->showSector(sector); }
    void stopDeviceScans() override { m_devices->stopDeviceScans(); }
    void setProgressInterval(int milliseconds) { m_devices->setProgressInterval(milliseconds); }
    int progressInterval() const override { return m_devices->progressInterval(); }

    // --- Editing and goto commands (features/editing, features/goto) ---------------------
    void kopjobClick() { m_editing->kopjobClick(); }
    void ngjitezavencobClick() { m_editing->ngjitezavencobClick(); }
    void ngalartposhtbClick() { m_goto->run(GotoRules::Command::FromStart); }
    void ngagjysaposhtbClick() { m_goto->run(GotoRules::Command::Forwards); }
    void ngagjysanaltbClick() { m_goto->run(GotoRules::Command::Backwards); }
    void ngaposhtlartbClick() { m_goto->run(GotoRules::Command::FromEnd); }
    void kalozerobClick() { m_goto->skipZero(); }

    // --- Find and Replace (features/search) ------------------------------------------------
    void setSearchWindows(TForm2 *find, TForm3 *replace);
    void lypbClick() { m_searchCommands->find(); }
    void lypparabClick() { m_searchCommands->findNext(); }
    void lypmasbClick() { m_searchCommands->findPrevious(); }
    void lypzavencobClick() { m_searchCommands->replace(); }
    // The progress window of the long scans.
    TForm6 *progressWindow() const override { return m_devices->progressWindow(); }

    // --- Data inspector (features/inspector) -----------------------------------------------
    // Where whether the panel is shown is kept (the user's configuration folder unless a
    // test says otherwise); read when the window shows after the splash.
    void setViewSettingsFolder(const QString &folder)
    {
        m_viewSettingsFolder = folder;
        applyHistoryLimit();
    }
    // The undo history a Save keeps, as the view settings say.
    void applyHistoryLimit();
    DataInspector *dataInspector() const { return m_inspector; }
    // --- View > Structures (features/structures) -----------------------------------------
    StructurePanel *structurePanel() const { return m_structures; }
    PartitionScanWindow *partitionScan() const { return m_partitionScan; }
    ChecksumCommands *checksums() const { return m_checksums; }
    SelectionCommands *selectionCommands() const { return m_selection; }

    // --- Bookmarks (features/bookmarks) ---------------------------------------------------
    // Where they are kept (the user's data folder unless a test says otherwise).
    void setBookmarksFolder(const QString &folder);
    BookmarkCommands *bookmarks() const { return m_bookmarks; }

    // --- File > Open Recent (features/recent) ----------------------------------------------
    // Where the list is kept (the user's configuration folder unless a test says otherwise).
    void setRecentFolder(const QString &folder) { m_recent->setFolder(folder); }
    // An entry opens as Open and Open Drive do: not while another window is open.
    void recentEntryClick(int index)
    {
        if (!isAuxWindowOpen())
            m_recent->openEntry(index);
    }

signals:
    // A click or a typed key in one of the two panes.
    void paneInput();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // A file dropped on the window opens as Open would (tform1_desktop.cpp).
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    // A new palette (a dark theme chosen while the program runs): the panes follow it.
    void changeEvent(QEvent *event) override;

private:
    // --- Editor state -----------------------------------------------------------------
    EditorSession m_session;
    QList<QPointer<QWidget>> m_auxWindows; // Find, Replace, About, the language picker
    bool splashDone = false;
    QString m_captionBase;
    QString m_messageCaption;
    QString m_shownName; // what the caption names after the program's name; "" for nothing

    // --- Controls, each with its own name as objectName ---------------------------------
    QWidget *centralArea;
    ImageButton *shqiponja;
    QLabel *Image2;
    QComboBox *ndryshimic;
    QComboBox *dhetshja;
    PaneEdit *RichEdit2;
    PaneEdit *hexnalt;
    PaneEdit *teknalt;
    PaneEdit *anashtek;
    PaneEdit *hextek;
    PaneEdit *teksti;
    RowScrollBar *livriti;
    QStatusBar *StatusBar1;
    QLabel *statusPanel0; // the status bar's one panel
    QLineEdit *shkotetek;
    QLabel *perfunibutonib;
    QLabel *perfunib2;
    QLabel *sectorperfunib;

    ImageButton *qeleskedarb, *qelediskunb, *majemenb, *majemensib, *kopjob, *ngjitezavencob,
        *lypb, *lypmasb, *lypparab, *lypzavencob, *ngalartposhtb, *ngagjysaposhtb,
        *ngagjysanaltb, *ngaposhtlartb, *kalozerob, *facebookb, *donacionb;
    QList<ImageButton *> m_toolbarButtons;

    ImageButton *sectorfillimb, *sectormasb, *sectorparab, *sectorfunb;
    QLabel *Label1, *Label2, *Label3;
    QLineEdit *Edit2;
    QPushButton *shkotesektorib;

    QMenu *skedarim, *ndryshom, *gjuham, *Illyrian1, *facebookm, *donacionblejm;
    QAction *qelem, *qelediskunm, *majemenm, *majemensim, *mshelem;
    QAction *kopjom, *ngjitzavencom, *lypm, *lypposhtm, *lypnaltm, *zavencom;
    QAction *findAllm = nullptr; // Edit > Find All
    QAction *stringsm = nullptr; // Tools > Strings
    QAction *shkotem, *shkoteposhtm, *shkotenaltm, *shkotenaltprejfunim, *kalojzerotm, *vetitm;
    QAction *donacionm, *izotim;
    QMenu *PopupMenu1;
    QAction *kopjopm, *ngjitepm;
    QAction *undom = nullptr, *redom = nullptr, *undopm = nullptr, *redopm = nullptr; // Undo, Redo

    QTimer *Timer1; // scrolls down while a selection is dragged below the panes
    QTimer *Timer2; // scrolls up while a selection is dragged above the panes
    QTimer *Timer3; // device skip-zero scan
    QTimer *Timer4; // hand-over to the splash

    // --- Building ---------------------------------------------------------------------
    // What a desktop program owes its user (tform1_desktop.cpp): Close, Help and F10, the
    // accessible names, the window's remembered size and place.
    void buildDesktop();
    void restoreWindowPlaces();
    // The panes' colours from the window's palette: the headers and the offset column in
    // the buttons' colours, the number pane's digits a blue that reads on its base.
    void applyPaneColours();
    void saveWindowPlaces();
    QAction *closem = nullptr, *helpm = nullptr;
    HelpWindow *m_help = nullptr;
    void buildControls();
    void buildMenus();
    void showScanOffset(qint64 offset);
    void connectPanes();
    ImageButton *makeToolbarButton(const QString &name);
    // The steps of the main window's showing after the splash: fill the combo lists,
    // open what the command line names. Runs once.
    void secondShowing();
    void Timer4Timer();

    // --- View -------------------------------------------------------------------------
    // Places the toolbar for the window's width.
    void placeToolbar();
    // The sector row at its designed places, each control moved right as far as the
    // texts before it need.
    void placeSectorRow();
    void dhetshjaChange(int index);

    // Options...: the language picker.
    void vetitmClick();
    // The menu items that have a toolbar twin run its handler.
    void qelemClick() { qeleskedarbClick(); }
    void majemenmClick() { majemenbClick(); }
    void majemensimClick() { majemensibClick(); }
    void kopjomClick() { kopjobClick(); }
    void kopjopmClick() { kopjobClick(); }
    void ngjitzavencomClick() { ngjitezavencobClick(); }
    void ngjitepmClick() { ngjitezavencobClick(); }
    void shkotemClick() { m_goto->gotoOrFocusBox(); }
    void shkoteposhtmClick() { ngagjysaposhtbClick(); }
    void shkotenaltmClick() { ngagjysanaltbClick(); }
    void shkotenaltprejfunimClick() { ngaposhtlartbClick(); }
    void kalojzerotmClick() { kalozerobClick(); }
    void lypmClick() { lypbClick(); }
    void lypposhtmClick() { lypparabClick(); }
    void lypnaltmClick() { lypmasbClick(); }
    void zavencomClick() { lypzavencobClick(); }
    void qelediskunmClick() { qelediskunbClick(); }

    // --- Files ------------------------------------------------------------------------
    void mshelemClick() { close(); }
    // The close of the window (Exit or the close box): asks about unsaved changes.
    void FormClose(QCloseEvent *event);
    // The caption: the program's name and what is open.
    void showDocumentTitle(const QString &shownName);

    // --- Editing (features/editing) -----------------------------------------------------
    void hextekMouseDown(QMouseEvent *event) { m_editing->hextekMouseDown(event); }
    void tekstiMouseDown(QMouseEvent *event) { m_editing->tekstiMouseDown(event); }
    // Both panes: a drag steers the timers that scroll it on; the wheel scrolls a row.
    void paneMouseMove(QMouseEvent *event) { m_editing->paneMouseMove(event); }
    void paneMouseWheel(bool down) { m_editing->paneMouseWheel(down); }
    void hextekMouseUp(QMouseEvent *event) { m_editing->hextekMouseUp(event); }
    void tekstiMouseUp(QMouseEvent *event) { m_editing->tekstiMouseUp(event); }
    void hextekClick() { m_editing->hextekClick(); }
    void tekstiClick() { m_editing->tekstiClick(); }
    void hextekSelectionChange() { m_editing->hextekSelectionChange(); }
    void tekstiSelectionChange() { m_editing->tekstiSelectionChange(); }
    void mirrorToHextek() { m_editing->mirrorToHextek(); }
    void mirrorToTeksti() { m_editing->mirrorToTeksti(); }
    void updateSelectionLength() { m_editing->updateSelectionLength(); }
    void Timer1Timer() { m_editing->Timer1Timer(); }
    void Timer2Timer() { m_editing->Timer2Timer(); }
    void hextekKeyDown(int key, Qt::KeyboardModifiers modifiers) { m_editing->hextekKeyDown(key, modifiers); }
    void hextekKeyPress(QChar character) { m_editing->hextekKeyPress(character); }
    void hextekKeyUp(int key, Qt::KeyboardModifiers modifiers) { m_editing->hextekKeyUp(key, modifiers); }
    void tekstiKeyDown(int key, Qt::KeyboardModifiers modifiers) { m_editing->tekstiKeyDown(key, modifiers); }
    void tekstiKeyPress(QChar character) { m_editing->tekstiKeyPress(character); }
    void tekstiKeyUp(int key, Qt::KeyboardModifiers modifiers) { m_editing->tekstiKeyUp(key, modifiers); }

    // --- Devices ------------------------------------------------------------------------
    void sectorfillimbClick() { m_devices->sectorfillimbClick(); }
    void sectormasbClick() { m_devices->sectormasbClick(); }
    void sectorparabClick() { m_devices->sectorparabClick(); }
    void sectorfunbClick() { m_devices->sectorfunbClick(); }
    void shkotesektoribClick() { m_devices->shkotesektoribClick(); }
    void Edit2Click() { m_devices->Edit2Click(); }
    void Timer3Timer() { m_devices->Timer3Timer(); }
    // The sector controls show while a device is open; the write controls follow its
    // write protection.
    void setSectorControls(bool device);

    // --- About box and the maker's web pages ----------------------------------------------
    // Fills the Facebook menu and connects the web links and the About command.
    void buildWebLinks();
    void izotimClick() { m_aboutCommands->showAbout(); }
    void shqiponjaClick() { m_aboutCommands->openHomePage(); }
    void facebookbClick() { m_aboutCommands->openProgramFacebook(); }
    void donacionbClick() { m_aboutCommands->openDonationPage(); }
    void donacionmClick() { donacionbClick(); }

    // --- The features and what they share ------------------------------------------------
    UserServices &m_services;
    // The message texts in the language in force; the Reporter carries them to the features.
    MessageCatalogue m_texts;
    Reporter m_reporter;
    QStringList m_arguments;
    TForm8 *m_splash = nullptr;
    LanguageSwitch *m_languages = nullptr;
    AboutCommands *m_aboutCommands;
    SearchCommands *m_searchCommands = nullptr;
    GotoCommands *m_goto = nullptr;
    OverviewStrip *m_overview = nullptr; // the whole document beside the scroll bar
    bool m_startupDone = false;
    bool m_startupComplete = false;

    PaneView *m_pane = nullptr; // the page on screen
    EditingCommands *m_editing = nullptr;
    HistoryCommands *m_history = nullptr; // Undo and Redo
    DeviceCommands *m_devices = nullptr;
    FileCommands *m_files = nullptr;

    // The data inspector's panel beside the panes and its View menu.
    QMenu *viewm = nullptr;
    QAction *dataInspectorm = nullptr;
    QAction *checksumsm = nullptr; // Tools > Checksums...
    QAction *selectAllm = nullptr, *selectRangem = nullptr, *fillSelectionm = nullptr, *pasteHexm = nullptr;
    QAction *saveSelectionm = nullptr;
    QAction *restoreBackupm = nullptr; // File > Restore In-Place Backup
    QMenu *copyAsm = nullptr;
    QDockWidget *dataInspectorPanel = nullptr;
    DataInspector *m_inspector = nullptr;
    ChecksumCommands *m_checksums = nullptr;
    SelectionCommands *m_selection = nullptr;
    QString m_viewSettingsFolder;
    void buildInspector();
    void buildTools(); // Tools > Checksums..., after the Tools menu is built
    void buildSelectionCommands();
    void applyViewSettings();

    // The structure panel beside the panes, shown from View > Structures.
    QAction *structuresm = nullptr;
    QDockWidget *structuresPanel = nullptr;
    StructurePanel *m_structures = nullptr;
    // Tools > Scan for Partitions and the window that lists what it found.
    QAction *scanPartitionsm = nullptr;
    PartitionScanWindow *m_partitionScan = nullptr;
    void buildStructures();
    // Edit > Toggle Bookmark, Next Bookmark, Previous Bookmark; the panel beside the panes.
    QAction *bookmarkm = nullptr, *nextBookmarkm = nullptr, *previousBookmarkm = nullptr;
    BookmarkCommands *m_bookmarks = nullptr;
    BookmarksPanel *bookmarksPanel = nullptr;
    void buildBookmarks();
    // Tools > Save Device Image... (features/imaging).
    QMenu *toolsm = nullptr;
    ImagingCommands *m_imaging = nullptr;
    MapCommands *m_maps = nullptr; // an image's rescue map: Load Map, Next and Previous Bad Area
    void buildToolsMenu();

    QMenu *recentm = nullptr; // File > Open Recent
    RecentCommands *m_recent = nullptr;
    void buildRecentMenu();

    // Tools > Compare With...
    CompareCommands *m_compare = nullptr;
    TForm5 *m_driveDialog = nullptr; // whose texts the compare's own drive list takes
    void buildCompare();
public:
    CompareCommands *compareCommands() const { return m_compare; }

};
