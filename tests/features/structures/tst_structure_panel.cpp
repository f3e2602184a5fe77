// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "app/tform1.h"
#include "features/structures/structure_panel.h"
#include "support/app_fixture.h"
#include "support/disk_images.h"
#include "support/gui_test_case.h"
#include "support/loop_device.h"
#include "support/system_tool.h"
#include "view/pane_view.h"

// The structure panel over a GPT disk image that sgdisk made: fields chosen select their
// bytes, the caret selects its field, values typed in are written as one undo step, and
// Fix Checksums leaves a table that sgdisk finds sound.
class TestStructurePanel : public GuiTestCase
{
    Q_OBJECT
private:
    QString disk;

    QTreeWidget *tree() const { return form->findChild<QTreeWidget *>(QStringLiteral("structureTree")); }
    QLabel *summary() const { return form->findChild<QLabel *>(QStringLiteral("structureProblems")); }
    QAction *menuItem() const { return form->findChild<QAction *>(QStringLiteral("structuresm")); }

    // The item at the path of names, from a structure's title down.
    QTreeWidgetItem *item(const QStringList &names) const
    {
        QTreeWidgetItem *found = nullptr;
        for (int i = 0; i < tree()->topLevelItemCount() && !found; ++i) {
            if (tree()->topLevelItem(i)->text(StructurePanel::NameColumn) == names.first())
                found = tree()->topLevelItem(i);
        }
        for (qsizetype n = 1; n < names.size() && found; ++n) {
            QTreeWidgetItem *parent = found;
            found = nullptr;
            for (int i = 0; i < parent->childCount(); ++i) {
                if (parent->child(i)->text(StructurePanel::NameColumn) == names[n])
                    found = parent->child(i);
            }
        }
        return found;
    }

    QByteArray workingCopy() const { return AppFixture::readFile(disk + QStringLiteral(".temp")); }

    // Types text into a column of item as the user does: the editor opened, its text
    // replaced, Enter.
    QLineEdit *openEditor(QTreeWidgetItem *item, int column)
    {
        tree()->setCurrentItem(item);
        tree()->editItem(item, column);
        // An editor closed before is hidden at once and goes later.
        for (QLineEdit *editor : tree()->viewport()->findChildren<QLineEdit *>()) {
            if (editor->isVisible())
                return editor;
        }
        return nullptr;
    }

    void typeInto(QTreeWidgetItem *item, int column, const QString &text)
    {
        QLineEdit *editor = openEditor(item, column);
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
    }

    static QByteArray utf16(const QString &text, int size)
    {
        QByteArray bytes;
        for (const QChar c : text)
            bytes += char(c.unicode() & 0xff), bytes += char(c.unicode() >> 8);
        return bytes + QByteArray(size - bytes.size(), '\0');
    }

private slots:
    void init()
    {
        disk = app->dir.filePath(QStringLiteral("gpt.img"));
        QFile::remove(disk);
        QFile::remove(disk + QStringLiteral(".bak"));
        QVERIFY(DiskImages::makeFile(disk, 4 << 20));
        DISK_TOOL("sgdisk", QStringLiteral("-n"), QStringLiteral("1:2048:+1M"), QStringLiteral("-c"),
                  QStringLiteral("1:first"), disk);
        form->setModifiedMarker("kurgjo");
        app->openExisting(disk);
        if (!menuItem()->isChecked())
            menuItem()->trigger();
        QTRY_VERIFY(tree()->isVisible());
        QTRY_VERIFY(item({QStringLiteral("GPT partition entries")}));
    }

    void cleanup()
    {
        form->setModifiedMarker("kurgjo");
        app->services.reset();
    }

