#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalBlocker>
#include <memory>

#include "app/image_button.h"
#include "app/page_model.h"
#include "app/pane_edit.h"
#include "app/row_scroll_bar.h"
#include "app/tform1.h"
#include "io/file_document.h"
#include "platform/user_services.h"
#include "platform/working_copy.h"

namespace {

// Anything at path, a dangling symbolic link included.
bool somethingAt(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// The progress of one copy of open or save. A copy that runs longer than the delay shows
// an application-modal window with a bar and Cancel; until then the copy runs without
// one, so that the usual small file shows nothing at all.
class CopyProgressWindow
{
public:
    CopyProgressWindow(QWidget *owner, const QString &caption, const QString &label, int delay)
        : m_owner(owner)
        , m_caption(caption)
        , m_label(label)
        , m_delay(delay)
    {
        m_clock.start();
    }
    ~CopyProgressWindow()
    {
        if (m_dialog)
            m_dialog->hide();
    }
    CopyProgressWindow(const CopyProgressWindow &) = delete;
    CopyProgressWindow &operator=(const CopyProgressWindow &) = delete;

    CopyProgress callback()
    {
        return [this](qint64 done, qint64 total) { return step(done, total); };
    }

private:
    static constexpr int Steps = 1000;

    bool step(qint64 done, qint64 total)
    {
        if (!m_dialog && m_clock.elapsed() >= m_delay) {
            m_dialog = std::make_unique<QProgressDialog>(m_label, QStringLiteral("Cancel"), 0,
                                                         Steps, m_owner);
            m_dialog->setObjectName(QStringLiteral("copyProgress"));
            m_dialog->setWindowTitle(m_caption);
            m_dialog->setWindowModality(Qt::ApplicationModal);
            m_dialog->setAutoReset(false);
            m_dialog->setAutoClose(false);
            m_dialog->setMinimumDuration(0);
            m_dialog->show();
        }
        if (!m_dialog)
            return true;
        const double part = total > 0 ? double(done) / double(total) : 1.0;
        m_dialog->setValue(int(part * Steps));
        // The window is modal, so only its Cancel and the painting get through.
        QCoreApplication::processEvents();
        return !m_dialog->wasCanceled();
    }

    QWidget *m_owner;
    QString m_caption;
    QString m_label;
    int m_delay;
    QElapsedTimer m_clock;
    std::unique_ptr<QProgressDialog> m_dialog;
};

} // namespace

bool TForm1::openFileDocument(const QString &path, const QString &shownPath)
{
    const QString copyPath = FileDocument::workingCopyPathOf(path);

    // The document open now stays open until the new working copy is complete. When the
    // same file is opened again, the new copy is built beside the held one and takes its
    // place only once it is complete.
    FileDocument::Opened made;
    // Something already bearing the working copy's name is most likely the leftover of a
    // run that did not end normally, but it may be a file of the user's: it is replaced
    // only when the user says so.
    const bool reopening = doc.document && copyPath == doc.document->path();
    if (!reopening && WorkingCopy::existingAt(copyPath) == WorkingCopy::Existing::Other) {
        const UserServices::Answer answer = m_services.message(
            FileDocument::fileNameOf(copyPath) + replaceExistingText, m_messageCaption,
            UserServices::Icon::Warning, UserServices::Buttons::YesNo);
        if (answer != UserServices::Answer::Yes)
            return false;
    }
    {
        CopyProgressWindow progress(this, m_messageCaption,
                                    QStringLiteral("Opening ") + FileDocument::fileNameOf(path)
                                        + QStringLiteral("..."),
                                    copyProgressDelay);
        made = FileDocument::open(path, progress.callback(), doc.document.get());
    }
    if (!made.document) {
        if (made.cancelled)
            return false;
        IoStatus why = made.status;
        if (!made.sourceFailed && !made.lockedElsewhere)
            why = IoStatus::failure(why.error(), QStringLiteral("The working copy ") + copyPath
                                                     + QStringLiteral(" cannot be made: ")
                                                     + why.reason());
        reportIoFailure(IoAction::Open, path, why);
        return false;
    }

    // The previous document goes (a working copy that the new copy has just replaced is
    // only closed, since its path now names the new one).
    if (doc.document)
        doc.document->close();
    doc.document = std::move(made.document);
    doc.kind = Marker::File;
    m_pageReadError.clear();
    setWindowTitle(m_captionBase + QStringLiteral(" - ") + shownPath);

    {
        const QSignalBlocker blockBar(livriti);
        livriti->setRowMaximum(0);
        const QSignalBlocker b1(hextek), b2(teksti), b3(anashtek);
        hextek->setPaneText(QString());
        teksti->setPaneText(QString());
        anashtek->setPaneText(QString());
    }
    view.pageFirstRow = 0;
    view.caretOffset = 0;
    view.selectionLength = 0;
    view.restoreLength = 0;
    layoutRoutine();
    livriti->setRowMaximum(PageModel::openScrollMaximum(doc.size(), view.bytesPerRow, view.rowsPerPage));
    loadPage(0);
    renderFilePage();
    hextek->setCaret(0);
    teksti->setCaret(0);
    refreshStatusBar();

    for (QWidget *w : std::initializer_list<QWidget *>{sectorfillimb, sectormasb, sectorparab,
                                                      sectorfunb, shkotesektorib, Edit2, Label1,
                                                      Label2, Label3})
        w->hide();
    for (QWidget *w : std::initializer_list<QWidget *>{ngalartposhtb, ngagjysaposhtb, ngagjysanaltb,
                                                      ngaposhtlartb, shkotetek, lypzavencob,
                                                      majemenb, ngjitezavencob})
        w->setEnabled(true);
    zavencom->setEnabled(true);
    return true;
}

void TForm1::qeleskedarbClick()
{
    if (!askToSaveChanges())
        return;
    const QString path = m_services.openFileName(QString());
    if (path.isEmpty())
        return;
    openFileDocument(path, path);
}

bool TForm1::askToSaveChanges()
{
    if (!doc.isModified() || (!doc.isFile() && !doc.isDevice()))
        return true;
    const QString name = doc.document ? doc.document->displayName() : QString();
    const UserServices::Answer answer = m_services.message(
        saveChangesText + name + QStringLiteral(" ?"), m_messageCaption,
        UserServices::Icon::Information, UserServices::Buttons::YesNoCancel);
    if (answer == UserServices::Answer::Cancel)
        return false;
    if (answer == UserServices::Answer::Yes) {
        // A save that failed has told the user why; the document stays as it is.
        if (!saveDocument())
            return false;
    }
    doc.modified = Marker::Unchanged;
    return true;
}

void TForm1::majemenbClick()
{
    if (doc.isFile() || doc.isDevice())
        saveDocument();
}

bool TForm1::saveDocument()
{
    if (!doc.document)
        return false;
    SaveResult saved;
    {
        CopyProgressWindow progress(this, m_messageCaption,
                                    QStringLiteral("Saving ") + doc.document->displayName()
                                        + QStringLiteral("..."),
                                    copyProgressDelay);
        saved = doc.document->save(progress.callback());
    }
    if (!saved.ok()) {
        if (!saved.cancelled)
            reportIoFailure(IoAction::Save, doc.document->sourcePath(), saved.status);
        return false;
    }
    doc.modified = Marker::Unchanged;
    return true;
}

void TForm1::majemensibClick()
{
    // A device's Save As (the sector to a file, with its own proposed name) comes with the
    // device documents.
    if (!doc.isFile() || !doc.document)
        return;
    QString target;
    for (;;) {
        target = m_services.saveFileName(QStringLiteral("All Files (*.*)|*.*"), QString());
        if (target.isEmpty())
            return;
        if (!somethingAt(target))
            break;
        const UserServices::Answer answer = m_services.message(
            FileDocument::fileNameOf(target) + replaceExistingText, m_messageCaption,
            UserServices::Icon::Warning, UserServices::Buttons::YesNo);
        if (answer == UserServices::Answer::Yes)
            break;
    }
    SaveResult saved;
    {
        CopyProgressWindow progress(this, m_messageCaption,
                                    QStringLiteral("Saving a copy to ") + FileDocument::fileNameOf(target)
                                        + QStringLiteral("..."),
                                    copyProgressDelay);
        saved = doc.document->saveCopyAs(target, progress.callback());
    }
    if (!saved.ok() && !saved.cancelled)
        reportIoFailure(IoAction::SaveCopy, target, saved.status);
}

void TForm1::mshelemClick() { close(); }

void TForm1::FormClose(QCloseEvent *event)
{
    // Cancel, or a save that failed, keeps the window and the document open.
    if (!askToSaveChanges()) {
        event->ignore();
        return;
    }
    if (doc.document) {
        doc.document->close();
        doc.document.reset();
    }
    event->accept();
}

void TForm1::commandLineOpen()
{
    if (m_arguments.size() != 2)
        return;
    // Every argument is a file path for now; a block-device path will open as a device
    // once device documents exist.
    openFileDocument(m_arguments[1], m_arguments[1]);
}
