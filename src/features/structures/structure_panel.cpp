// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/structures/structure_panel.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

#include "core/page/renderer.h"
#include "core/session/editor_session.h"
#include "core/session/reporter.h"
#include "platform/user_services.h"
#include "view/pane_view.h"

using namespace Structures;

namespace {

// Shows the disk structures of the document as a tree of fields, and writes typed values and
// corrected checksums back. readMap reads the document into m_map; fill turns that into rows and
// the flat list m_fields, each field's row holding its index there. refresh runs both, but waits
// while an editor is open or a write is under way. The tree and the pane follow each other, with
// m_following, m_filling and m_editing stopping signals from coming back round. Field offsets
// count on the disk, and editableOffset must convert them before the session is written.
constexpr int FieldIndexRole = Qt::UserRole;
// A field's bytes in full, for the editor of the Bytes column (the tree shows a few).
constexpr int AllBytesRole = Qt::UserRole + 1;
// Raw bytes shown in the tree at most; a longer field (boot code) ends in "...".
constexpr int ShownBytes = 16;

// Only the bytes and the value of a field can be typed into.
class FieldDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // ItemIsEditable holds for a whole row, so the columns are told apart here; a null editor
    // means that the cell cannot be edited.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (index.column() != StructurePanel::BytesColumn && index.column() != StructurePanel::ValueColumn)
            return nullptr;
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    // The base class loads the cell's text, which for a long field is cut and ends in "...". The
    // full bytes replace it, or committing the editor would hand the shortened text to
    // encodeBytes. Short fields carry no AllBytesRole and keep the text they show.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        QStyledItemDelegate::setEditorData(editor, index);
        auto *line = qobject_cast<QLineEdit *>(editor);
        const QVariant all = index.data(AllBytesRole);
        if (line && index.column() == StructurePanel::BytesColumn && all.isValid())
            line->setText(all.toString());
    }
};

// Three bytes appear as "55 AA 00"; of 20 bytes the first 16 appear, followed by " ...".
QString hexBytes(const QByteArray &raw)
{
    QString text = QString::fromLatin1(raw.left(ShownBytes).toHex(' ')).toUpper();
    if (raw.size() > ShownBytes)
        text += QStringLiteral(" ...");
    return text;
}

// Adds to count without resetting it, so a caller can start from a structure's own problems. A
// field with one problem and two children with one each adds 3.
void collectProblems(const Field &field, int &count)
{
    count += int(field.problems.size());
    for (const Field &child : field.children)
        collectProblems(child, count);
}

} // namespace

