// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The bytes at the caret read as numbers, characters and times, and a typed value turned
// back into the bytes that hold it: the rules of the data inspector, free of widgets.
namespace DataDecoding {

// The rows, in the order the panel shows them.
enum class Row {
    Binary,
    Int8,
    UInt8,
    Int16,
    UInt16,
    Int32,
    UInt32,
    Int64,
    UInt64,
    Float16,
    Float32,
    Float64,
    Windows1252,
    Utf8,
    Utf16,
    ULeb128,
    SLeb128,
    UnixTime32,
    UnixTime64,
    FileTime,
    DosDateTime,
    Guid,
};
inline constexpr int RowCount = int(Row::Guid) + 1;

// The most bytes any row reads: a GUID's sixteen (a LEB128 number reads ten at most).
inline constexpr int MaxBytes = 16;

// The short English name of a row ("Int16", "UTF-8", ...), which the catalogue translates.
QString rowName(Row row);

// Words the decoded texts use; the panel shows them translated.
inline constexpr char InvalidText[] = "invalid";
inline constexpr char OutOfRangeText[] = "out of range";
// A LEB128 number written in more bytes than it needs shows their count: "5 (3 bytes)".
inline constexpr char LebBytesText[] = "bytes";

// The text of one row for bytes, the bytes from the caret onwards (at most MaxBytes; fewer
// at the end of the document). A row that needs more bytes than are given is empty.
QString decode(Row row, const QByteArray &bytes, bool bigEndian);
// Every row's text, in the order of Row.
QStringList decodeAll(const QByteArray &bytes, bool bigEndian);

// Why a typed value was refused.
enum class Refusal {
    None,
    NotParsed,  // the text is no value of the row
    DoesNotFit, // a value, but the row's bytes cannot hold it
};

struct Encoded {
    QByteArray bytes;
    Refusal refusal = Refusal::None;
    bool ok() const { return refusal == Refusal::None; }
};

// The bytes that hold the value typed for row; a text the row's own decode() gives is
// read back to the same bytes.
Encoded encode(Row row, const QString &text, bool bigEndian);

} // namespace DataDecoding
