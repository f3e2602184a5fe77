#pragma once

#include <QByteArray>
#include <QMainWindow>
#include <QStringList>
#include <QTimer>

#include "app/editor_state.h"
#include "app/view_options.h"

class ImageButton;
class PaneEdit;
class RowScrollBar;
class UserServices;
class TForm6;
class TForm8;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;

// The main window: the offset column, the number pane and the text pane of one page, the
// toolbar, the menus and the status bar. It owns the one editor state.
class TForm1 : public QMainWindow
{
    Q_OBJECT
public:
    // arguments: the program's command line, the program itself first.
    TForm1(UserServices &services, const QStringList &arguments, QWidget *parent = nullptr);
    ~TForm1() override;

    void setAuxiliaryWindows(TForm6 *progress, TForm8 *splash);

    // --- Editor state -----------------------------------------------------------------
    DocumentState doc;
    ViewState view;
    PageBuffer page;
    bool auxWindowOpen = false;
    bool splashDone = false;
    QString captionBase;
    QString messageCaption;

    // The message texts that other windows and the language routines replace.
    QString saveChangesText = QStringLiteral("Save changes to ");
    QString replaceExistingText = QStringLiteral(" already exists.\rDo you want to replace it?");
    QString searchingText = QStringLiteral("Searching...   ");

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
    QList<ImageButton *> toolbarButtons;

    ImageButton *sectorfillimb, *sectormasb, *sectorparab, *sectorfunb;
    QLabel *Label1, *Label2, *Label3;
    QLineEdit *Edit2;
    QPushButton *shkotesektorib;

    QMenu *skedarim, *ndryshom, *gjuham, *Illyrian1, *facebookm, *donacionblejm;
    QAction *qelem, *qelediskunm, *majemenm, *majemensim, *mshelem;
    QAction *kopjom, *ngjitzavencom, *lypm, *lypposhtm, *lypnaltm, *zavencom;
    QAction *shkotem, *shkoteposhtm, *shkotenaltm, *shkotenaltprejfunim, *kalojzerotm, *vetitm;
    QAction *donacionm, *izotim;
    QMenu *PopupMenu1;
    QAction *kopjopm, *ngjitepm;

    QTimer *Timer1; // scrolls down while a selection is dragged below the panes
    QTimer *Timer2; // scrolls up while a selection is dragged above the panes
    QTimer *Timer3; // device skip-zero scan
    QTimer *Timer4; // hand-over to the splash

    // --- View: layout, rendering, scrolling, status bar (app/tform1.cpp) ---------------
    Base base() const;              // from the text of ndryshimic
    OffsetRadix offsetRadix() const; // from the text of dhetshja
    int cellWidth() const;
    qint64 position() const;        // the first visible row
    void setPosition(qint64 row);   // runs livritiChange when the row changes
    qint64 scrollMaximum() const;
    // The outer window size the layout rules count in.
    int layoutWidth() const;
    int layoutHeight() const;

    void layoutRoutine();
    void loadPage(qint64 offset);
    // Reads length bytes of the document at offset into the page buffer.
    void readPage(qint64 offset, qint64 length);
    void renderFilePage();
    void renderDevicePage(qint64 start);
    qint64 fileScrollMaximum() const;
    qint64 deviceScrollMaximum() const;
    void refreshStatusBar();
    QString statusPanelText() const;

    void ndryshimicChange();
    void dhetshjaChange();
    void livritiChange(qint64 newPosition);
    void scrollStepDown();
    void scrollStepUp();
    void restoreCaret();
    void restoreSelection();

    // Start-up.
    void Timer4Timer();
    // Start-up has run to its end, the command-line open included.
    bool startupComplete() const { return m_startupComplete; }
    void fillComboLists();

