// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include "core/structures/field_layout.h"

namespace Structures {

// What is wrong with a field or a structure; the panel words it in the user's language.
struct Problem {
    enum class Kind {
        WrongSignature, // detail: the value the format fixes
        CrcMismatch,    // detail: the CRC the bytes have
        BackupDiffers,  // detail: the primary's value
        PastEnd,        // detail: the last sector there is
        Overlap,        // detail: the other partition
        Unreadable,     // detail: the system's reason
    };
    Kind kind;
    QString detail;
};

// How to read the numbers that count something other than bytes.
struct Units {
    int sectorSize = 512;    // the disk's sectors (LBAs)
    int fatSectorSize = 512; // a FAT file system's own sectors
    qint64 extBlockSize = 1024;
};

// One decoded field, or a record of fields (children). Offsets are the disk's.
struct Field {
    QString name;
    qint64 offset = 0;
    qint64 size = 0;
    QByteArray raw;
    QString value;   // as the format writes it: a number, a text, a GUID
    QString meaning; // the value's name, the flags' names, a size in bytes, a date
    quint64 number = 0; // the value of a number field
    const FieldDefinition *definition = nullptr; // null for a record
    QList<Problem> problems;
    QList<Field> children;

    bool isRecord() const { return definition == nullptr || definition->type == FieldType::Group; }
    // The field named name among the children (records searched too), or nullptr.
    const Field *find(const QString &name) const;
    Field *find(const QString &name);
};

// The fields of layout over bytes (which may be shorter: fields past their end are left
// out), the first byte at disk offset base.
QList<Field> decode(const Layout &layout, const QByteArray &bytes, qint64 base, const Units &units);

// Reads an unsigned number of width bytes at offset in bytes.
quint64 readNumber(const QByteArray &bytes, int offset, int width, ByteOrder order = ByteOrder::Little);

// A GUID in the mixed byte order of GPT and Windows, as upper-case text.
QString guidText(const QByteArray &bytes);

// Why a typed value was refused.
enum class Refusal { None, NotParsed, DoesNotFit, NotEditable };

struct Encoded {
    QByteArray bytes;
    Refusal refusal = Refusal::None;
    bool ok() const { return refusal == Refusal::None; }
};

// The bytes that hold the value typed for a field (a number, a value's name, a text, a
// GUID), exactly the field's size.
Encoded encodeValue(const Field &field, const QString &typed);
// The bytes typed in hex ("AA 55"), exactly the field's size.
Encoded encodeBytes(const Field &field, const QString &typed);

} // namespace Structures
