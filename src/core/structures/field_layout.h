// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>
#include <span>

// The layout of an on-disk structure as data: a table of fields that one decoder reads.
// Adding a structure is adding a table (see layouts.h).
namespace Structures {

enum class FieldType {
    UInt,      // an unsigned number of `width` bytes
    Flags,     // an unsigned number whose value names are bits
    Bytes,     // raw bytes, shown only in hex
    Guid,      // 16 bytes: the first three fields little-endian, the rest as they stand
    Uuid,      // 16 bytes in their stored order (ext's UUIDs)
    Text,      // 8-bit characters, padded with spaces or zeros
    Utf16,     // UTF-16LE characters, padded with zeros
    UnixTime,  // seconds since 1970 (UTC)
    Group,     // `count` records of the layout `sub`, one after the other
};

enum class ByteOrder { Little, Big };

// What a number counts, so that a size is also shown in bytes.
enum class Unit {
    None,
    Bytes,
    Sectors,       // the structure's sectors (512 bytes, or the disk's logical sector)
    FatSectors,    // the file system's own sectors (its bytes-per-sector field)
    Blocks,        // ext's blocks (1024 << s_log_block_size)
    Log2Bytes,     // the value is n: 1024 << n bytes (ext's block size)
    ClusterShift,  // the value is n: 2^n sectors (exFAT)
    SectorShift,   // the value is n: 2^n bytes (exFAT)
};

enum class Shown { Decimal, Hex };

// A name for one value (or, for Flags, one bit mask).
struct ValueName {
    quint64 value;
    const char *name;
};

// A GUID (as text, upper case) and its name.
struct GuidName {
    const char *guid;
    const char *name;
};

struct Layout;

struct FieldDefinition {
    const char *name;
    int offset;           // from the start of the structure
    FieldType type;
    int width;            // bytes of one element (of the whole text for Text/Utf16)
    ByteOrder order = ByteOrder::Little;
    int count = 1;        // elements (Group: records; UInt: an array of numbers)
    Shown shown = Shown::Decimal;
    Unit unit = Unit::None;
    std::span<const ValueName> names = {};
    std::span<const GuidName> guids = {};
    const Layout *sub = nullptr; // Group: the record's layout
    // The format fixes the value (a signature): another one is marked as a problem.
    bool hasExpected = false;
    quint64 expected = 0;
    char pad = 0; // Text: what fills the rest after the characters (FAT pads with spaces)
};

struct Layout {
    const char *name;
    int size;
    std::span<const FieldDefinition> fields;
};

} // namespace Structures