    // Choosing a field selects its bytes in the panes; the caret moved onto a field's bytes
    // chooses that field in the tree.
    void fieldsAndBytesFollowEachOther()
    {
        QTreeWidgetItem *name = item({QStringLiteral("GPT partition entries"), QStringLiteral("Entry 1"),
                                      QStringLiteral("PartitionName")});
        QVERIFY(name);
        QCOMPARE(name->text(StructurePanel::ValueColumn), QStringLiteral("first"));
        QCOMPARE(name->text(StructurePanel::OffsetColumn), QStringLiteral("438")); // 1024 + 56, in hex
        tree()->setCurrentItem(name);
        QCOMPARE(form->paneView().viewState().caretOffset, 1024 + 56);
        QCOMPARE(form->paneView().viewState().selectionLength, 72);

        PaneView &pane = form->paneView();
        const int w = pane.viewState().bytesPerRow;
        pane.showSelected(std::min<qint64>(530 / w, pane.scrollMaximum()), 530, 0);
        QVERIFY(tree()->currentItem());
        QCOMPARE(tree()->currentItem()->text(StructurePanel::NameColumn), QStringLiteral("HeaderCRC32"));
        QCOMPARE(tree()->currentItem()->parent()->text(StructurePanel::NameColumn), QStringLiteral("GPT header"));
        QCOMPARE(summary()->text(), QStringLiteral("No problems found."));

        // Offsets follow the offset radix.
        auto *radix = form->findChild<QComboBox *>(QStringLiteral("dhetshja"));
        radix->setCurrentIndex(1);
        emit radix->activated(1);
        QCOMPARE(item({QStringLiteral("GPT partition entries"), QStringLiteral("Entry 1"), QStringLiteral("PartitionName")})
                     ->text(StructurePanel::OffsetColumn),
                 QStringLiteral("1080"));
        radix->setCurrentIndex(0);
        emit radix->activated(0);
        QCOMPARE(item({QStringLiteral("GPT partition entries"), QStringLiteral("Entry 1"), QStringLiteral("PartitionName")})
                     ->text(StructurePanel::OffsetColumn),
                 QStringLiteral("438"));
    }

    // A name typed into both tables, then Fix Checksums: sgdisk finds the saved disk sound
    // and reads the new name. The fix is one step of the history; each edit is one too.
    void editedNameAndFixedChecksumsPassSgdisk()
    {
        for (const QString &table : {QStringLiteral("GPT partition entries"), QStringLiteral("GPT backup partition entries")}) {
            QTreeWidgetItem *name = item({table, QStringLiteral("Entry 1"), QStringLiteral("PartitionName")});
            QVERIFY(name);
            typeInto(name, StructurePanel::ValueColumn, QStringLiteral("renamed"));
            QTRY_COMPARE(item({table, QStringLiteral("Entry 1"), QStringLiteral("PartitionName")})->text(StructurePanel::ValueColumn),
                         QStringLiteral("renamed"));
        }
        QCOMPARE(workingCopy().mid(1024 + 56, 72), utf16(QStringLiteral("renamed"), 72));
        QTRY_VERIFY(summary()->text().startsWith(QStringLiteral("Problems found: ")));
        QTreeWidgetItem *crc = item({QStringLiteral("GPT header"), QStringLiteral("PartitionEntryArrayCRC32")});
        QVERIFY(crc);
        QVERIFY(crc->text(StructurePanel::MeaningColumn).startsWith(QStringLiteral("CRC does not match: the bytes give 0x")));

        app->services.answers = {UserServices::Answer::Yes};
        form->findChild<QPushButton *>(QStringLiteral("fixChecksumsb"))->click();
        QCOMPARE(app->services.messages.size(), 1);
        const QString question = app->services.messages[0].text;
        QVERIFY2(question.startsWith(QStringLiteral("Fix Checksums will write:")), qPrintable(question));
        QCOMPARE(question.count(QStringLiteral("\u2192")), 4); // two entry CRCs, two header CRCs
        QVERIFY(question.contains(QStringLiteral("GPT backup header HeaderCRC32")));
        QTRY_COMPARE(summary()->text(), QStringLiteral("No problems found."));

        // Undo takes the fix back at once, and only the fix.
        const QByteArray fixed = workingCopy();
        QTest::keyClick(form, Qt::Key_Z, Qt::ControlModifier);
        QTRY_VERIFY(summary()->text().startsWith(QStringLiteral("Problems found: ")));
        QCOMPARE(workingCopy().mid(1024 + 56, 72), utf16(QStringLiteral("renamed"), 72));
        QTest::keyClick(form, Qt::Key_Y, Qt::ControlModifier);
        QTRY_COMPARE(workingCopy(), fixed);

        QTest::keyClick(form, Qt::Key_S, Qt::ControlModifier);
        QTRY_COMPARE(AppFixture::readFile(disk), fixed);
        const ToolRun verify = runSystemTool(QStringLiteral("sgdisk"), {QStringLiteral("-v"), disk});
        QVERIFY2(verify.succeeded(), verify.report().constData());
        QVERIFY2(verify.out.contains("No problems found."), verify.report().constData());
        const ToolRun info = runSystemTool(QStringLiteral("sgdisk"), {QStringLiteral("-i"), QStringLiteral("1"), disk});
        QVERIFY2(info.out.contains("Partition name: 'renamed'"), info.report().constData());
    }