StructurePanel::StructurePanel(EditorSession &session, PaneView &pane, const Reporter &reporter, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_pane(pane)
    , m_reporter(reporter)
    , m_summary(new QLabel(this))
    , m_tree(new FieldTree(this))
    , m_fixChecksums(new QPushButton(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_summary->setObjectName(QStringLiteral("structureProblems"));
    m_summary->setWordWrap(true);
    m_tree->setObjectName(QStringLiteral("structureTree"));
    m_tree->setColumnCount(ColumnCount);
    auto *delegate = new FieldDelegate(m_tree);
    m_tree->setItemDelegate(delegate);
    // The tree is not drawn again under an open editor; it is once the editor has closed.
    connect(delegate, &QAbstractItemDelegate::closeEditor, this, [this] {
        // Both the connection and this call are queued, so refresh runs after the view has
        // finished closing the editor and no longer counts as editing.
        if (m_refreshWhenEdited)
            QMetaObject::invokeMethod(this, &StructurePanel::refresh, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
    // A single click or a move with the arrow keys only chooses a row, which lets the user walk
    // the tree without opening editors.
    m_tree->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    m_tree->setUniformRowHeights(true);
    m_tree->header()->setSectionResizeMode(QHeaderView::Interactive);
    m_fixChecksums->setObjectName(QStringLiteral("fixChecksumsb"));
    layout->addWidget(m_summary);
    layout->addWidget(m_tree, 1);
    layout->addWidget(m_fixChecksums);
    setTabOrder(m_tree, m_fixChecksums);
    retranslate();

    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *item) { fieldChosen(item); });
    // itemChanged is also emitted when code sets a cell, so edited has to sort out the changes
    // made by fill.
    connect(m_tree, &QTreeWidget::itemChanged, this, &StructurePanel::edited);
    connect(m_fixChecksums, &QPushButton::clicked, this, &StructurePanel::fixChecksums);
    connect(&m_session, &EditorSession::bytesChanged, this, &StructurePanel::refresh);
    connect(&m_session, &EditorSession::documentChanged, this, [this] {
        // These offsets belong to the document before; kept, they would be read as file systems in
        // the new one.
        m_extraOffsets.clear();
        refresh();
    });
    connect(&m_session, &EditorSession::contentReloaded, this, &StructurePanel::refresh);
    connect(&m_pane, &PaneView::caretMoved, this, &StructurePanel::caretMoved);
}

// refresh does nothing while the panel is hidden, so changes missed since then are caught up with
// here.
void StructurePanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refresh();
}

void StructurePanel::retranslate()
{
    m_tree->setHeaderLabels({m_reporter.text("Structures.nameColumnText"), m_reporter.text("Structures.offsetColumnText"),
                             m_reporter.text("Structures.sizeColumnText"), m_reporter.text("Structures.bytesColumnText"),
                             m_reporter.text("Structures.valueColumnText"),
                             m_reporter.text("Structures.meaningColumnText")});
    m_fixChecksums->setText(m_reporter.text("Structures.fixChecksumsText"));
    m_fixChecksums->setToolTip(m_reporter.text("Structures.fixChecksumsTipText"));
    // The "&" that marks the shortcut key would otherwise become part of the accessible name.
    m_fixChecksums->setAccessibleName(m_fixChecksums->text().remove(QLatin1Char('&')));
    m_fixChecksums->setAccessibleDescription(m_fixChecksums->toolTip());
    m_tree->setAccessibleName(m_reporter.text("Structures.treeNameText"));
    m_summary->setAccessibleName(m_reporter.text("Structures.summaryNameText"));
    // The bytes have not changed, so the map is drawn again without being read. A hidden panel
    // gets its new words from showEvent.
    if (isVisible())
        fill();
}

QString StructurePanel::offsetText(qint64 offset) const
{
    return Renderer::offsetNumber(offset, m_pane.offsetRadix());
}

QString StructurePanel::problemText(const Problem &problem) const
{
    switch (problem.kind) {
    case Problem::Kind::WrongSignature: return m_reporter.text("Structures.wrongSignatureText").arg(problem.detail);
    case Problem::Kind::CrcMismatch: return m_reporter.text("Structures.crcMismatchText").arg(problem.detail);
    case Problem::Kind::BackupDiffers: return m_reporter.text("Structures.backupDiffersText").arg(problem.detail);
    case Problem::Kind::PastEnd: return m_reporter.text("Structures.pastEndText").arg(problem.detail);
    case Problem::Kind::Overlap: return m_reporter.text("Structures.overlapText").arg(problem.detail);
    case Problem::Kind::Unreadable: return m_reporter.text("Structures.unreadableText");
    }
    // Reached only by a kind outside the cases above; it yields an empty text.
    return QString();
}

// The two reasons to wait are handled differently. An open editor leaves a mark that closeEditor
// picks up. m_editing leaves none, so code that sets it must queue a refresh itself, as edited and
// fieldChosen do.
void StructurePanel::refresh()
{
    if (!isVisible() || m_editing)
        return; // read when shown, or once the edit is written
    if (m_tree->editing()) {
        m_refreshWhenEdited = true;
        return;
    }
    m_refreshWhenEdited = false;
    readMap();
    fill();
}

// Starts from an empty map, so with no document the tree ends up empty. File systems asked for
// through showFileSystemAt are read on top of what readDisk finds.
void StructurePanel::readMap()
{
    m_map = {};
    if (m_session.isOpen()) {
        const Document *document = m_session.document();
        m_map = readDisk(*document);
        for (const qint64 offset : std::as_const(m_extraOffsets)) {
            const bool known = std::any_of(m_map.partitions.cbegin(), m_map.partitions.cend(),
                                           [offset](const Partition &p) { return p.offset == offset; });
            // An offset that is already a partition would be listed twice. The length of the file
            // system is not known here, so all that is left is offered: with a scan size of
            // 1000000 and offset 400000, that is 600000 bytes.
            if (!known && offset > 0)
                readFileSystem(document->scanReader(), document->scanSize(), offset, document->scanSize() - offset,
                               QStringLiteral("@") + offsetText(offset), m_map);
        }
    }
}

// The offset is remembered, so the file system is still there after later refreshes, until another
// document opens. The panel must be visible beforehand, as refresh would otherwise leave the tree
// without the new rows.
void StructurePanel::showFileSystemAt(qint64 offset)
{
    if (!m_extraOffsets.contains(offset))
        m_extraOffsets.append(offset);
    refresh();
    // The first structure of the file system: its boot sector, or its superblock 1 KiB in.
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = m_tree->topLevelItem(i);
        const qint64 at = top->data(OffsetColumn, FieldIndexRole).toLongLong();
        // For offset 1048576 this takes rows from 1048576 to 1050623, which includes a superblock
        // at 1049600.
        if (at >= offset && at < offset + 2048) {
            top->setExpanded(true);
            // m_following is not set here, so the choice goes through fieldChosen and the pane
            // shows the bytes too.
            m_tree->setCurrentItem(top);
            m_tree->scrollToItem(top);
            return;
        }
    }
}

// Joins the names from the top row down, "a/b/" for b under a. It identifies a row across a
// redraw, when the items themselves are deleted. A null item gives an empty path, which no row can
// have, since each row's path ends in a slash.
QString StructurePanel::itemPath(const QTreeWidgetItem *item) const
{
    QString path;
    for (; item; item = item->parent())
        path.prepend(item->text(NameColumn) + QLatin1Char('/'));
    return path;
}

// Adds the field and then its children, depth first, so a parent stands before its children both
// in the tree and in m_fields.
QTreeWidgetItem *StructurePanel::addField(QTreeWidgetItem *parent, const Field &field)
{
    auto *item = new QTreeWidgetItem(parent);
    item->setText(NameColumn, field.name);
    item->setText(OffsetColumn, offsetText(field.offset));
    item->setText(SizeColumn, QString::number(field.size));
    item->setText(BytesColumn, hexBytes(field.raw));
    // Set only when the cell is cut; its presence tells the delegate to replace the text.
    if (field.raw.size() > ShownBytes)
        item->setData(BytesColumn, AllBytesRole, QString::fromLatin1(field.raw.toHex(' ')).toUpper());
    item->setText(ValueColumn, field.value);
    QStringList meaning;
    if (!field.meaning.isEmpty())
        meaning << field.meaning;
    for (const Problem &problem : field.problems)
        meaning << problemText(problem);
    item->setText(MeaningColumn, meaning.join(QStringLiteral("; ")));
    if (!field.problems.isEmpty()) {
        for (int c = 0; c < ColumnCount; ++c)
            item->setForeground(c, QBrush(Qt::red));
        item->setToolTip(MeaningColumn, item->text(MeaningColumn));
    }
    // The index is the size before the push, so the first field gets 0. The two lines must stay in
    // this order.
    item->setData(NameColumn, FieldIndexRole, qulonglong(m_fields.size()));
    m_fields.push_back(field);
    // Records are containers and stay fixed. The flag is decided when the row is drawn, so a
    // change of the read-only state shows only after another fill.
    if (!field.isRecord() && m_session.isOpen() && !m_session.isReadOnly())
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    for (const Field &child : field.children)
        addField(item, child);
    return item;
}

void StructurePanel::fill()
{
    // Asked again here because retranslate calls fill without going through refresh.
    if (m_tree->editing()) {
        m_refreshWhenEdited = true;
        return;
    }
    // What was open and chosen stays so across a new reading.
    QSet<QString> expanded;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        if ((*it)->isExpanded())
            expanded.insert(itemPath(*it));
    }
    const QString current = itemPath(m_tree->currentItem());
    // Set before clear(), because clearing and filling the tree emit currentItemChanged and
    // itemChanged, which fieldChosen and edited would take for the user's doing.
    m_filling = true;
    m_tree->clear();
    // Has to go together with the rows, whose indexes point into it.
    m_fields.clear();
    int problems = 0;
    QTreeWidgetItem *chosen = nullptr;
    for (const Structure &structure : m_map.structures) {
        auto *top = new QTreeWidgetItem(m_tree);
        top->setText(NameColumn, structure.title);
        top->setText(OffsetColumn, offsetText(structure.offset));
        top->setText(SizeColumn, QString::number(structure.size));
        // The invalid index marks the row as a structure and not a field. Its offset and size are
        // kept under the same role in their own columns, as numbers, since the visible text
        // depends on the radix.
        top->setData(NameColumn, FieldIndexRole, QVariant());
        top->setData(OffsetColumn, FieldIndexRole, structure.offset);
        top->setData(SizeColumn, FieldIndexRole, structure.size);
        QStringList words;
        for (const Problem &problem : structure.problems)
            words << problemText(problem);
        top->setText(MeaningColumn, words.join(QStringLiteral("; ")));
        int own = int(structure.problems.size());
        for (const Field &field : structure.fields) {
            addField(top, field);
            collectProblems(field, own);
        }
        // A structure with a problem anywhere in it is marked too.
        if (own > 0)
            top->setForeground(NameColumn, QBrush(Qt::red));
        problems += own;
    }
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        const QString path = itemPath(*it);
        // When no row was open before, as on the first drawing, the top rows are opened. Otherwise
        // a row opens only if its path was open.
        if (expanded.contains(path) || (!(*it)->parent() && expanded.isEmpty()))
            (*it)->setExpanded(true);
        if (path == current)
            chosen = *it;
    }
    for (int c = 0; c < ColumnCount; ++c)
        m_tree->resizeColumnToContents(c);
    if (chosen) {
        // Restoring the choice must not move the pane's caret or take the focus, so fieldChosen is
        // kept out.
        m_following = true;
        m_tree->setCurrentItem(chosen);
        m_following = false;
    }
    m_filling = false;
    if (!m_session.isOpen())
        m_summary->clear();
    else if (m_map.structures.isEmpty())
        m_summary->setText(m_reporter.text("Structures.nothingFoundText"));
    else if (problems == 0)
        m_summary->setText(m_reporter.text("Structures.noProblemText"));
    else
        m_summary->setText(m_reporter.text("Structures.problemCountText").arg(problems));
    m_fixChecksums->setEnabled(m_session.isOpen() && !m_session.isReadOnly());
}

