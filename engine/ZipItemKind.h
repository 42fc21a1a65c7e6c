// The ZIP kind: standard ZIP items as this program writes them (ZipItemWriter.cpp: stored or deflated, under
// WinZip AES-256 with a password) and the items of other ZIP tools as it reads them (ZipItemReader.cpp).
#pragma once
#include "engine/ItemKind.h"

namespace sorvel {

class TZipItemKind final : public TWritableItemKind {
public:
    // Reading (ZipItemReader.cpp): methods 0, 8, 12 and 14, in the clear, under the traditional cipher or
    // under WinZip AES (method 99, the real method in its 0x9901 field).
    void CheckReadable(const TDirItem& Item, const std::string& ArchiveName) const override;
    TExtractResult ReadData(IItemSource& Source, TDirItem& Item, TStream& Output, std::string& Password,
                            TItemDataRead& Read) const override;
    bool HasCrc(const TDirItem& Item) const override;
    bool PasswordOpens(IItemSource& Source, const TDirItem& Item, const std::string& Password) const override;
    bool WaitsForPassword() const override { return true; }
    bool DecodesAhead(const TDirItem& Item) const override;  // stored or deflated, in the clear or under AES
    TAheadDecode AheadDecode(const TDirItem& Item) const override;
    bool DerivesKeyAhead(const TDirItem& Item, uint8_t& Strength) const override;  // WinZip AES items
    TItemAlgorithms Algorithms(const TDirItem& Item, const std::string& ArchiveCipher) const override;

    // Writing (ZipItemWriter.cpp): method 0 or 8 at the item's mode, or 99 (AE-2) with a password; Unix host
    // and POSIX mode; UTF-8 name; the extended timestamp.
    uint16_t VersionNeeded(bool Zip64) const override;
    uint32_t NoDataCrc() const override { return 0; }  // the CRC of no bytes
    std::vector<uint8_t> PrepareFields(TDirItem& Item, bool HasData, TLocalHeader& Local) const override;
    TEncodedName EncodeName(const TDirItem& Item, TLocalHeader& Local, const TNameSettings& Names) const override;
    TItemCoding AheadCoding(const TDirItem& Item, const TItemDataSettings& Settings) const override;
    uint32_t MinAheadSize(const TItemCoding& Coding) const override;
    TItemWriteResult CodeAhead(TStream& Source, TStream& Dest, const TItemCoding& Coding,
                               const std::function<bool(double, double)>& Progress,
                               TItemWorkspace& Workspace) const override;
    TItemDataWritten WriteData(IItemTarget& Target, TStream& Source, TStream& Dest, const TDirItem& Item,
                               const TPreparedItem* Prepared) const override;
};

}  // namespace sorvel
