// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

// One block device the kernel knows, as its device tree describes it.
struct BlockDeviceEntry {
    enum class Group { Physical, Optical, Logical };

    QString name;        // the kernel's name: sda, nvme0n1p2, loop0, sr0, dm-1
    QString disk;        // the whole disk it lies on: the name itself for a whole disk
    QString number;      // the kernel's device number, "major:minor"
    Group group = Group::Physical;
    quint64 sizeBytes = 0;
    bool readOnly = false;  // the kernel refuses writes to it
    bool removable = false;
    QString model;          // the drive's model, where the kernel reports one
    QString label;          // the file-system label, where one is known
    bool accessible = false; // this user may open /dev/<name> for reading
};

// The block devices of the system, read from the kernel's device tree under sysRoot
// ("/sys") and the device folder devRoot ("/dev"); nothing is opened. Whole disks with
// their partitions after them, in natural name order; devices of size 0 (a loop device
// with nothing attached, a drive without a medium) are left out.
QList<BlockDeviceEntry> listBlockDevices(const QString &sysRoot = QStringLiteral("/sys"),
                                         const QString &devRoot = QStringLiteral("/dev"));

// The entry of one device by its kernel name, from the same tree (size 0 included);
// nothing when the kernel does not know it.
std::optional<BlockDeviceEntry> findBlockDevice(const QString &name,
                                 const QString &sysRoot = QStringLiteral("/sys"),
                                 const QString &devRoot = QStringLiteral("/dev"));

// A file-system label as the device folder's by-label links spell it, with their \xNN
// escapes decoded ("My\x20Disk" is "My Disk").
QString decodeLabel(const QString &linkName);

// The first line of a small attribute file of the device tree, trimmed; empty when it
// cannot be read.
QString deviceTreeAttribute(const QString &path);

// "sda" before "sda1" before "sda2" before "sda10" before "sdb": digits compare as numbers.
bool naturalLess(const QString &a, const QString &b);