// Turns an offset on the disk into one in the session, or -1 unless the whole length lies inside.
// With a scan origin of 1024 and a session of 512 bytes, disk offset 1500 with length 4 gives 476,
// while 1534 gives -1, because 510 + 4 is past 512.
qint64 StructurePanel::editableOffset(qint64 diskOffset, qint64 length) const
{
    if (!m_session.isOpen())
        return -1;
    const qint64 at = diskOffset - m_session.document()->scanOrigin();
    return at >= 0 && at + length <= m_session.size() ? at : -1;
}

// Moves the pane to the bytes of the chosen row. Choices made by this class itself under
// m_following or m_filling are ignored, or tree and pane would keep answering each other.
void StructurePanel::fieldChosen(QTreeWidgetItem *item)
{
    if (m_following || m_filling || !item)
        return;
    qint64 offset = 0;
    qint64 length = 0;
    const QVariant index = item->data(NameColumn, FieldIndexRole);
    if (index.isValid()) {
        const Field *field = &m_fields[size_t(index.toULongLong())];
        offset = field->offset;
        length = field->size;
    } else {
        offset = item->data(OffsetColumn, FieldIndexRole).toLongLong();
        // A structure of size 0 still shows its first byte.
        length = std::max<qint64>(1, item->data(SizeColumn, FieldIndexRole).toLongLong());
    }
    // Showing needs only the first byte within reach, as the length is cut below; edited asks for
    // the whole field.
    qint64 at = editableOffset(offset, 1);
    if (at < 0 && m_session.isDevice()) {
        // Another sector of a device: the device's own paging reads it first. The tree is
        // drawn again after, not under the item being chosen, and keeps its choice.
        m_editing = true;
        m_following = true;
        // The offset is worked out again right after this, so the receiver must have changed the
        // sector by the time emit returns.
        emit sectorWanted(offset);
        m_following = false;
        m_editing = false;
        // Makes up for the refresh that m_editing suppressed while the sector was read.
        QMetaObject::invokeMethod(this, &StructurePanel::refresh, Qt::QueuedConnection);
        at = editableOffset(offset, 1);
    }
    if (at < 0 || m_pane.viewState().bytesPerRow <= 0)
        return;
    // In a session of 512 bytes, a field of 100 bytes at 500 is shown as 12.
    length = std::min(length, m_session.size() - at);
    // The caret this puts on the bytes keeps the item chosen (a structure, not its first field).
    m_following = true;
    m_pane.showBytes(at, length);
    m_following = false;
    m_tree->setFocus(); // the user goes on walking the tree
}

