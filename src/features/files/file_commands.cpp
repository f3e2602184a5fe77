// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/files/file_commands.h"

#include <QCoreApplication>
#include <algorithm>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <cerrno>
#include <climits>
#include <memory>
#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>
#include <sys/statvfs.h>

#include "core/program/system_folders.h"
#include "core/document/device_document.h"
#include "core/document/file_document.h"
#include "core/inplace/inplace_backup.h"
#include "core/inplace/inplace_document.h"
#include "platform/background_copy.h"
#include "platform/file_state.h"
#include "platform/native_path.h"
#include "platform/user_services.h"
#include "platform/working_copy.h"
#include "core/session/editor_session.h"
#include "core/session/page_view.h"
#include "core/session/reporter.h"

namespace {

// The file that path names, every symbolic link followed; path itself when it names
// nothing (the open then says why).
QString resolvedPath(const QString &path)
{
    const QString resolved = canonicalPath(path);
    return resolved.isEmpty() ? path : resolved;
}

// Whether the user may make files in the folder of path (by the rights the program runs
// with).
bool folderWritable(const QString &path)
{
    return ::faccessat(AT_FDCWD, nativePath(absoluteFolderOf(path)).constData(), W_OK, AT_EACCESS) == 0;
}

// Anything at path, a dangling symbolic link included.
bool somethingAt(const QString &path)
{
    struct stat st {};
    return ::lstat(nativePath(path).constData(), &st) == 0;
}

// Bytes free for the user in the folder that path lies in; -1 when it cannot be told.
qint64 roomBeside(const QString &path)
{
    struct statvfs fs {};
    if (::statvfs(nativePath(absoluteFolderOf(path)).constData(), &fs) != 0)
        return -1;
    return qint64(fs.f_bavail) * qint64(fs.f_frsize);
}

// A size in whole mebibytes, rounded up, as the question about the working copy names it.
QString mebibytes(qint64 bytes)
{
    return QString::number((std::max<qint64>(bytes, 0) + (1 << 20) - 1) >> 20) + QStringLiteral(" MiB");
}

// Where the journal of a file edited in place lies: beside it, or in the cache folder.
QString inPlaceJournalPath(const QString &resolved, bool besideFile)
{
    if (besideFile)
        return InPlaceDocument::journalPathOf(resolved);
    const QString cached = WorkingCopy::cachePathFor(resolved);
    return cached.isEmpty() ? QString() : InPlaceDocument::journalPathOf(cached);
}

// The progress of one copy of open or save. A copy that runs longer than the delay shows
// an application-modal window with a bar and Cancel; until then the copy runs without
// one, so that the usual small file shows nothing at all.
class CopyProgressWindow
{
public:
    // stop: while it reads true, the copy is cancelled as by the window's Cancel.
    CopyProgressWindow(QWidget *owner, const QString &caption, const QString &label, const QString &cancel,
                       int delay, const bool *stop)
        : m_owner(owner)
        , m_caption(caption)
        , m_label(shownText(label))
        , m_cancel(cancel)
        , m_delay(delay)
        , m_stop(stop)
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
        if (*m_stop)
            return false;
        if (!m_dialog && m_clock.elapsed() >= m_delay) {
            m_dialog = std::make_unique<QProgressDialog>(m_label, m_cancel, 0,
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
        return !m_dialog->wasCanceled() && !*m_stop;
    }

    QWidget *m_owner;
    QString m_caption;
    QString m_label;
    QString m_cancel;
    int m_delay;
    const bool *m_stop;
    QElapsedTimer m_clock;
    std::unique_ptr<QProgressDialog> m_dialog;
};

} // namespace

FileCommands::FileCommands(EditorSession &session, PageView &view, const Reporter &reporter, DeviceHooks devices,
                           QWidget *window, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_pane(&view)
    , m_reporter(reporter)
    , m_devices(std::move(devices))
    , m_window(window)
{
    m_session.setCompletionWait([this] { return awaitWorkingCopy(); });
    connect(&m_session, &EditorSession::documentLost, this, &FileCommands::workingCopyLost);
}

void FileCommands::workingCopyLost(const IoStatus &why)
{
    if (m_ending)
        return;
    // The bytes are still held through the open working copy: Save As can keep them.
    const QString question = m_reporter.text("Form1.workingCopyLostText")
                                 .arg(m_reporter.reason(why), m_session.document()->displayName());
    if (m_reporter.services().choose(question, m_reporter.caption(), UserServices::Icon::Warning,
                                     {m_reporter.text("Form1.saveCopyButtonText"), m_reporter.text("Form1.cancelText")},
                                     0, 1)
        == 0)
        majemensibClick();
}

bool FileCommands::openFileDocument(const QString &path, const QString &shownPath, bool offerInPlace)
{
    closeUnfinishedCopy();
    const auto *current = dynamic_cast<const FileDocument *>(m_session.document());
    auto refuse = [&](IoStatus::Cause why, const QString &detail = {}) {
        m_reporter.failure(Reporter::Action::Open, path, IoStatus::failure(why, detail));
        return false;
    };
    // Taken as a document, the working copy would be replaced by a copy of itself.
    if (current && current->isWorkingCopy(path))
        return refuse(IoStatus::Cause::IsWorkingCopy);
    // A symbolic link is followed to its file: Save writes there, and the working copy and
    // its lock belong to that file, whatever name it was opened by. Another name (a hard
    // link) of the open document's file opens that file again.
    QString resolved = resolvedPath(path);
    if (current && namesFile(resolved, current->sourceState()))
        resolved = current->sourcePath();
    const QString copyName = FileDocument::fileNameOf(resolved) + QStringLiteral(".temp");
    // In a folder of the system's (/etc, /usr), as root, nothing is put beside the file
    // either: its copy goes to the cache folder as for a folder that cannot be written.
    const bool systemFolder = SystemFolders::contains(absoluteFolderOf(resolved));
    const bool besideFile = folderWritable(resolved) && !systemFolder;
    QString copyPath = FileDocument::workingCopyPathOf(resolved);
    if (!besideFile) {
        // A file the user cannot read is refused for that, before a place for its copy is
        // looked for.
        const IoStatus readable = WorkingCopy::checkSource(resolved);
        if (!readable.ok()) {
            m_reporter.failure(Reporter::Action::Open, path, readable);
            return false;
        }
        // Nothing is written beside a file in a folder the user cannot write; its working
        // copy lives in the user's own cache folder.
        copyPath = WorkingCopy::cachePathFor(resolved);
        if (copyPath.isEmpty())
            return refuse(IoStatus::Cause::NoCacheCopy);
    } else if (nativePath(copyName).size() > NAME_MAX) {
        return refuse(IoStatus::Cause::CopyNameTooLong, copyName);
    }

    // A large file may be edited in place instead, with no working copy at all.
    if (!(m_session.isOpen() && copyPath == m_session.document()->path())) {
        switch (chooseWay(resolved, copyPath, besideFile, offerInPlace)) {
        case Way::Cancel:
            return false;
        case Way::InPlace:
            return openInPlace(path, shownPath, resolved, besideFile, true);
        case Way::InPlaceDroppingChanges:
            return openInPlace(path, shownPath, resolved, besideFile, false);
        case Way::WorkingCopy:
            break;
        }
    }

    // The document open now stays open until the new working copy is complete. When the
    // same file is opened again, the new copy is built beside the held one and takes its
    // place only once it is complete.
    bool recover = false;
    const auto opensAgain = [&] { return m_session.isOpen() && copyPath == m_session.document()->path(); };
    bool reopening = opensAgain();
    WorkingCopy::Existing existing;
    if (!reopening)
        existing = WorkingCopy::existingAt(resolved, copyPath);
    const bool changesLeft = existing.kind == WorkingCopy::Existing::Kind::Leftover && !existing.sameAsFile;
    if (existing.kind == WorkingCopy::Existing::Kind::Planted || (!existing.plantedPath.isEmpty() && !changesLeft)) {
        // Another user's file at the working copy's name (or its log's) is never taken up
        // nor written into, nor removed: the copy goes where no one else can make a file.
        const QString plantedName = FileDocument::fileNameOf(existing.plantedPath);
        const QString question = m_reporter.text("Form1.plantedFileText")
                                     .arg(plantedName, m_reporter.reason(existing.plantedWhy),
                                          FileDocument::fileNameOf(resolved));
        if (m_reporter.services().choose(question, m_reporter.caption(), UserServices::Icon::Warning,
                                         {m_reporter.text("Form1.openAnywayText"), m_reporter.text("Form1.cancelText")},
                                         0, 1)
            != 0)
            return false;
        copyPath = WorkingCopy::cachePathFor(resolved);
        if (copyPath.isEmpty())
            return refuse(IoStatus::Cause::NoCacheCopy);
        reopening = opensAgain();
        existing = reopening ? WorkingCopy::Existing() : WorkingCopy::existingAt(resolved, copyPath);
        if (existing.kind == WorkingCopy::Existing::Kind::Planted) {
            m_reporter.failure(Reporter::Action::Open, path,
                               IoStatus::failure(IoStatus::Cause::CopyNotMade, copyPath, existing.plantedWhy));
            return false;
        }
    }
    if (!reopening) {
        if (existing.kind == WorkingCopy::Existing::Kind::Leftover && !existing.sameAsFile) {
            // The working copy of a run that did not end normally: its changes were never
            // saved. Nothing is replaced unless the user says so twice.
            QString question = m_reporter.text("Form1.leftoverChangesText").arg(
                copyName, existing.lastChanged.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
            const QString fileName = FileDocument::fileNameOf(resolved);
            if (existing.fileSince == DiskChange::Changed)
                question += QStringLiteral("\r") + m_reporter.text("Form1.changedSinceText").arg(fileName);
            else if (existing.fileSince == DiskChange::Unknown)
                question += QStringLiteral("\r") + m_reporter.text("Form1.unknownSinceText").arg(fileName);
            if (!existing.plantedPath.isEmpty())
                question += QStringLiteral("\r") + m_reporter.text("Form1.plantedLogText")
                                                       .arg(FileDocument::fileNameOf(existing.plantedPath),
                                                            m_reporter.reason(existing.plantedWhy));
            const int choice = m_reporter.services().choose(
                question, m_reporter.caption(), UserServices::Icon::Question,
                {m_reporter.text("Form1.recoverText"), m_reporter.text("Form1.discardText"), m_reporter.text("Form1.cancelText")},
                0, 2);
            if (choice == 2)
                return false;
            recover = choice == 0;
            if (choice == 1
                && m_reporter.services().choose(m_reporter.text("Form1.discardQuestionText").arg(copyName),
                                     m_reporter.caption(), UserServices::Icon::Warning,
                                     {m_reporter.text("Form1.discardText"), m_reporter.text("Form1.cancelText")}, 1, 1)
                    != 0)
                return false;
        } else if (existing.kind == WorkingCopy::Existing::Kind::Other) {
            // Something that is no working copy bears its name (a link, say): it is
            // replaced only when the user says so.
            const UserServices::Answer answer = m_reporter.services().message(
                copyName + m_reporter.text("Form1.replaceExistingText"), m_reporter.caption(), UserServices::Icon::Warning,
                UserServices::Buttons::YesNo, UserServices::Answer::No);
            if (answer != UserServices::Answer::Yes)
                return false;
        }
    }
    FileDocument::Opened made;
    if (recover) {
        made = FileDocument::recover(resolved, copyPath);
    } else if (!reopening && !m_session.isModified()) {
        // Edits the user chose not to keep stay open until the new copy is whole, so that a
        // copy that fails part-way leaves them exactly as they were.
        made = startWorkingCopy(resolved, copyPath);
    } else {
        CopyProgressWindow progress(m_window, m_reporter.caption(),
                                    m_reporter.text("Form1.openingText").arg(FileDocument::fileNameOf(path)), m_reporter.text("Form1.cancelText"),
                                    m_copyProgressDelay, &m_ending);
        made = FileDocument::open(resolved, copyPath, progress.callback(), m_session.document());
    }
    if (!made) {
        if (!made.cancelled())
            m_reporter.failure(Reporter::Action::Open, path, made.status);
        return false;
    }
    const bool copying = made.object->copyPending();

    // The previous document goes (a working copy that the new copy has just replaced is
    // only closed, since its path now names the new one); a scan of a device stops.
    m_devices.stopScans();
    m_session.adopt(std::move(made.object));
    if (recover)
        m_session.markModified(); // Save writes the recovered changes
    else if (m_session.isModified())
        m_session.markUnchanged(); // changes the user gave up went with the document before
    m_titleName = shownText(shownPath);
    m_titleNote = !besideFile;
    m_titleSystemNote = systemFolder;
    m_lastFolder = QFileInfo(resolved).absolutePath();
    retitle();

    if (!copying)
        return true;
    // The copy is taken when it ends (at once, should it have ended meanwhile).
    m_copyingPath = path;
    completeWorkingCopy();
    return m_session.isOpen();
}

FileCommands::Way FileCommands::chooseWay(const QString &resolved, const QString &copyPath, bool besideFile,
                                          bool offerInPlace)
{
    const QString journalPath = inPlaceJournalPath(resolved, besideFile);
    if (!journalPath.isEmpty() && InPlaceDocument::journalHoldsChanges(journalPath)) {
        // The journal of an in-place edit that did not end normally: as a leftover working
        // copy, nothing of it is dropped unless the user says so twice.
        const QString journalName = FileDocument::fileNameOf(journalPath);
        const int choice = m_reporter.services().choose(
            m_reporter.text("Form1.leftoverChangesText")
                .arg(journalName, QFileInfo(journalPath).lastModified().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))),
            m_reporter.caption(), UserServices::Icon::Question,
            {m_reporter.text("Form1.recoverText"), m_reporter.text("Form1.discardText"), m_reporter.text("Form1.cancelText")},
            0, 2);
        if (choice == 0)
            return Way::InPlace;
        if (choice == 1
            && m_reporter.services().choose(m_reporter.text("Form1.discardQuestionText").arg(journalName),
                                            m_reporter.caption(), UserServices::Icon::Warning,
                                            {m_reporter.text("Form1.discardText"), m_reporter.text("Form1.cancelText")}, 1, 1)
                == 0)
            return Way::InPlaceDroppingChanges;
        return Way::Cancel;
    }
    struct stat st {};
    if (!offerInPlace || ::stat(nativePath(resolved).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return Way::WorkingCopy; // the working copy's open says what is wrong
    const qint64 size = qint64(st.st_size);
    const qint64 room = roomBeside(copyPath);
    if (!InPlaceDocument::offeredInPlace(size, room))
        return Way::WorkingCopy;
    const int choice = m_reporter.services().choose(
        m_reporter.text("Form1.inPlaceQuestionText")
            .arg(FileDocument::fileNameOf(resolved), mebibytes(size), mebibytes(room)),
        m_reporter.caption(), UserServices::Icon::Question,
        {m_reporter.text("Form1.inPlaceText"), m_reporter.text("Form1.workingCopyText"), m_reporter.text("Form1.cancelText")},
        0, 2);
    return choice == 0 ? Way::InPlace : choice == 1 ? Way::WorkingCopy : Way::Cancel;
}

bool FileCommands::openInPlace(const QString &path, const QString &shownPath, const QString &resolved, bool besideFile,
                               bool keepChanges)
{
    const QString journalPath = inPlaceJournalPath(resolved, besideFile);
    if (journalPath.isEmpty()) {
        m_reporter.failure(Reporter::Action::Open, path, IoStatus::failure(IoStatus::Cause::NoCacheCopy));
        return false;
    }
    // The same file open in place holds its lock: it goes first (its changes were given up
    // by the question before this open).
    if (const auto *held = m_session.documentAs<InPlaceDocument>(); held && held->sourcePath() == resolved)
        closeShownDocument();
    InPlaceDocument::Opened made = InPlaceDocument::open(
        resolved, journalPath, keepChanges ? InPlaceDocument::Unsaved::Keep : InPlaceDocument::Unsaved::Discard);
    if (!made) {
        m_reporter.failure(Reporter::Action::Open, path, made.status);
        return false;
    }
    const InPlaceDocument::SaveFound found = made.object->saveFound();
    const QString why = m_reporter.reason(made.object->undoneBecause());
    const bool recovered = made.object->changesRecovered() > 0;
    const QString name = made.object->displayName();
    m_devices.stopScans();
    m_session.adopt(std::move(made.object));
    if (recovered)
        m_session.markModified(); // Save writes the recovered changes
    else if (m_session.isModified())
        m_session.markUnchanged();
    m_titleName = shownText(shownPath);
    m_titleNote = !besideFile;
    retitle();
    // A Save that a crash cut short is never left half-done; the user learns which way it went.
    if (found == InPlaceDocument::SaveFound::Finished)
        m_reporter.services().message(m_reporter.text("Form1.saveFinishedText").arg(name), m_reporter.caption(),
                                      UserServices::Icon::Information, UserServices::Buttons::Ok, UserServices::Answer::Ok);
    else if (found == InPlaceDocument::SaveFound::Undone)
        m_reporter.services().message(m_reporter.text("Form1.saveUndoneText").arg(name, why), m_reporter.caption(),
                                      UserServices::Icon::Warning, UserServices::Buttons::Ok, UserServices::Answer::Ok);
    return true;
}

void FileCommands::retitle()
{
    if (!m_session.documentAs<FileDocument>() && !m_session.documentAs<InPlaceDocument>())
        return; // a device's title is the devices feature's, and nothing open has none
    const char *note = m_titleSystemNote ? "Form1.systemFolderText" : "Form1.readOnlyFolderText";
    emit titleChanged(m_titleName + (m_titleNote ? m_reporter.text(note) : QString()));
}

void FileCommands::qeleskedarbClick()
{
    if (!askToSaveChangesBeforeReplacing())
        return;
    const QString path = m_reporter.services().openFileName(dialogFolder());
    if (path.isEmpty())
        return;
    openFileDocument(path, path, true);
}

QString FileCommands::dialogFolder() const
{
    if (const auto *file = m_session.documentAs<FileDocument>())
        return QFileInfo(file->sourcePath()).absolutePath();
    return m_lastFolder;
}

void FileCommands::closeDocument()
{
    if (!m_session.isOpen() || !askToSaveChanges())
        return;
    closeShownDocument();
}

bool FileCommands::openChosenFile(const QString &path)
{
    return askToSaveChangesBeforeReplacing() && openFileDocument(path, path, true);
}

bool FileCommands::askToSaveChanges()
{
    return askToSaveChanges(m_reporter.text("Form1.saveChangesText"));
}

bool FileCommands::askToSaveChanges(const QString &saveChangesText)
{
    return askAboutChanges(saveChangesText, true);
}

bool FileCommands::askToSaveChangesBeforeReplacing()
{
    return askAboutChanges(m_reporter.text("Form1.saveChangesText"), false);
}

bool FileCommands::askAboutChanges(const QString &saveChangesText, bool giveUpOnNo)
{
    if (!m_session.isModified() || !m_session.isOpen())
        return true;
    const QString name = m_session.isOpen() ? m_session.document()->displayName() : QString();
    // Saving a file keeps its previous version as the backup; a sector written to a
    // device cannot be taken back, so there Enter changes nothing.
    const UserServices::Answer answer = m_reporter.services().message(
        saveChangesText + name + QStringLiteral(" ?"), m_reporter.caption(),
        UserServices::Icon::Information, UserServices::Buttons::YesNoCancel,
        m_session.document()->saveIsFinal() ? UserServices::Answer::Cancel : UserServices::Answer::Yes);
    if (answer == UserServices::Answer::Cancel)
        return false;
    if (answer == UserServices::Answer::Yes) {
        // A save that failed has told the user why; the document stays as it is.
        if (!saveDocument())
            return false;
        return true;
    }
    if (giveUpOnNo)
        m_session.markUnchanged();
    return true;
}

void FileCommands::majemenbClick()
{
    if (m_session.isOpen())
        saveDocument();
}

bool FileCommands::saveDocument()
{
    if (!m_session.awaitComplete() || !m_session.isOpen()
        || (m_session.document()->saveIsFinal() && !m_devices.confirmWrite()))
        return false;
    // A working copy that another program removed is told of before anything is asked.
    if (const IoStatus there = m_session.document()->stillInPlace(); !there.ok()) {
        workingCopyLost(there);
        return false;
    }
    const auto *file = dynamic_cast<const FileDocument *>(m_session.document());
    const auto *inPlace = dynamic_cast<const InPlaceDocument *>(m_session.document());
    // Another program's version is never replaced without a word (a file removed
    // meanwhile is simply written again), nor one that may be another's: the working copy
    // of an earlier run that kept no state of the file.
    const DiskChange change = file      ? changeOnDisk(file->sourcePath(), file->sourceState())
                              : inPlace ? changeOnDisk(inPlace->sourcePath(), inPlace->sourceState())
                                        : DiskChange::Unchanged;
    if (change == DiskChange::Changed || change == DiskChange::Unknown) {
        const QString name = m_session.document()->displayName();
        // In place, the file is written into, not replaced: its bytes under the changes are kept.
        const char *question = inPlace                        ? "Form1.changedOnDiskInPlaceText"
                               : change == DiskChange::Changed ? "Form1.changedOnDiskText"
                                                               : "Form1.mayHaveChangedText";
        if (m_reporter.services().choose(m_reporter.text(question).arg(name),
                              m_reporter.caption(), UserServices::Icon::Warning,
                              {m_reporter.text("Form1.yesText"), m_reporter.text("Form1.noText")}, 1, 1)
            != 0)
            return false;
    }
    SaveResult saved;
    {
        CopyProgressWindow progress(m_window, m_reporter.caption(),
                                    m_reporter.text("Form1.savingText").arg(m_session.document()->displayName()), m_reporter.text("Form1.cancelText"),
                                    m_copyProgressDelay, &m_ending);
        saved = m_session.save(progress.callback());
    }
    if (!saved.ok() && !saved.cancelled()) {
        const QString why = Reporter::failureText(m_reporter.texts(), Reporter::Action::Save,
                                                  m_session.document()->sourcePath(), saved.status);
        if (file && !file->workingCopyBesideFile()) {
            // The folder cannot be written: the changes can only be kept elsewhere.
            if (m_reporter.services().message(why + m_reporter.text("Form1.saveElsewhereText"),
                                   m_reporter.caption(), UserServices::Icon::Warning,
                                   UserServices::Buttons::YesNo, UserServices::Answer::Yes)
                == UserServices::Answer::Yes)
                majemensibClick();
        } else {
            m_reporter.error(why);
        }
    }
    return saved.ok();
}

void FileCommands::majemensibClick()
{
    if (!m_session.awaitComplete() || !m_session.isOpen())
        return;
    // A device's sector is proposed under its own number, whatever has been typed into the
    // sector box since it was read.
    const DeviceDocument *device = m_session.documentAs<DeviceDocument>();
    if (device && device->size() == 0)
        return; // the sector could not be read: there is nothing to write
    const QString proposed = device ? QString::number(device->currentSector()) + QStringLiteral(".dmp") : QString();
    QString target;
    for (;;) {
        // A sector's dump is proposed by its name; a file's copy starts in its folder.
        target = m_reporter.services().saveFileName(m_reporter.text("Form1.allFilesText"),
                                                    device ? proposed : dialogFolder());
        if (target.isEmpty())
            return;
        const auto *file = dynamic_cast<const FileDocument *>(m_session.document());
        if (file && file->isWorkingCopy(target)) {
            m_reporter.failure(Reporter::Action::SaveCopy, target,
                            IoStatus::failure(IoStatus::Cause::IsWorkingCopy));
            return;
        }
        if (!somethingAt(target))
            break;
        const UserServices::Answer answer = m_reporter.services().message(
            FileDocument::fileNameOf(target) + m_reporter.text("Form1.replaceExistingText"), m_reporter.caption(),
            UserServices::Icon::Warning, UserServices::Buttons::YesNo, UserServices::Answer::No);
        if (answer == UserServices::Answer::Yes)
            break;
    }
    SaveResult saved;
    {
        CopyProgressWindow progress(m_window, m_reporter.caption(),
                                    m_reporter.text("Form1.savingCopyText").arg(FileDocument::fileNameOf(target)), m_reporter.text("Form1.cancelText"),
                                    m_copyProgressDelay, &m_ending);
        saved = m_session.document()->saveCopyAs(target, progress.callback());
    }
    if (saved.ok()) {
        m_lastFolder = QFileInfo(target).absolutePath();
        emit copySaved(target);
    }
    else if (!saved.cancelled())
        m_reporter.failure(Reporter::Action::SaveCopy, target, saved.status);
}

void FileCommands::restoreInPlaceBackup()
{
    if (!m_session.isOpen())
        return;
    auto *document = m_session.documentAs<InPlaceDocument>();
    InPlaceBackup backup;
    const QString name = m_session.document()->displayName();
    auto tell = [this](const QString &text) {
        m_reporter.services().message(text, m_reporter.caption(), UserServices::Icon::Warning,
                                      UserServices::Buttons::Ok, UserServices::Answer::Ok);
    };
    if (!document || !backup.open(document->backupPath(), document->size()).ok()) {
        tell(m_reporter.text("Form1.noInPlaceBackupText").arg(name));
        return;
    }
    // Only over the bytes that Save wrote: a change made since is never overwritten.
    IoStatus unread;
    if (const qint64 changed = backup.changedSince(*document, &unread); changed >= 0) {
        tell(m_reporter.text("Form1.backupDiffersText").arg(name).arg(changed));
        return;
    }
    if (!unread) {
        m_reporter.failure(Reporter::Action::Read, document->backupPath(), unread);
        return;
    }
    {
        const EditStep step(m_session);
        const IoStatus written = backup.writeBack(
            [this](qint64 offset, const QByteArray &bytes) { return m_session.write(offset, bytes); });
        if (!written)
            m_reporter.failure(Reporter::Action::Write, document->path(), written);
    }
    m_session.markModified();
}

bool FileCommands::mayClose()
{
    if (m_ending)
        return true;
    // Cancel, or a save that failed, keeps the window and the document open.
    if (!askToSaveChanges())
        return false;
    m_devices.stopScans();
    m_session.close();
    return true;
}

void FileCommands::commandLineOpen(const QStringList &arguments)
{
    if (arguments.size() != 2)
        return;
    // The one path the command line names (main has taken the options away). Here, and
    // only here, it is decided how it opens: a block device as a device, anything else as
    // a file.
    const QString argument = arguments[1];
    struct stat status {};
    if (::stat(nativePath(argument).constData(), &status) == 0 && S_ISBLK(status.st_mode)) {
        // Called by the kernel's name, whichever link named it (/dev/disk/by-id/...).
        m_devices.open(argument, FileDocument::fileNameOf(canonicalPath(argument)));
    } else {
        openFileDocument(argument, argument, true);
    }
    m_earlyCopy.reset(); // a copy begun for nothing goes; a later open copies afresh
}

void FileCommands::endWithoutQuestion(int exitCode)
{
    if (m_ending)
        return;
    m_ending = true;
    // Every event loop ends, the modal ones included; the working copy is kept or removed
    // when the window goes, once nothing uses it any more.
    QCoreApplication::exit(exitCode);
}

bool FileCommands::endOfSession(bool mayAsk)
{
    // Without leave to ask, the working copy of unsaved changes stays for the next start.
    return !mayAsk || askToSaveChanges();
}

// --- The working copy made while the first page shows ------------------------------------

FileCommands::~FileCommands() = default;

std::unique_ptr<BackgroundCopy> FileCommands::newCopy(const QString &sourcePath, const QString &copyPath)
{
    auto copy = std::make_unique<BackgroundCopy>(sourcePath, copyPath);
    connect(copy.get(), &BackgroundCopy::finished, this, [this] { completeWorkingCopy(); }, Qt::QueuedConnection);
    return copy;
}

FileDocument::Opened FileCommands::startWorkingCopy(const QString &sourcePath, const QString &copyPath)
{
    std::unique_ptr<BackgroundCopy> copy;
    if (m_earlyCopy && m_earlyCopy->sourcePath() == sourcePath && m_earlyCopy->copyPath() == copyPath)
        copy = std::move(m_earlyCopy);
    m_earlyCopy.reset();
    if (!copy)
        copy = newCopy(sourcePath, copyPath);
    // The checks (the lock, a place for the copy) are quick, and a failure among them keeps
    // the document open now; only the copying itself runs on behind the first page.
    copy->waitUntilBegun();
    if (!copy->isFinished())
        return FileDocument::whileCopying(sourcePath, std::move(copy));
    FileDocument::Opened made = FileDocument::opened(copy->take(), sourcePath, copyPath);
    // A copy that failed once it had begun ends the document open now, as it does when
    // it fails after the first page has shown, however quick it was.
    if (!made && copy->copyBegan() && m_session.isOpen())
        closeShownDocument();
    return made;
}

void FileCommands::beginCommandLineOpen(const QStringList &arguments)
{
    if (arguments.size() != 2 || m_session.isOpen() || m_earlyCopy)
        return;
    const QString resolved = resolvedPath(arguments[1]);
    struct stat status {};
    if (::stat(nativePath(resolved).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return;
    // Only where the open asks nothing: the copy beside the file, with nothing at its name.
    const QString copyPath = FileDocument::workingCopyPathOf(resolved);
    if (!folderWritable(resolved) || SystemFolders::contains(absoluteFolderOf(resolved)) || nativePath(FileDocument::fileNameOf(copyPath)).size() > NAME_MAX
        || WorkingCopy::existingAt(resolved, copyPath).kind != WorkingCopy::Existing::Kind::Nothing)
        return;
    // Nor for a file the open may edit in place: that is asked first.
    const qint64 room = roomBeside(copyPath);
    if (InPlaceDocument::offeredInPlace(qint64(status.st_size), room)
        || InPlaceDocument::journalHoldsChanges(InPlaceDocument::journalPathOf(resolved)))
        return;
    m_earlyCopy = newCopy(resolved, copyPath);
}

void FileCommands::closeUnfinishedCopy()
{
    const auto *file = m_session.documentAs<FileDocument>();
    if (file && file->copyPending())
        closeShownDocument(); // the copy stops, and nothing of it is left
}

void FileCommands::closeShownDocument()
{
    m_devices.stopScans();
    m_session.close();
    emit titleChanged(QString()); // the page shows nothing now, by itself
}

bool FileCommands::completeWorkingCopy()
{
    auto *file = m_session.documentAs<FileDocument>();
    if (!file || !file->copyPending())
        return true;
    if (m_waitingForCopy || !file->copyFinished())
        return false;
    const QString copyPath = file->workingCopyPath();
    const QString sourcePath = file->sourcePath();
    WorkingCopy::Result made = file->completeCopy();
    if (!file->copyPending()) {
        m_session.documentCompleted();
        return true;
    }
    // Nothing stays open that looks editable; the user is told why as for any failed open.
    closeUnfinishedCopy();
    const FileDocument::Opened failed = FileDocument::opened(std::move(made), sourcePath, copyPath);
    if (!failed.cancelled())
        m_reporter.failure(Reporter::Action::Open, m_copyingPath, failed.status);
    return false;
}

bool FileCommands::awaitWorkingCopy()
{
    auto *file = m_session.documentAs<FileDocument>();
    if (!file || !file->copyPending())
        return true;
    if (m_waitingForCopy)
        return false;
    if (!file->copyFinished()) {
        // Cancel ends the wait and the command that waits; the copy goes on behind the page.
        m_waitingForCopy = true;
        bool ended = false;
        {
            CopyProgressWindow progress(m_window, m_reporter.caption(), m_reporter.text("Form1.openingText").arg(file->displayName()),
                                        m_reporter.text("Form1.cancelText"), m_copyProgressDelay, &m_ending);
            ended = file->waitForCopy(progress.callback());
        }
        m_waitingForCopy = false;
        if (!ended) {
            completeWorkingCopy(); // should it have ended meanwhile, it is taken now
            return false;
        }
    }
    return completeWorkingCopy();
}
