// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/structures/field_layout.h"

// The tables of the structures the panel decodes, written from the formats' public
// documentation (UEFI for MBR and GPT, Microsoft's documents of FAT and exFAT, the ext4
// disk layout, the NTFS boot sector as documented for Windows, ECMA-119 for ISO 9660).
// Field names are those the documents use.
namespace Structures::Layouts {

const Layout &mbr();            // MBR or EBR: boot code, disk signature, four records
const Layout &gptHeader();
const Layout &gptEntry();
const Layout &fatBootSector();  // FAT12 and FAT16
const Layout &fat32BootSector();
const Layout &fatFsInfo();
const Layout &extSuperblock();
const Layout &exfatBootSector();
const Layout &exfatChecksumSector(int bytesPerSector); // 512 or 4096: the repeated checksum
const Layout &ntfsBootSector();
const Layout &isoPrimaryVolumeDescriptor();

// The name of an MBR partition type, or nullptr.
const char *mbrTypeName(quint64 type);

} // namespace Structures::Layouts