// The other direction: finds the row for the byte under the caret. Adding the scan origin turns
// the pane's offset into a disk offset, the reverse of editableOffset.
void StructurePanel::caretMoved(qint64 offset)
{
    if (m_following || !isVisible() || !m_session.isOpen())
        return;
    const qint64 disk = offset + m_session.document()->scanOrigin();
    // The smallest field holding the byte is the one the caret is on.
    QTreeWidgetItem *best = nullptr;
    qint64 bestSize = 0;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        const QVariant index = (*it)->data(NameColumn, FieldIndexRole);
        if (!index.isValid())
            continue;
        const Field *field = &m_fields[size_t(index.toULongLong())];
        // The end is exclusive: a field at 10 with size 4 holds 10 to 13, and one of size 0 holds
        // nothing. A 4-byte field inside a 16-byte record wins over the record. With equal sizes
        // the first in tree order stays, which is the parent.
        if (disk >= field->offset && disk < field->offset + field->size && (!best || field->size < bestSize)) {
            best = *it;
            bestSize = field->size;
        }
    }
    if (!best || best == m_tree->currentItem())
        return;
    // Keeps fieldChosen from selecting the whole field in the pane and taking the focus away from
    // it.
    m_following = true;
    m_tree->setCurrentItem(best);
    m_tree->scrollToItem(best);
    m_following = false;
}

