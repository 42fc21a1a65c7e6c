// The reader of traditional ZIP items (stored or deflated, with or without the traditional cipher and a
// data descriptor): one item built around the input, extracted with a fixed password.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "format/ByteIO.h"
#include "format/CentralHeader.h"
#include "format/EndRecord.h"
#include "format/LocalHeader.h"
#include "fuzz/ArchiveProbe.h"
#include "fuzz/FuzzFile.h"

using namespace sorvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // control, crc (4), uncompressed size (4), then the item's stored bytes
    if (size < 9 || size > (2u << 20)) return 0;
    // Bit 0 sets the encryption flag, bit 1 the data-descriptor flag (0x0008), and bit 2 picks
    // deflated over stored. The whole byte also goes into the time's high byte: control 5 gives an
    // encrypted deflated item with time 0x0500.
    const uint8_t control = data[0];
    TLocalHeader local;
    local.Signature = kZipLocalSignature;
    local.VersionNeeded = kZipItemVersion;
    local.Flags = uint16_t(((control & 1) ? kFlagEncrypted : 0) | ((control & 2) ? 0x0008 : 0));
    local.Method = (control & 4) ? kZipMethodDeflated : kZipMethodStored;
    local.LastModTime = uint16_t(control << 8);
    local.Crc32 = LoadLE32(data + 1);
    local.CompressedSize = uint32_t(size - 9);
    // The declared size stays below 64 MiB: 0xFFFFFFFF becomes 0x3FFFFFF.
    local.UncompressedSize = LoadLE32(data + 5) % (64u << 20);
    // A one-byte name, matching the single 'f' written after each header.
    local.FileNameLength = 1;

    // The central header copies the local header's fields, so both records describe the same item.
    TCentralHeader central;
    central.Signature = kZipCentralSignature;
    central.VersionMadeBy = central.VersionNeeded = kZipItemVersion;
    central.Flags = local.Flags;
    central.Method = local.Method;
    central.LastModTime = local.LastModTime;
    central.Crc32 = local.Crc32;
    central.CompressedSize = local.CompressedSize;
    central.UncompressedSize = local.UncompressedSize;
    central.FileNameLength = 1;
    central.ExternalAttributes = kAttrArchive;

    std::vector<uint8_t> zip;
    TLEWriter w(zip);
    local.Write(w);
    w.U8('f');
    w.Bytes(data + 9, size - 9);
    // The central directory starts right after the local header, its name and the item's bytes.
    const uint32_t dirStart = uint32_t(zip.size());
    central.Write(w);
    w.U8('f');
    TEndRecord end;
    end.Signature = kZipEndSignature;
    end.EntriesOnDisk = end.TotalEntries = 1;
    // The central directory's size covers its one header plus that header's one-byte name.
    end.CentralDirSize = uint32_t(zip.size() - dirStart);
    end.CentralDirOffset = dirStart;
    end.Write(w);

    const std::string path = sorvel::fuzz::WriteScratch(zip.data(), zip.size());
    sorvel::probe::ProbeArchive(path, "fuzz-password", 0);
    return 0;
}
