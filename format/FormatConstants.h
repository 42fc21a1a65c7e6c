// Constants of the archive layout: signatures of both flavours, versions, method codes, record sizes.
#pragma once
#include <cstddef>
#include <cstdint>

#include "coding/ZipMethodCodes.h"

namespace sorvel {

// Signatures of a native archive (written by this engine).
constexpr uint32_t kNativeLocalSignature = 0x05045C61;
constexpr uint32_t kNativeCentralSignature = 0x03025C61;
constexpr uint32_t kNativeEndSignature = 0x06054141;
// Signatures of a ZIP archive (opened and kept in its own flavour).
constexpr uint32_t kZipLocalSignature = 0x04034B50;
// The first four bytes of the first volume of a split ZIP archive.
constexpr uint32_t kZipSplitSignature = 0x08074B50;
constexpr uint32_t kZipCentralSignature = 0x02014B50;
constexpr uint32_t kZipEndSignature = 0x06054B50;
// Zip64 records, the same in both flavours.
constexpr uint32_t kZip64EndSignature = 0x06064B50;
constexpr uint32_t kZip64LocatorSignature = 0x07064B50;

// Version needed to extract (and made by) of new items, by flavour, without and with Zip64 values.
constexpr uint16_t kNativeItemVersion = 0x4114;
constexpr uint16_t kNativeItemVersionZip64 = 0x412D;
constexpr uint16_t kZipItemVersion = 20;
// The host byte (high byte of "version made by") of Unix.
constexpr uint16_t kZipHostUnix = 3;
constexpr uint16_t kZipItemVersionZip64 = 45;

// Compression method codes of native items; those of ZIP items are in coding/ZipMethodCodes.h.
constexpr uint16_t kMethodPPM = 252;
constexpr uint16_t kMethodBZIP = 253;
constexpr uint16_t kMethodZLIB = 254;
constexpr uint16_t kMethodStored = 255;
constexpr bool IsNativeMethod(uint16_t method) { return method >= kMethodPPM && method <= kMethodStored; }
constexpr bool IsTraditionalZipMethod(uint16_t method) { return method == kZipMethodStored || method == kZipMethodDeflated; }

// Zip64 markers in 16- and 32-bit fields, and the header ID of the Zip64 extra field.
constexpr uint16_t kZip64Marker16 = 0xFFFF;
constexpr uint32_t kZip64Marker32 = 0xFFFFFFFF;
constexpr uint16_t kZip64ExtraID = 0x0001;
// Header IDs of other extra fields: the Info-ZIP Unicode Path field, the extended timestamp and the
// WinZip AES field.
constexpr uint16_t kUnicodePathExtraID = 0x7075;
constexpr uint16_t kExtendedTimeExtraID = 0x5455;
constexpr uint16_t kAesExtraID = 0x9901;
// The protected mode's fields of native entries: an item's identifier and sealed names, and the archive's
// key record with the directory's authentication code (on the password check entry).
constexpr uint16_t kProtectedItemExtraID = 0x6953;
constexpr uint16_t kKeyRecordExtraID = 0x6B53;

// General purpose bit flags.
constexpr uint16_t kFlagEncrypted = 0x0001;
constexpr uint16_t kFlagUtf8Name = 0x0800;
// Native items only: the name is the bytes of a POSIX file name that is not UTF-8, stored as they are (no
// code page) and given back byte for byte. A converted name never carries it.
constexpr uint16_t kFlagRawName = 0x4000;

// Windows attribute bits stored as external file attributes.
constexpr uint32_t kAttrReadOnly = 0x01;
constexpr uint32_t kAttrHidden = 0x02;
constexpr uint32_t kAttrSystem = 0x04;
constexpr uint32_t kAttrVolume = 0x08;
constexpr uint32_t kAttrDirectory = 0x10;
constexpr uint32_t kAttrArchive = 0x20;

// The high 16 bits of the external attributes hold a POSIX st_mode (file type and permission bits) when the
// item was made on a POSIX system.
constexpr uint32_t kPosixTypeMask = 0170000;
constexpr uint32_t kPosixTypeRegular = 0100000;
constexpr uint32_t kPosixTypeDirectory = 0040000;
constexpr uint32_t kPosixTypeSymbolicLink = 0120000;

// External attributes of a directory entry: the attribute bit, or the POSIX type alone as some Unix tools
// write it.
constexpr bool AttributesMarkDirectory(uint32_t Attributes) {
    return (Attributes & kAttrDirectory) != 0 || ((Attributes >> 16) & kPosixTypeMask) == kPosixTypeDirectory;
}

// Record sizes in bytes.
constexpr size_t kLocalHeaderSize = 30;
constexpr size_t kCentralHeaderSize = 46;
constexpr size_t kEndRecordSize = 22;
constexpr size_t kZip64EndRecordSize = 56;
constexpr size_t kZip64LocatorSize = 20;
constexpr size_t kLocalZip64ExtraSize = 20;
constexpr size_t kItemDataHeaderSize = 50;

// The Zip64 end record's "size of the record that follows" and its versions.
constexpr uint64_t kZip64EndRecordBodySize = 44;
constexpr uint16_t kZip64EndRecordVersion = 45;

// The longest archive comment: its length field has 16 bits.
constexpr size_t kMaxCommentBytes = 0xFFFF;

}  // namespace sorvel