void StructurePanel::warn(const QString &text)
{
    m_reporter.services().message(text, m_reporter.caption(), UserServices::Icon::Warning, UserServices::Buttons::Ok,
                                  UserServices::Answer::Ok);
}

// Encodes what was typed and writes it at the field's place, or says why not. Once past the first
// checks, each way out calls restore, so the cell shows what the bytes say and not what was typed.
void StructurePanel::edited(QTreeWidgetItem *item, int column)
{
    if (m_filling || (column != BytesColumn && column != ValueColumn))
        return;
    const QVariant index = item->data(NameColumn, FieldIndexRole);
    if (!index.isValid())
        return;
    // A copy, because fill clears m_fields and a reference into it would then dangle.
    const Field field = m_fields[size_t(index.toULongLong())];
    const QString typed = item->text(column);
    // The tree is drawn again from the bytes whatever happens: a refused value goes.
    auto restore = [this] { QMetaObject::invokeMethod(this, &StructurePanel::refresh, Qt::QueuedConnection); };
    if (!m_session.isOpen() || m_session.isReadOnly() || !m_session.awaitComplete()) {
        restore();
        return;
    }
    const Encoded encoded = column == BytesColumn ? encodeBytes(field, typed) : encodeValue(field, typed);
    if (!encoded.ok()) {
        if (encoded.refusal == Refusal::DoesNotFit)
            warn(m_reporter.text("Structures.doesNotFitText").arg(typed.trimmed(), field.name).arg(field.size));
        else if (encoded.refusal == Refusal::NotEditable)
            warn(m_reporter.text("Structures.bytesOnlyText").arg(field.name));
        else
            warn(m_reporter.text("Structures.notValueText").arg(typed.trimmed(), field.name));
        restore();
        return;
    }
    // Unlike a choice, a write needs the whole field in the session; part of a field is not
    // written.
    const qint64 at = editableOffset(field.offset, field.size);
    if (at < 0) {
        warn(m_reporter.text("Structures.otherSectorText").arg(field.name));
        restore();
        return;
    }
    IoStatus written;
    {
        // The tree is not drawn again under the item being edited; restore() does it.
        m_editing = true;
        // The step closes while m_editing is still set, so a bytesChanged from the write or from
        // the end of the step does not redraw the tree.
        EditStep step(m_session);
        written = m_session.write(at, encoded.bytes);
    }
    m_editing = false;
    if (!written.ok())
        m_reporter.failure(Reporter::Action::Write, m_session.document()->path(), written);
    restore();
}