    // A field's bytes typed in hex are written as they stand; the editor of a long field
    // starts from all its bytes, though the tree shows the first few.
    void bytesTypedInHex()
    {
        QTreeWidgetItem *name = item({QStringLiteral("GPT partition entries"), QStringLiteral("Entry 1"),
                                      QStringLiteral("PartitionName")});
        QVERIFY(name);
        QVERIFY(name->text(StructurePanel::BytesColumn).endsWith(QStringLiteral(" ...")));
        QLineEdit *editor = openEditor(name, StructurePanel::BytesColumn);
        QVERIFY(editor);
        QCOMPARE(QByteArray::fromHex(editor->text().toLatin1()), utf16(QStringLiteral("first"), 72));
        editor->setText(QString::fromLatin1(utf16(QStringLiteral("Hex"), 72).toHex(' ')));
        QTest::keyClick(editor, Qt::Key_Return); // the editor hands its text over after the key
        QTRY_COMPARE(workingCopy().mid(1024 + 56, 72), utf16(QStringLiteral("Hex"), 72));
        QTRY_COMPARE(item({QStringLiteral("GPT partition entries"), QStringLiteral("Entry 1"), QStringLiteral("PartitionName")})
                         ->text(StructurePanel::ValueColumn),
                     QStringLiteral("Hex"));
        // One step: Undo puts the old name back.
        QTest::keyClick(form, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(workingCopy().mid(1024 + 56, 72), utf16(QStringLiteral("first"), 72));
    }

    // A value that is no number, or does not fit, is refused with a message; nothing is
    // written.
    void refusedValues_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("no number") << "StartingLBA" << "12z" << "\"12z\" is not a value for StartingLBA.";
        QTest::newRow("too long") << "PartitionName" << QString(40, QLatin1Char('n'))
                                  << QStringLiteral("\"%1\" does not fit in PartitionName (72 bytes).").arg(QString(40, QLatin1Char('n')));
        QTest::newRow("bytes short") << "StartingLBA" << "" << "";
    }
    void refusedValues()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        const QByteArray before = workingCopy();
        QTreeWidgetItem *target = item({QStringLiteral("GPT partition entries"), QStringLiteral("Entry 1"), field});
        QVERIFY(target);
        const int column = message.isEmpty() ? StructurePanel::BytesColumn : StructurePanel::ValueColumn;
        typeInto(target, column, message.isEmpty() ? QStringLiteral("00 08") : typed);
        QTRY_COMPARE(app->services.messages.size(), 1);
        if (!message.isEmpty())
            QCOMPARE(app->services.messages[0].text, message);
        else
            QCOMPARE(app->services.messages[0].text, QStringLiteral("\"00 08\" does not fit in StartingLBA (8 bytes)."));
        QCOMPARE(workingCopy(), before);
        QTRY_COMPARE(item({QStringLiteral("GPT partition entries"), QStringLiteral("Entry 1"), QStringLiteral("StartingLBA")})
                         ->text(StructurePanel::ValueColumn),
                     QStringLiteral("2048"));
    }

    // On a device a field in another sector shows that sector with the field's bytes
    // selected; a value typed there goes into the sector in memory, saved as any sector is.
    void deviceFieldInAnotherSector()
    {
        LoopDevice loop;
        if (!loop.attach(disk))
            QSKIP(qPrintable(loop.error));
        form->setModifiedMarker("kurgjo");
        QVERIFY(form->openDevice(loop.name));
        app->services.reset();
        QTRY_VERIFY(item({QStringLiteral("GPT partition entries"), QStringLiteral("Entry 1"), QStringLiteral("PartitionName")}));
        QTreeWidgetItem *name = item({QStringLiteral("GPT partition entries"), QStringLiteral("Entry 1"), QStringLiteral("PartitionName")});
        tree()->setCurrentItem(name);
        QCOMPARE(form->findChild<QLineEdit *>(QStringLiteral("Edit2"))->text(), QStringLiteral("2"));
        QCOMPARE(form->paneView().viewState().caretOffset, 56);
        QCOMPARE(form->paneView().viewState().selectionLength, 72);
        QTRY_VERIFY(tree()->currentItem());
        QCOMPARE(tree()->currentItem()->text(StructurePanel::NameColumn), QStringLiteral("PartitionName"));

        typeInto(tree()->currentItem(), StructurePanel::ValueColumn, QStringLiteral("device"));
        QTRY_VERIFY(form->session().isModified());
        QByteArray sector(512, '\0');
        QVERIFY(form->session().document()->read(0, sector.data(), 512).ok());
        QCOMPARE(sector.mid(56, 72), utf16(QStringLiteral("device"), 72));
        QVERIFY(!QFile::exists(disk + QStringLiteral(".temp"))); // nothing of the file was opened
        QCOMPARE(AppFixture::readFile(disk).mid(1024 + 56, 72), utf16(QStringLiteral("first"), 72));
        form->setModifiedMarker("kurgjo");
        app->openExisting(disk); // the device is let go before it is detached
    }

    // A read-only device takes no edit: no field opens an editor, Fix Checksums is off.
    void readOnlyDeviceTakesNoEdit()
    {
        LoopDevice loop;
        LoopOptions options;
        options.readOnly = true;
        if (!loop.attach(disk, options))
            QSKIP(qPrintable(loop.error));
        form->setModifiedMarker("kurgjo");
        QVERIFY(form->openDevice(loop.name));
        app->services.reset();
        QTRY_VERIFY(item({QStringLiteral("GPT header"), QStringLiteral("MyLBA")}));
        QTreeWidgetItem *field = item({QStringLiteral("GPT header"), QStringLiteral("MyLBA")});
        QVERIFY(!(field->flags() & Qt::ItemIsEditable));
        QVERIFY(!openEditor(field, StructurePanel::ValueColumn));
        QVERIFY(!form->findChild<QPushButton *>(QStringLiteral("fixChecksumsb"))->isEnabled());
        QVERIFY(!form->session().isModified());
        form->setModifiedMarker("kurgjo");
        app->openExisting(disk); // the device is let go before it is detached
    }

    // A primary header damaged on disk: the summary counts the problem, the header's CRC
    // is marked, and the backup is shown with its entries.
    void damagedPrimaryHeaderIsShown()
    {
        QFile file(disk);
        QVERIFY(file.open(QIODevice::ReadWrite) && file.seek(512 + 48));
        QVERIFY(file.write("\x01", 1) == 1);
        file.close();
        form->setModifiedMarker("kurgjo");
        app->openExisting(disk);
        QTRY_COMPARE(summary()->text(), QStringLiteral("Problems found: 1"));
        QTreeWidgetItem *crc = item({QStringLiteral("GPT header"), QStringLiteral("HeaderCRC32")});
        QVERIFY(crc);
        QVERIFY(crc->text(StructurePanel::MeaningColumn).startsWith(QStringLiteral("CRC does not match")));
        QTreeWidgetItem *kept = item({QStringLiteral("GPT backup partition entries"), QStringLiteral("Entry 1"),
                                      QStringLiteral("PartitionName")});
        QVERIFY(kept);
        QCOMPARE(kept->text(StructurePanel::ValueColumn), QStringLiteral("first"));
    }
};

QTEST_MAIN(TestStructurePanel)
#include "tst_structure_panel.moc"