    // --- Files: open, save, close, command line (io/tform1_files.cpp) ------------------
    void qeleskedarbClick();
    void qelemClick() { qeleskedarbClick(); }
    void majemenbClick();
    void majemenmClick() { majemenbClick(); }
    void majemensibClick();
    void majemensimClick() { majemensibClick(); }
    void mshelemClick();
    // The close of the window (Exit or the close box): asks about unsaved changes.
    void FormClose(QCloseEvent *event);
    // Opens path as the file document, without prompt or dialog; the caption shows
    // shownPath. False when it could not be opened (the user was told why).
    bool openFileDocument(const QString &path, const QString &shownPath, bool fromStartup);
    // The save question for a modified document; false when the user cancelled.
    bool askToSaveChanges();
    // Save of the document; false when it failed or was cancelled (the user was told why).
    bool saveDocument();
    void commandLineOpen();
    // Milliseconds a copy of open or save runs before its progress window with Cancel shows.
    int copyProgressDelay = 500;

    // --- Editing: caret, selection, keys, copy and paste (edit/tform1_editing.cpp) -----
    void hextekMouseDown(QMouseEvent *event);
    void tekstiMouseDown(QMouseEvent *event);
    void hextekMouseMove(QMouseEvent *event);
    void tekstiMouseMove(QMouseEvent *event);
    void hextekMouseUp(QMouseEvent *event);
    void tekstiMouseUp(QMouseEvent *event);
    void hextekClick();
    void tekstiClick();
    void hextekSelectionChange();
    void tekstiSelectionChange();
    void mirrorToHextek();
    void mirrorToTeksti();
    void updateSelectionLength();
    void hextekMouseWheel(bool down);
    void tekstiMouseWheel(bool down);
    void Timer1Timer();
    void Timer2Timer();
    void hextekKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void hextekKeyPress(QChar character);
    void hextekKeyUp(int key, Qt::KeyboardModifiers modifiers);
    void tekstiKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void tekstiKeyPress(QChar character);
    void tekstiKeyUp(int key, Qt::KeyboardModifiers modifiers);
    void kopjobClick();
    void kopjomClick() { kopjobClick(); }
    void kopjopmClick() { kopjobClick(); }
    void ngjitezavencobClick();
    void ngjitzavencomClick() { ngjitezavencobClick(); }
    void ngjitepmClick() { ngjitezavencobClick(); }
    QByteArray copyBuffer; // the program's own copy buffer

    // --- Goto and skip-zero (io/tform1_goto.cpp) ----------------------------------------
    void ngalartposhtbClick();
    void shkotemClick() { ngalartposhtbClick(); }
    void ngagjysaposhtbClick();
    void shkoteposhtmClick() { ngagjysaposhtbClick(); }
    void ngagjysanaltbClick();
    void shkotenaltmClick() { ngagjysanaltbClick(); }
    void ngaposhtlartbClick();
    void shkotenaltprejfunimClick() { ngaposhtlartbClick(); }
    void kalozerobClick();
    void kalojzerotmClick() { kalozerobClick(); }
    void Timer3Timer();
    // The goto box: its key filter, last key and click; true when the event was handled.
    bool shkotetekEvent(QEvent *event);
    // Gives the goto box its lower-case text.
    void setUpGotoBox();

    UserServices &services() { return m_services; }
    // An error box with the program's caption.
    void showError(const QString &text);
    // The sentences of every failed open, read, write and save: "Cannot <action> <path>:"
    // and the system's reason on the next line.
    enum class IoAction { Open, Read, Write, Save, SaveCopy };
    static QString ioFailureText(IoAction action, const QString &path, const IoStatus &status);
    void reportIoFailure(IoAction action, const QString &path, const IoStatus &status);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void buildMenus();
    void connectPanes();
    ImageButton *makeToolbarButton(const QString &name, int x, int y);
    // The steps of the main window's showing after the splash: fill the combo lists,
    // open what the command line names. Runs once.
    void secondShowing();

    UserServices &m_services;
    QStringList m_arguments;
    TForm6 *m_progress = nullptr;
    TForm8 *m_splash = nullptr;
    bool m_startupDone = false;
    bool m_startupComplete = false;
    bool m_closing = false;
    QString m_pageReadError; // the last page read failure shown, so it is told once

    // Editing state (edit/tform1_editing.cpp).
    bool editAllowed = false;
    bool modifierHeld = false;

    // Goto and skip-zero state (io/tform1_goto.cpp).
    int shkotetekLastKey = 0;
};
