// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "core/document/drive_list.h"
#include "core/i18n/message_catalogue.h"
#include "platform/block_device_list.h"
#include "support/fake_block_devices.h"
#include "support/loop_device.h"

namespace {

// The entries' words as the program starts: English.
const MessageCatalogue &english()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const MessageCatalogue texts;
    return texts;
}

// Keeps the order of the entries, so comparing the result checks the sorting within a group as
// well as the texts.
QStringList itemsOf(const QList<BlockDeviceEntry> &entries, BlockDeviceEntry::Group group)
{
    QStringList items;
    for (const BlockDeviceEntry &entry : entries) {
        if (entry.group == group)
            items << DriveList::itemText(entry, english());
    }
    return items;
}

// A sparse image file of `bytes` bytes.
QString makeImage(const QTemporaryDir &dir, const QString &name, qint64 bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    // Growing the file with resize sets its size without writing any data. A failure ends the
    // whole test program, since the tests that call this cannot go on without the image.
    if (!file.open(QIODevice::WriteOnly) || !file.resize(bytes))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// The pointer leads into the caller's list and is valid only while that list lives unchanged. It
// is null when no entry has the name, which the tests also use to show that a device is not
// listed.
const BlockDeviceEntry *entryNamed(const QList<BlockDeviceEntry> &entries, const QString &name)
{
    for (const BlockDeviceEntry &entry : entries) {
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

} // namespace

// The list of devices, from a device tree written by the test and from the machine's own
// tree with loop devices the test attaches.
class TestDriveList : public QObject
{
    Q_OBJECT
private slots:
    void groupsAndTexts()
    {
        // Stands in for the system's device trees. Its sys and dev paths are handed to the
        // listing, so the result does not depend on the machine's own devices.
        FakeBlockDevices system;
        system.device(QStringLiteral("sda"), 500107862016ULL);
        system.device(QStringLiteral("sda1"), 104857600, QStringLiteral("sda"));
        system.device(QStringLiteral("sda2"), 2147483648ULL, QStringLiteral("sda"));
        system.device(QStringLiteral("sda10"), 1048576, QStringLiteral("sda"));
        system.device(QStringLiteral("nvme0n1"), 1073741824ULL * 256);
        system.device(QStringLiteral("nvme0n1p1"), 1048576, QStringLiteral("nvme0n1"));
        system.device(QStringLiteral("loop2"), 1048576);
        system.device(QStringLiteral("loop10"), 3221225472ULL);
        system.device(QStringLiteral("loop3"), 0); // nothing attached
        system.device(QStringLiteral("sr0"), 734003200);
        system.device(QStringLiteral("sr1"), 0);   // no medium
        system.device(QStringLiteral("dm-0"), 1048576);
        system.device(QStringLiteral("md0"), 1048576);
        system.device(QStringLiteral("sdb"), 8589934592ULL, {}, true, false); // no node
        system.label(QStringLiteral("System"), QStringLiteral("sda1"));
        // The doubled backslash puts the four characters \x20 into the label name. The expected
        // text below has a space there, so the listing must decode the escape.
        system.label(QStringLiteral("My\\x20Data"), QStringLiteral("sda2"));
        system.label(QStringLiteral("root"), QStringLiteral("dm-0"));

        const QList<BlockDeviceEntry> entries = listBlockDevices(system.sys, system.dev);
        // Sizes are in units of 1024^3 bytes, rounded down: 500107862016 bytes are about 465.8
        // units and show as 465, and the 1 MiB of loop2 shows as 0. The order is by name with
        // numbers compared by value, not the order in which the devices were added.
        QCOMPARE(itemsOf(entries, BlockDeviceEntry::Group::Physical),
                 QStringList({QStringLiteral("loop2 (0 GB)"), QStringLiteral("loop10 (3 GB)"),
                              QStringLiteral("nvme0n1 (256 GB)"), QStringLiteral("sda (465 GB)"),
                              QStringLiteral("sdb (8 GB) - no access")}));
        // An optical drive shows its name without a size. The drive with size 0 does not appear.
        QCOMPARE(itemsOf(entries, BlockDeviceEntry::Group::Optical),
                 QStringList({QStringLiteral("sr0")}));
        // The name stands in brackets with the label after it. Without a label the space after the
        // bracket stays, as in the entry for md0. Partitions, dm and md devices share this group,
        // and sda10 comes after sda2.
        QCOMPARE(itemsOf(entries, BlockDeviceEntry::Group::Logical),
                 QStringList({QStringLiteral("(dm-0) root"), QStringLiteral("(md0) "),
                              QStringLiteral("(nvme0n1p1) "), QStringLiteral("(sda1) System"),
                              QStringLiteral("(sda2) My Data"), QStringLiteral("(sda10) ")}));

        const BlockDeviceEntry *sda2 = entryNamed(entries, QStringLiteral("sda2"));
        // Ends the test here if the entry is absent, before the next lines read through the
        // pointer.
        QVERIFY(sda2);
        QCOMPARE(sda2->disk, QStringLiteral("sda"));
        QCOMPARE(sda2->sizeBytes, 2147483648ULL);
        QVERIFY(entryNamed(entries, QStringLiteral("sdb"))->readOnly);
        QVERIFY(!entryNamed(entries, QStringLiteral("sda"))->readOnly);
        // A device with nothing in it is not listed, but can still be looked up.
        QVERIFY(!entryNamed(entries, QStringLiteral("loop3")));
        QVERIFY(findBlockDevice(QStringLiteral("loop3"), system.sys, system.dev).has_value());
        // A lookup of a name that exists nowhere gives an empty result, unlike loop3, which exists
        // with size 0.
        QVERIFY(!findBlockDevice(QStringLiteral("sdz"), system.sys, system.dev).has_value());
    }

    void naturalOrder_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        // When one name is the beginning of the other, the shorter comes first.
        QTest::newRow("disk before its partition") << "sda" << "sda1";
        // A plain text comparison would put loop10 first, because the character 1 sorts before 2.
        QTest::newRow("2 before 10") << "loop2" << "loop10";
        QTest::newRow("p2 before p10") << "nvme0n1p2" << "nvme0n1p10";
        QTest::newRow("letters") << "sda" << "sdb";
        // The digits count by value, 1 before 2. Judging by the number of digits alone would put
        // md2 first.
        QTest::newRow("leading zero") << "md01" << "md2";
    }
    void naturalOrder()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        // Checks both directions and a name against itself, because a comparison used for sorting
        // has to be strict: never true both ways, nor for equal names.
        QVERIFY(naturalLess(a, b));
        QVERIFY(!naturalLess(b, a));
        QVERIFY(!naturalLess(a, a));
    }

    // Real loop devices in the machine's own device tree.
    void loopDisk()
    {
        QTemporaryDir dir;
        // Seven sectors of 512 bytes over 2 GiB, 2147487232 in all. The byte count must come back
        // exact, while the text still rounds down to 2 GB.
        const qint64 bytes = 2147483648LL + 512 * 7;
        LoopDevice loop;
        if (!loop.attach(makeImage(dir, QStringLiteral("disk.img"), bytes)))
            QSKIP(qPrintable(loop.error));
        // Called without paths, this reads the machine's own trees, so other devices may be in the
        // list. The test therefore looks only at the loop device it attached.
        const QList<BlockDeviceEntry> entries = listBlockDevices();
        const BlockDeviceEntry *entry = entryNamed(entries, loop.name);
        QVERIFY(entry);
        QCOMPARE(entry->group, BlockDeviceEntry::Group::Physical);
        QCOMPARE(entry->sizeBytes, quint64(bytes));
        QVERIFY(!entry->readOnly);
        QVERIFY(entry->accessible); // the tests run as root
        QCOMPARE(DriveList::itemText(*entry, english()), loop.name + QStringLiteral(" (2 GB)"));
    }

    void loopPartition()
    {
        QTemporaryDir dir;
        const QString image = dir.filePath(QStringLiteral("parted.img"));
        QVERIFY(writePartitionedImage(image));
        LoopDevice loop;
        // The partitions option is needed for the partition check below. Where attaching does not
        // work, the test is skipped rather than failed.
        if (!loop.attach(image, {.partitions = true}))
            QSKIP(qPrintable(loop.error));
        QCOMPARE(loop.partitionNames(), QStringList({loop.name + QStringLiteral("p1")}));
        // Both the disk and the partition are looked up in this one list. That makes the pointer
        // comparison at the end meaningful: the lower address is the earlier entry.
        const QList<BlockDeviceEntry> entries = listBlockDevices();
        const BlockDeviceEntry *part = entryNamed(entries, loop.name + QStringLiteral("p1"));
        QVERIFY(part);
        QCOMPARE(part->group, BlockDeviceEntry::Group::Logical);
        QCOMPARE(part->disk, loop.name);
        // The expected size is 8192 sectors of 512 bytes, which is 4194304 bytes or 4 MiB.
        QCOMPARE(part->sizeBytes, quint64(8192) * 512);
        QCOMPARE(DriveList::itemText(*part, english()), QStringLiteral("(") + loop.name + QStringLiteral("p1) "));
        // The partition follows its disk.
        QVERIFY(entryNamed(entries, loop.name) < part);
    }

    void loopReadOnly()
    {
        QTemporaryDir dir;
        LoopDevice loop;
        // The flag is set on the loop device, not on the image file, which stays writable.
        if (!loop.attach(makeImage(dir, QStringLiteral("ro.img"), 1 << 20), {.readOnly = true}))
            QSKIP(qPrintable(loop.error));
        const std::optional<BlockDeviceEntry> entry = findBlockDevice(loop.name);
        QVERIFY(entry);
        QVERIFY(entry->readOnly);
    }
};

QTEST_GUILESS_MAIN(TestDriveList)
#include "tst_drive_list.moc"
