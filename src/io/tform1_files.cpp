#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include "app/image_button.h"
#include "app/page_model.h"
#include "app/pane_edit.h"
#include "app/row_scroll_bar.h"
#include "app/tform1.h"
#include "platform/user_services.h"

namespace {

// The part of a path after its last separator; the whole path when it has none.
QString fileNameOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

} // namespace

bool TForm1::openFileDocument(const QString &path, const QString &shownPath, bool fromStartup)
{
    Q_UNUSED(fromStartup);
    const QString copyPath = path + QStringLiteral(".temp");

    // Opening the file that is already open makes its working copy afresh; the one we
    // hold must go first.
    if (doc.isFile() && doc.fileHandle && copyPath == doc.workingCopyPath) {
        doc.fileHandle->discard();
        doc.fileHandle.reset();
    }

    WorkingCopy::Result made = WorkingCopy::create(path, copyPath);
    if (!made.copy) {
        if (!made.cancelled) {
            m_services.message(QStringLiteral("Cannot open ") + path + QStringLiteral(":\n") + made.error,
                               messageCaption, UserServices::Icon::Error, UserServices::Buttons::Ok);
        }
        if (doc.isFile() && !doc.fileHandle) {
            // The document's own working copy was released for the new one: nothing is
            // open any more.
            doc.kind.clear();
            const QSignalBlocker b1(hextek), b2(teksti), b3(anashtek);
            hextek->setPaneText(QString());
            teksti->setPaneText(QString());
            anashtek->setPaneText(QString());
            setWindowTitle(captionBase);
        }
        return false;
    }

    if (doc.fileHandle)
        doc.fileHandle->discard();
    doc.fileHandle = std::move(made.copy);
    doc.sourcePath = path;
    doc.fileName = fileNameOf(path);
    doc.workingCopyPath = copyPath;
    doc.backupPath = path + QStringLiteral(".bak");
    doc.size = doc.fileHandle->size();
    doc.kind = Marker::File;
    doc.deviceReadOnly = false;
    m_pageReadError.clear();
    setWindowTitle(captionBase + QStringLiteral(" - ") + shownPath);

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
    livriti->setRowMaximum(PageModel::openScrollMaximum(doc.size, view.bytesPerRow, view.rowsPerPage));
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
    openFileDocument(path, path, false);
}

bool TForm1::askToSaveChanges()
{
    if (!doc.isModified() || (!doc.isFile() && !doc.isDevice()))
        return true;
    const QString name = doc.isFile() ? doc.fileName : doc.deviceName;
    const UserServices::Answer answer = m_services.message(
        saveChangesText + name + QStringLiteral(" ?"), messageCaption,
        UserServices::Icon::Information, UserServices::Buttons::YesNoCancel);
    if (answer == UserServices::Answer::Cancel)
        return false;
    if (answer == UserServices::Answer::Yes) {
        if (doc.isFile() && !saveFileDocument())
            return false;
    }
    doc.modified = Marker::Unchanged;
    return true;
}

void TForm1::majemenbClick() {}
void TForm1::majemensibClick() {}
void TForm1::mshelemClick() { close(); }

void TForm1::FormClose(QCloseEvent *event)
{
    if (doc.fileHandle) {
        doc.fileHandle->discard();
        doc.fileHandle.reset();
    }
    event->accept();
}

bool TForm1::saveFileDocument() { return false; }

void TForm1::commandLineOpen()
{
    if (m_arguments.size() != 2)
        return;
    openFileDocument(m_arguments[1], m_arguments[1], true);
}