// Works out the checksum changes, shows them all in one question and writes them as one step of
// the history.
void StructurePanel::fixChecksums()
{
    if (!m_session.isOpen() || m_session.isReadOnly() || !m_session.awaitComplete())
        return;
    // Read again so that the corrections are computed from the present bytes; while the panel is
    // hidden, m_map can be older than those.
    readMap();
    const Document *document = m_session.document();
    const QList<Change> changes = checksumFixes(m_map, document->scanReader());
    if (changes.isEmpty()) {
        m_reporter.services().message(m_reporter.text("Structures.checksumsRightText"), m_reporter.caption(),
                                      UserServices::Icon::Information, UserServices::Buttons::Ok,
                                      UserServices::Answer::Ok);
        return;
    }
    QStringList lines;
    for (const Change &change : changes) {
        // Each change is checked before the question is asked: a single one out of reach gives up
        // the whole correction, so it is not begun when part of it cannot be written.
        if (editableOffset(change.offset, change.after.size()) < 0) {
            warn(m_reporter.text("Structures.otherSectorText").arg(change.what));
            return;
        }
        // A line shows the name, the offset, and the bytes before and after, such as "12 34 → 56
        // 78".
        lines << QStringLiteral("%1 (%2): %3 \u2192 %4")
                     .arg(change.what, offsetText(change.offset), QString::fromLatin1(change.before.toHex(' ')).toUpper(),
                          QString::fromLatin1(change.after.toHex(' ')).toUpper());
    }
    // No is the default answer, so pressing Enter without reading writes nothing.
    const UserServices::Answer answer = m_reporter.services().message(
        m_reporter.text("Structures.fixQuestionText").arg(lines.join(QLatin1Char('\n'))), m_reporter.caption(),
        UserServices::Icon::Question, UserServices::Buttons::YesNo, UserServices::Answer::No);
    if (answer != UserServices::Answer::Yes)
        return;
    IoStatus written;
    {
        EditStep step(m_session);
        for (const Change &change : changes) {
            // The first failure ends the loop. Changes written before it stay, within the same
            // step, and the failure is reported after the step has closed.
            written = m_session.write(editableOffset(change.offset, change.after.size()), change.after);
            if (!written.ok())
                break;
        }
    }
    if (!written.ok())
        m_reporter.failure(Reporter::Action::Write, document->path(), written);
}
