// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/structures/layouts.h"

#include <iterator>

namespace Structures::Layouts {

namespace {

// Builds a plain unsigned field. Whatever is not passed keeps FieldDefinition's defaults:
// little-endian, one element, no expected value. names is a span, which does not own its elements,
// so pass an array that lives as long as the program, as the tables here do.
constexpr FieldDefinition number(const char *name, int offset, int width, Shown shown = Shown::Decimal,
                           Unit unit = Unit::None, std::span<const ValueName> names = {})
{
    // The braces fill the first four members by position (name, offset, type, width) and leave the
    // rest to their default initialisers. Reordering those members in FieldDefinition would break
    // every builder here.
    FieldDefinition f{name, offset, FieldType::UInt, width};
    f.shown = shown;
    f.unit = unit;
    f.names = names;
    return f;
}

// Differs from number() in how the names are read: each one stands for a bit mask, so several can
// apply to one value. 0x6 in a field with names for 0x2 and 0x4 carries both.
constexpr FieldDefinition flags(const char *name, int offset, int width, std::span<const ValueName> names)
{
    FieldDefinition f{name, offset, FieldType::Flags, width};
    f.shown = Shown::Hex;
    f.names = names;
    return f;
}

// expected is the number after the little-endian read, not the bytes as they stand on the disk:
// 0xAA55 matches the bytes 55 AA.
constexpr FieldDefinition signature(const char *name, int offset, int width, quint64 expected)
{
    FieldDefinition f{name, offset, FieldType::UInt, width};
    f.shown = Shown::Hex;
    // A separate switch, because 0 is a possible expected value and could not also mean "nothing
    // expected".
    f.hasExpected = true;
    f.expected = expected;
    return f;
}

// width is the length of the whole run and count stays 1, so the run is one field rather than an
// array of bytes.
constexpr FieldDefinition bytes(const char *name, int offset, int width)
{
    return FieldDefinition{name, offset, FieldType::Bytes, width};
}

// For text filled up with zeros, since pad keeps its default of 0. Use spaced() where the format
// fills with spaces.
constexpr FieldDefinition text(const char *name, int offset, int width)
{
    return FieldDefinition{name, offset, FieldType::Text, width};
}

// The pad character matters when text is written as well as read: a three-letter label in an
// 11-byte field needs eight spaces after it, not eight zeros.
constexpr FieldDefinition spaced(const char *name, int offset, int width)
{
    FieldDefinition f{name, offset, FieldType::Text, width};
    f.pad = ' ';
    return f;
}

// For the types that need no further settings, such as Uuid, UnixTime and Utf16. For Utf16, width
// counts bytes and not characters.
constexpr FieldDefinition typed(const char *name, int offset, FieldType type, int width)
{
    return FieldDefinition{name, offset, type, width};
}

// The width is fixed at 16. The names are matched as upper-case text, so an entry written in lower
// case in a GuidName table would break that table's rule.
constexpr FieldDefinition guid(const char *name, int offset, std::span<const GuidName> names = {})
{
    FieldDefinition f{name, offset, FieldType::Guid, 16};
    f.guids = names;
    return f;
}

// The record's own size becomes the width, so record i starts at offset + i * sub.size. Only the
// address of sub is kept: it must be a layout with static storage, never a temporary.
constexpr FieldDefinition group(const char *name, int offset, const Layout &sub, int count)
{
    FieldDefinition f{name, offset, FieldType::Group, sub.size};
    f.count = count;
    f.sub = &sub;
    return f;
}

// --- MBR and EBR ----------------------------------------------------------------------

constexpr ValueName MbrTypes[] = {
    {0x00, "Empty"}, {0x01, "FAT12"}, {0x04, "FAT16 <32M"}, {0x05, "Extended"},
    {0x06, "FAT16"}, {0x07, "HPFS/NTFS/exFAT"}, {0x0b, "W95 FAT32"}, {0x0c, "W95 FAT32 (LBA)"},
    {0x0e, "W95 FAT16 (LBA)"}, {0x0f, "W95 Ext'd (LBA)"}, {0x11, "Hidden FAT12"},
    {0x14, "Hidden FAT16 <32M"}, {0x16, "Hidden FAT16"}, {0x17, "Hidden HPFS/NTFS"},
    {0x1b, "Hidden W95 FAT32"}, {0x1c, "Hidden W95 FAT32 (LBA)"}, {0x1e, "Hidden W95 FAT16 (LBA)"},
    {0x27, "Hidden NTFS WinRE"}, {0x42, "SFS"}, {0x82, "Linux swap / Solaris"}, {0x83, "Linux"},
    {0x85, "Linux extended"}, {0x86, "NTFS volume set"}, {0x87, "NTFS volume set"},
    {0x8e, "Linux LVM"}, {0xa5, "FreeBSD"}, {0xa6, "OpenBSD"}, {0xa8, "Darwin UFS"},
    {0xa9, "NetBSD"}, {0xaf, "HFS / HFS+"}, {0xee, "GPT"}, {0xef, "EFI (FAT-12/16/32)"},
    {0xfb, "VMware VMFS"}, {0xfd, "Linux raid autodetect"},
};

// Whole values, not bits: a byte such as 0x81 has no name here, although it contains 0x80.
constexpr ValueName BootIndicator[] = {{0x00, "not active"}, {0x80, "active"}};

// Offsets count from the start of the record, not of the sector. In the MBR's second record,
// StartingLBA is at 446 + 16 + 8 = 470. The two LBA fields count the disk's logical sectors, so a
// SizeInLBA of 2048 is 1 MiB with 512-byte sectors and 8 MiB with 4096-byte ones.
constexpr FieldDefinition MbrRecordFields[] = {
    number("BootIndicator", 0, 1, Shown::Hex, Unit::None, BootIndicator),
    bytes("StartingCHS", 1, 3),
    number("OSType", 4, 1, Shown::Hex, Unit::None, MbrTypes),
    bytes("EndingCHS", 5, 3),
    number("StartingLBA", 8, 4, Shown::Decimal, Unit::Sectors),
    number("SizeInLBA", 12, 4, Shown::Decimal, Unit::Sectors),
};
// The size is also the step between records in group(), so it must stay 16 even if a field is left
// out of the table.
constexpr Layout MbrRecord{"Partition record", 16, MbrRecordFields};

// The fields cover the sector without a gap: the four records fill 446 to 509 (4 * 16 bytes), and
// the signature follows at 510.
constexpr FieldDefinition MbrFields[] = {
    bytes("BootCode", 0, 440),
    number("UniqueMBRDiskSignature", 440, 4, Shown::Hex),
    number("Unknown", 444, 2, Shown::Hex),
    group("PartitionRecord", 446, MbrRecord, 4),
    signature("Signature", 510, 2, 0xAA55),
};
// The size stays 512 on a disk with 4096-byte sectors as well, where the signature is still at 510
// and not at the sector's end.
constexpr Layout Mbr{"MBR", 512, MbrFields};

// --- GPT ------------------------------------------------------------------------------

constexpr GuidName GptTypes[] = {
    {"00000000-0000-0000-0000-000000000000", "Unused entry"},
    {"C12A7328-F81F-11D2-BA4B-00A0C93EC93B", "EFI system partition"},
    {"024DEE41-33E7-11D3-9D69-0008C781F39F", "MBR partition scheme"},
    {"21686148-6449-6E6F-744E-656564454649", "BIOS boot partition"},
    {"E3C9E316-0B5C-4DB8-817D-F92DF00215AE", "Microsoft reserved"},
    {"EBD0A0A2-B9E5-4433-87C0-68B6B72699C7", "Microsoft basic data"},
    {"DE94BBA4-06D1-4D40-A16A-BFD50179D6AC", "Windows recovery environment"},
    {"5808C8AA-7E8F-42E0-85D2-E1E90434CFB3", "Windows LDM metadata"},
    {"AF9B60A0-1431-4F62-BC68-3311714A69AD", "Windows LDM data"},
    {"0FC63DAF-8483-4772-8E79-3D69D8477DE4", "Linux filesystem"},
    {"0657FD6D-A4AB-43C4-84E5-0933C84B4F4F", "Linux swap"},
    {"E6D6D379-F507-44C2-A23C-238F2A3DF928", "Linux LVM"},
    {"A19D880F-05FC-4D3B-A006-743F0F84911E", "Linux RAID"},
    {"933AC7E1-2EB4-4F13-B844-0E14E2AEF915", "Linux /home"},
    {"4F68BCE3-E8CD-4DB1-96E7-FBCAF984B709", "Linux x86-64 root (/)"},
    {"BC13C2FF-59E6-4262-A352-B275FD6F7172", "Linux extended boot"},
    {"48465300-0000-11AA-AA11-00306543ECAC", "Apple HFS/HFS+"},
    {"7C3457EF-0000-11AA-AA11-00306543ECAC", "Apple APFS"},
    {"516E7CB4-6ECF-11D6-8FF8-00022D09712B", "FreeBSD disklabel"},
};

// The masks need 1ull: shifting a plain int by 60 or more is undefined. GPT leaves bits 48 to 63
// to the partition type, so the last three names follow the convention of basic data partitions
// and may mean something else for other types.
constexpr ValueName GptAttributes[] = {
    {1ull << 0, "Required partition"},
    {1ull << 1, "No block IO protocol"},
    {1ull << 2, "Legacy BIOS bootable"},
    {1ull << 60, "Read-only"},
    {1ull << 62, "Hidden"},
    {1ull << 63, "Do not automount"},
};

// The signature is text here, so the table carries no expected value for it, unlike the MBR's.
// HeaderCRC32 is calculated over HeaderSize bytes with its own four bytes taken as zero. The LBA
// fields have no unit, as they are positions on the disk and not sizes.
constexpr FieldDefinition GptHeaderFields[] = {
    text("Signature", 0, 8),
    number("Revision", 8, 4, Shown::Hex),
    number("HeaderSize", 12, 4, Shown::Decimal, Unit::Bytes),
    number("HeaderCRC32", 16, 4, Shown::Hex),
    number("Reserved", 20, 4, Shown::Hex),
    number("MyLBA", 24, 8),
    number("AlternateLBA", 32, 8),
    number("FirstUsableLBA", 40, 8),
    number("LastUsableLBA", 48, 8),
    guid("DiskGUID", 56),
    number("PartitionEntryLBA", 72, 8),
    number("NumberOfPartitionEntries", 80, 4),
    number("SizeOfPartitionEntry", 84, 4, Shown::Decimal, Unit::Bytes),
    number("PartitionEntryArrayCRC32", 88, 4, Shown::Hex),
};
// 92 is the end of the last field (88 + 4). The header on the disk gives its own length in
// HeaderSize, so a checksum has to go by that field and not by this number.
constexpr Layout GptHeader{"GPT header", 92, GptHeaderFields};

// EndingLBA is the last sector that belongs to the partition: 2048 to 4095 is 2048 sectors, not
// 2047. The name's 72 bytes hold 36 UTF-16 units and end the entry at 128.
constexpr FieldDefinition GptEntryFields[] = {
    guid("PartitionTypeGUID", 0, GptTypes),
    guid("UniquePartitionGUID", 16),
    number("StartingLBA", 32, 8),
    number("EndingLBA", 40, 8),
    flags("Attributes", 48, 8, GptAttributes),
    typed("PartitionName", 56, FieldType::Utf16, 72),
};
// The part of an entry that is decoded. The step from one entry to the next is the header's
// SizeOfPartitionEntry, which may be larger than 128.
constexpr Layout GptEntry{"GPT partition entry", 128, GptEntryFields};

// --- FAT ------------------------------------------------------------------------------

constexpr ValueName FatMedia[] = {{0xf0, "removable"}, {0xf8, "fixed"}};
// Tells which of the volume ID, label and type fields after it are filled in. Both FAT layouts use
// it, at offset 38 and at offset 66.
constexpr ValueName BootSig[] = {{0x29, "volume ID, label and type follow"}, {0x28, "volume ID follows"}};

// The first 36 bytes, which are the same in FAT12, FAT16 and FAT32. The two tables below copy
// these elements by index, so an element inserted in the middle shifts the later ones, and an
// added one appears in neither table until its index is listed there. FatSectors are counted in
// BPB_BytsPerSec: 32 reserved sectors of 512 bytes are 16384 bytes.
constexpr FieldDefinition FatCommon[] = {
    bytes("BS_jmpBoot", 0, 3),
    spaced("BS_OEMName", 3, 8),
    number("BPB_BytsPerSec", 11, 2, Shown::Decimal, Unit::Bytes),
    number("BPB_SecPerClus", 13, 1),
    number("BPB_RsvdSecCnt", 14, 2, Shown::Decimal, Unit::FatSectors),
    number("BPB_NumFATs", 16, 1),
    number("BPB_RootEntCnt", 17, 2),
    number("BPB_TotSec16", 19, 2, Shown::Decimal, Unit::FatSectors),
    number("BPB_Media", 21, 1, Shown::Hex, Unit::None, FatMedia),
    number("BPB_FATSz16", 22, 2, Shown::Decimal, Unit::FatSectors),
    number("BPB_SecPerTrk", 24, 2),
    number("BPB_NumHeads", 26, 2),
    number("BPB_HiddSec", 28, 4, Shown::Decimal, Unit::FatSectors),
    number("BPB_TotSec32", 32, 4, Shown::Decimal, Unit::FatSectors),
};

// An array cannot be spliced into another initialiser, hence the single elements. From offset 36
// on, this table and the FAT32 one disagree: byte 38 is BS_BootSig here but lies inside
// BPB_FATSz32 there, so the FAT type must be settled before a layout is chosen. The boot code from
// 62 to 509 has no field.
constexpr FieldDefinition Fat16Fields[] = {
    FatCommon[0], FatCommon[1], FatCommon[2], FatCommon[3], FatCommon[4], FatCommon[5],
    FatCommon[6], FatCommon[7], FatCommon[8], FatCommon[9], FatCommon[10], FatCommon[11],
    FatCommon[12], FatCommon[13],
    number("BS_DrvNum", 36, 1, Shown::Hex),
    number("BS_Reserved1", 37, 1, Shown::Hex),
    number("BS_BootSig", 38, 1, Shown::Hex, Unit::None, BootSig),
    number("BS_VolID", 39, 4, Shown::Hex),
    spaced("BS_VolLab", 43, 11),
    spaced("BS_FilSysType", 54, 8),
    signature("Signature_word", 510, 2, 0xAA55),
};
// Serves FAT12 and FAT16 alike, as their boot sectors have the same fields. The two differ in the
// number of clusters, which has to be calculated from the fields.
constexpr Layout Fat16BootSector{"FAT boot sector", 512, Fat16Fields};

// Only the single-bit flag is named. The low four bits hold the number of the active FAT, which is
// a number and not a set of flags.
constexpr ValueName FatExtFlags[] = {{0x80, "only one FAT active"}};

// FAT32 puts 28 more bytes before the drive number, which moves the tail from 36 to 64.
// BPB_FATSz16 is 0 on such a volume and the FAT's size is in BPB_FATSz32. BPB_FSInfo and
// BPB_BkBootSec are sector numbers within the volume, so they have no size unit.
constexpr FieldDefinition Fat32Fields[] = {
    FatCommon[0], FatCommon[1], FatCommon[2], FatCommon[3], FatCommon[4], FatCommon[5],
    FatCommon[6], FatCommon[7], FatCommon[8], FatCommon[9], FatCommon[10], FatCommon[11],
    FatCommon[12], FatCommon[13],
    number("BPB_FATSz32", 36, 4, Shown::Decimal, Unit::FatSectors),
    flags("BPB_ExtFlags", 40, 2, FatExtFlags),
    number("BPB_FSVer", 42, 2, Shown::Hex),
    number("BPB_RootClus", 44, 4),
    number("BPB_FSInfo", 48, 2),
    number("BPB_BkBootSec", 50, 2),
    bytes("BPB_Reserved", 52, 12),
    number("BS_DrvNum", 64, 1, Shown::Hex),
    number("BS_Reserved1", 65, 1, Shown::Hex),
    number("BS_BootSig", 66, 1, Shown::Hex, Unit::None, BootSig),
    number("BS_VolID", 67, 4, Shown::Hex),
    spaced("BS_VolLab", 71, 11),
    spaced("BS_FilSysType", 82, 8),
    signature("Signature_word", 510, 2, 0xAA55),
};
constexpr Layout Fat32BootSector{"FAT32 boot sector", 512, Fat32Fields};

// The last signature is read as four bytes, so its low half covers two zero bytes and 55 AA lands
// at 510. A free count or next-free hint of 0xFFFFFFFF means "not known", not a real number. The
// reserved stretches between the fields are left out.
constexpr FieldDefinition FsInfoFields[] = {
    signature("FSI_LeadSig", 0, 4, 0x41615252),
    signature("FSI_StrucSig", 484, 4, 0x61417272),
    number("FSI_Free_Count", 488, 4),
    number("FSI_Nxt_Free", 492, 4),
    signature("FSI_TrailSig", 508, 4, 0xAA550000),
};
constexpr Layout FsInfo{"FSInfo", 512, FsInfoFields};

// --- ext2/3/4 -------------------------------------------------------------------------

constexpr ValueName ExtState[] = {{0x1, "clean"}, {0x2, "errors"}, {0x4, "orphans being recovered"}};
// Numbers to choose one from, not masks, unlike the state flags: 3 is "Panic" and not 1 and 2
// together.
constexpr ValueName ExtErrors[] = {{1, "Continue"}, {2, "Remount read-only"}, {3, "Panic"}};
constexpr ValueName ExtOs[] = {{0, "Linux"}, {1, "Hurd"}, {2, "Masix"}, {3, "FreeBSD"}, {4, "Lites"}};
constexpr ValueName ExtRevision[] = {{0, "original"}, {1, "dynamic"}};
// An implementation that does not know one of these bits may still mount the file system for
// reading and writing.
constexpr ValueName ExtCompat[] = {
    {0x1, "dir_prealloc"}, {0x2, "imagic_inodes"}, {0x4, "has_journal"}, {0x8, "ext_attr"},
    {0x10, "resize_inode"}, {0x20, "dir_index"}, {0x200, "sparse_super2"}, {0x400, "fast_commit"},
    {0x1000, "orphan_file"},
};
// An unknown bit here forbids mounting altogether, so the same mask must not be looked up in
// another set: 0x4 is needs_recovery here and has_journal in the compatible set.
constexpr ValueName ExtIncompat[] = {
    {0x1, "compression"}, {0x2, "filetype"}, {0x4, "needs_recovery"}, {0x8, "journal_dev"},
    {0x10, "meta_bg"}, {0x40, "extent"}, {0x80, "64bit"}, {0x100, "mmp"}, {0x200, "flex_bg"},
    {0x400, "ea_inode"}, {0x1000, "dirdata"}, {0x2000, "metadata_csum_seed"},
    {0x4000, "large_dir"}, {0x8000, "inline_data"}, {0x10000, "encrypt"}, {0x20000, "casefold"},
};
// With an unknown bit from this set, the file system may be mounted for reading only.
constexpr ValueName ExtRoCompat[] = {
    {0x1, "sparse_super"}, {0x2, "large_file"}, {0x4, "btree_dir"}, {0x8, "huge_file"},
    {0x10, "uninit_bg"}, {0x20, "dir_nlink"}, {0x40, "extra_isize"}, {0x100, "quota"},
    {0x200, "bigalloc"}, {0x400, "metadata_csum"}, {0x1000, "read-only"}, {0x2000, "project"},
    {0x8000, "verity"}, {0x10000, "orphan_present"},
};
constexpr ValueName ExtHash[] = {{0, "legacy"}, {1, "half_md4"}, {2, "tea"}, {3, "legacy_unsigned"},
                                 {4, "half_md4_unsigned"}, {5, "tea_unsigned"}, {6, "siphash"}};
constexpr ValueName ExtChecksumType[] = {{1, "crc32c"}};

// Offsets count from the superblock, which itself starts 1024 bytes into the partition. Block
// counts are split: the full count is (hi << 32) + lo, so hi 1 and lo 0 are 4294967296 blocks. The
// hi halves have no unit because they are no block count by themselves. s_log_block_size is an
// exponent: 2 gives 1024 << 2 = 4096 bytes. Bytes 380 to 1019 have no field, though s_checksum
// covers them too.
constexpr FieldDefinition ExtFields[] = {
    number("s_inodes_count", 0, 4),
    number("s_blocks_count_lo", 4, 4, Shown::Decimal, Unit::Blocks),
    number("s_r_blocks_count_lo", 8, 4, Shown::Decimal, Unit::Blocks),
    number("s_free_blocks_count_lo", 12, 4, Shown::Decimal, Unit::Blocks),
    number("s_free_inodes_count", 16, 4),
    number("s_first_data_block", 20, 4),
    number("s_log_block_size", 24, 4, Shown::Decimal, Unit::Log2Bytes),
    number("s_log_cluster_size", 28, 4, Shown::Decimal, Unit::Log2Bytes),
    number("s_blocks_per_group", 32, 4),
    number("s_clusters_per_group", 36, 4),
    number("s_inodes_per_group", 40, 4),
    typed("s_mtime", 44, FieldType::UnixTime, 4),
    typed("s_wtime", 48, FieldType::UnixTime, 4),
    number("s_mnt_count", 52, 2),
    number("s_max_mnt_count", 54, 2),
    signature("s_magic", 56, 2, 0xEF53),
    flags("s_state", 58, 2, ExtState),
    number("s_errors", 60, 2, Shown::Decimal, Unit::None, ExtErrors),
    number("s_minor_rev_level", 62, 2),
    typed("s_lastcheck", 64, FieldType::UnixTime, 4),
    number("s_checkinterval", 68, 4),
    number("s_creator_os", 72, 4, Shown::Decimal, Unit::None, ExtOs),
    number("s_rev_level", 76, 4, Shown::Decimal, Unit::None, ExtRevision),
    number("s_def_resuid", 80, 2),
    number("s_def_resgid", 82, 2),
    number("s_first_ino", 84, 4),
    number("s_inode_size", 88, 2, Shown::Decimal, Unit::Bytes),
    number("s_block_group_nr", 90, 2),
    flags("s_feature_compat", 92, 4, ExtCompat),
    flags("s_feature_incompat", 96, 4, ExtIncompat),
    flags("s_feature_ro_compat", 100, 4, ExtRoCompat),
    typed("s_uuid", 104, FieldType::Uuid, 16),
    text("s_volume_name", 120, 16),
    text("s_last_mounted", 136, 64),
    number("s_algorithm_usage_bitmap", 200, 4, Shown::Hex),
    number("s_prealloc_blocks", 204, 1),
    number("s_prealloc_dir_blocks", 205, 1),
    number("s_reserved_gdt_blocks", 206, 2, Shown::Decimal, Unit::Blocks),
    typed("s_journal_uuid", 208, FieldType::Uuid, 16),
    number("s_journal_inum", 224, 4),
    number("s_journal_dev", 228, 4),
    number("s_last_orphan", 232, 4),
    bytes("s_hash_seed", 236, 16),
    number("s_def_hash_version", 252, 1, Shown::Decimal, Unit::None, ExtHash),
    number("s_jnl_backup_type", 253, 1),
    number("s_desc_size", 254, 2, Shown::Decimal, Unit::Bytes),
    number("s_default_mount_opts", 256, 4, Shown::Hex),
    number("s_first_meta_bg", 260, 4),
    typed("s_mkfs_time", 264, FieldType::UnixTime, 4),
    bytes("s_jnl_blocks", 268, 68),
    number("s_blocks_count_hi", 336, 4),
    number("s_r_blocks_count_hi", 340, 4),
    number("s_free_blocks_count_hi", 344, 4),
    number("s_min_extra_isize", 348, 2, Shown::Decimal, Unit::Bytes),
    number("s_want_extra_isize", 350, 2, Shown::Decimal, Unit::Bytes),
    number("s_flags", 352, 4, Shown::Hex),
    number("s_raid_stride", 356, 2),
    number("s_mmp_interval", 358, 2),
    number("s_mmp_block", 360, 8),
    number("s_raid_stripe_width", 368, 4),
    number("s_log_groups_per_flex", 372, 1),
    number("s_checksum_type", 373, 1, Shown::Decimal, Unit::None, ExtChecksumType),
    number("s_kbytes_written", 376, 8),
    number("s_checksum", 1020, 4, Shown::Hex),
};
// 1024 bytes whatever the file system's block size is.
constexpr Layout ExtSuperblock{"ext superblock", 1024, ExtFields};

// --- exFAT ----------------------------------------------------------------------------

constexpr ValueName ExfatFlags[] = {{0x1, "ActiveFat: second FAT"}, {0x2, "VolumeDirty"}, {0x4, "MediaFailure"},
                                    {0x8, "ClearToZero"}};

// A one-byte exponent, which only its unit turns into a size. Without SectorShift or ClusterShift
// the value would look like a plain count.
FieldDefinition shifted(const char *name, int offset, Unit unit)
{
    FieldDefinition f{name, offset, FieldType::UInt, 1};
    f.unit = unit;
    return f;
}

// shifted() is not constexpr, so this table may be filled at program start: initialisers of static
// objects in other files must not read it. BytesPerSectorShift 9 means 512-byte sectors, and
// SectorsPerClusterShift 3 then means 8 sectors, 4096 bytes. The two fields that the boot checksum
// leaves out are the bytes 106, 107 and 112.
const FieldDefinition ExfatFields[] = {
    bytes("JumpBoot", 0, 3),
    text("FileSystemName", 3, 8),
    bytes("MustBeZero", 11, 53),
    number("PartitionOffset", 64, 8, Shown::Decimal, Unit::FatSectors),
    number("VolumeLength", 72, 8, Shown::Decimal, Unit::FatSectors),
    number("FatOffset", 80, 4, Shown::Decimal, Unit::FatSectors),
    number("FatLength", 84, 4, Shown::Decimal, Unit::FatSectors),
    number("ClusterHeapOffset", 88, 4, Shown::Decimal, Unit::FatSectors),
    number("ClusterCount", 92, 4),
    number("FirstClusterOfRootDirectory", 96, 4),
    number("VolumeSerialNumber", 100, 4, Shown::Hex),
    number("FileSystemRevision", 104, 2, Shown::Hex),
    flags("VolumeFlags", 106, 2, ExfatFlags),
    shifted("BytesPerSectorShift", 108, Unit::SectorShift),
    shifted("SectorsPerClusterShift", 109, Unit::ClusterShift),
    number("NumberOfFats", 110, 1),
    number("DriveSelect", 111, 1, Shown::Hex),
    number("PercentInUse", 112, 1),
    bytes("Reserved", 113, 7),
    bytes("BootCode", 120, 390),
    signature("BootSignature", 510, 2, 0xAA55),
};
// Describes the first 512 bytes. With larger sectors the boot signature stays at 510 and the rest
// of the sector is outside this layout.
const Layout ExfatBootSector{"exFAT boot sector", 512, ExfatFields};

// The sector is one 32-bit checksum over and over: 512 / 4 = 128 copies, the first as a field of
// its own and 127 as an array. No builder sets a count on a number, so a lambda called on the spot
// does it.
const FieldDefinition ExfatChecksum512[] = {
    number("BootChecksum", 0, 4, Shown::Hex),
    [] { FieldDefinition f{"BootChecksum (repeated)", 4, FieldType::UInt, 4}; f.count = 127; f.shown = Shown::Hex; return f; }(),
};
// The same for a sector of 4096 bytes: 4096 / 4 = 1024 copies, 1 + 1023. The count must change
// with the size in the layout, or the array would end short of the sector or run past it.
const FieldDefinition ExfatChecksum4096[] = {
    number("BootChecksum", 0, 4, Shown::Hex),
    [] { FieldDefinition f{"BootChecksum (repeated)", 4, FieldType::UInt, 4}; f.count = 1023; f.shown = Shown::Hex; return f; }(),
};
const Layout ExfatChecksumSector512{"exFAT boot checksum", 512, ExfatChecksum512};
const Layout ExfatChecksumSector4096{"exFAT boot checksum", 4096, ExfatChecksum4096};

// --- NTFS -----------------------------------------------------------------------------

constexpr FieldDefinition NtfsFields[] = {
    bytes("JumpBoot", 0, 3),
    text("OEMID", 3, 8),
    number("BytesPerSector", 11, 2, Shown::Decimal, Unit::Bytes),
    number("SectorsPerCluster", 13, 1),
    number("ReservedSectors", 14, 2),
    bytes("Unused", 16, 5),
    number("MediaDescriptor", 21, 1, Shown::Hex, Unit::None, FatMedia),
    number("Unused2", 22, 2),
    number("SectorsPerTrack", 24, 2),
    number("NumberOfHeads", 26, 2),
    number("HiddenSectors", 28, 4, Shown::Decimal, Unit::FatSectors),
    number("Unused3", 32, 4, Shown::Hex),
    number("Unused4", 36, 4, Shown::Hex),
    number("TotalSectors", 40, 8, Shown::Decimal, Unit::FatSectors),
    number("MftClusterNumber", 48, 8),
    number("MftMirrClusterNumber", 56, 8),
    number("ClustersPerFileRecordSegment", 64, 1, Shown::Hex),
    bytes("Reserved", 65, 3),
    number("ClustersPerIndexBuffer", 68, 1, Shown::Hex),
    bytes("Reserved2", 69, 3),
    number("VolumeSerialNumber", 72, 8, Shown::Hex),
    number("Checksum", 80, 4, Shown::Hex),
    bytes("BootstrapCode", 84, 426),
    signature("EndOfSectorMarker", 510, 2, 0xAA55),
};
// The two ClustersPer... bytes are read as unsigned, but NTFS means them as signed: a positive one
// counts clusters, a negative one -n stands for 2^n bytes. 0xF6 is -10, so a file record has 1024
// bytes. FatSectors here go by this sector's own BytesPerSector field.
constexpr Layout NtfsBootSector{"NTFS boot sector", 512, NtfsFields};

// --- ISO 9660 -------------------------------------------------------------------------

constexpr FieldDefinition bigEndian(const char *name, int offset, int width)
{
    FieldDefinition f{name, offset, FieldType::UInt, width};
    // ISO 9660 stores many numbers twice, little-endian and then big-endian. 256 in four bytes is
    // 00 01 00 00 followed by 00 00 01 00, and reading the second copy in the default order would
    // give 65536.
    f.order = ByteOrder::Big;
    return f;
}

// VolumeSpaceSize has both copies as fields, so an edit of one leaves the other as it was. The
// other doubled numbers show only their little-endian half: VolumeSetSize takes bytes 120 and 121,
// and its second copy at 122 has no field. Type M path tables are big-endian by definition, so
// their locations exist in that order alone.
constexpr FieldDefinition IsoFields[] = {
    number("VolumeDescriptorType", 0, 1),
    text("StandardIdentifier", 1, 5),
    number("VolumeDescriptorVersion", 6, 1),
    spaced("SystemIdentifier", 8, 32),
    spaced("VolumeIdentifier", 40, 32),
    number("VolumeSpaceSize", 80, 4),
    bigEndian("VolumeSpaceSize (big-endian)", 84, 4),
    number("VolumeSetSize", 120, 2),
    number("VolumeSequenceNumber", 124, 2),
    number("LogicalBlockSize", 128, 2, Shown::Decimal, Unit::Bytes),
    number("PathTableSize", 132, 4, Shown::Decimal, Unit::Bytes),
    number("TypeLPathTableLocation", 140, 4),
    number("OptionalTypeLPathTableLocation", 144, 4),
    bigEndian("TypeMPathTableLocation", 148, 4),
    bigEndian("OptionalTypeMPathTableLocation", 152, 4),
    bytes("RootDirectoryRecord", 156, 34),
    spaced("VolumeSetIdentifier", 190, 128),
    spaced("PublisherIdentifier", 318, 128),
    spaced("DataPreparerIdentifier", 446, 128),
    spaced("ApplicationIdentifier", 574, 128),
    spaced("CopyrightFileIdentifier", 702, 37),
    spaced("AbstractFileIdentifier", 739, 37),
    spaced("BibliographicFileIdentifier", 776, 37),
    text("VolumeCreationDateAndTime", 813, 17),
    text("VolumeModificationDateAndTime", 830, 17),
    text("VolumeExpirationDateAndTime", 847, 17),
    text("VolumeEffectiveDateAndTime", 864, 17),
    number("FileStructureVersion", 881, 1),
};
// A whole 2048-byte descriptor, though the last field ends at 882. The rest is not decoded.
constexpr Layout IsoPvd{"ISO 9660 primary volume descriptor", 2048, IsoFields};

} // namespace

// The tables have internal linkage, so other files reach them through these functions. The
// references are to static objects and stay valid for the whole run.
const Layout &exfatBootSector() { return ExfatBootSector; }
const Layout &exfatChecksumSector(int bytesPerSector)
{
    // Only two sizes have a layout. A sector of 1024 or 2048 bytes gets the 512-byte one, which
    // describes its first 128 copies of the checksum.
    return bytesPerSector >= 4096 ? ExfatChecksumSector4096 : ExfatChecksumSector512;
}
const Layout &ntfsBootSector() { return NtfsBootSector; }
const Layout &isoPrimaryVolumeDescriptor() { return IsoPvd; }

const Layout &mbr() { return Mbr; }
const Layout &gptHeader() { return GptHeader; }
// One entry, not the array. The number of entries and their spacing come from the header.
const Layout &gptEntry() { return GptEntry; }
// The FAT12 and FAT16 form. A FAT32 volume needs fat32BootSector(), because the fields after
// offset 36 differ.
const Layout &fatBootSector() { return Fat16BootSector; }
const Layout &fat32BootSector() { return Fat32BootSector; }
const Layout &fatFsInfo() { return FsInfo; }
const Layout &extSuperblock() { return ExtSuperblock; }

// Gives the name of a partition type byte, or null for one that is not in the table, so check
// before making a string of it. Type 0 is in the table and gives "Empty", not null. The text is a
// literal and must not be freed.
const char *mbrTypeName(quint64 type)
{
    for (const ValueName &name : MbrTypes) {
        // Compares the full 64-bit value without cutting it to a byte, so 0x107 does not pass for
        // type 0x07.
        if (name.value == type)
            return name.name;
    }
    return nullptr;
}

} // namespace Structures::Layouts
