#include "cli/JsonOutput.h"

#include <cstdio>
#include <iostream>

#include "cli/ItemText.h"

namespace sorvel::cli {

using nlohmann::json;

std::string EncryptionText(int64_t EncryptedFiles, int64_t Files) {
    return EncryptedFiles == 0 ? "none" : EncryptedFiles == Files ? "all" : "some";
}

json ItemJson(const TListedItem& Listed) {
    const TDZVArchiveItem& item = Listed.Item;
    json mode = nullptr;
    if (Listed.PosixMode != 0) {
        char text[16];
        std::snprintf(text, sizeof text, "%04o", Listed.PosixMode & 07777u);
        mode = text;
    }
    // A rate of nothing is no rate.
    json rate = nullptr;
    if (item.UncompressedSize != 0 && !Listed.Directory) rate = item.CompressionRate;
    return json{{"name", ListedName(Listed)},
                {"type", ListedType(Listed)},
                {"mode", mode},
                {"size", item.UncompressedSize},
                {"packed", item.CompressedSize},
                {"rate", rate},
                {"encrypted", item.Encrypted && !Listed.Directory},
                {"modified", DosDateTimeText(item.LastModFileDate, item.LastModFileTime)},
                {"crc", CrcText(item.CRC)},
                {"attributes", item.ExternalFileAttributes},
                {"method", MethodName(Listed.Method)},
                {"comment", item.Comment}};
}

json ListJson(const std::string& Archive, const std::string& Flavour, const std::string& Comment, bool Recovered,
              const std::vector<TListedItem>& Items) {
    json items = json::array();
    int64_t files = 0, encrypted = 0;
    for (const TListedItem& item : Items) {
        items.push_back(ItemJson(item));
        if (item.Directory) continue;
        ++files;
        encrypted += item.Item.Encrypted;
    }
    return json{{"archive", Archive},
                {"flavour", Flavour},
                {"comment", Comment},
                {"recovered", Recovered},
                {"encryption", EncryptionText(encrypted, files)},
                {"items", std::move(items)}};
}

json InfoJson(const TArchiveSummary& s) {
    json tag = nullptr;
    if (s.Tagged)
        tag = json{{"product", s.Tag.Product},
                   {"version", s.Tag.Version},
                   {"compression", s.Tag.CompressionName},
                   {"encryption", s.Tag.EncryptionName}};
    return json{{"archive", s.Archive},
                {"flavour", s.Flavour},
                {"comment", s.Comment},
                {"tag", tag},
                {"password_check", s.HasCheckEntry},
                {"password_check_encrypted", s.CheckEntryEncrypted},
                {"items", s.Items},
                {"directories", s.Directories},
                {"encryption", EncryptionText(s.EncryptedItems, s.Files)},
                {"encrypted_items", s.EncryptedItems},
                {"size", s.Size},
                {"packed", s.Packed},
                {"volumes", s.Volumes},
                {"spanning", s.Spanning},
                {"stub_size", s.StubSize},
                {"volume_number", s.VolumeNumber == 0 ? json(nullptr) : json(s.VolumeNumber)},
                {"split_archive", s.SetName.empty() ? json(nullptr) : json(s.SetName)},
                {"volume_files", s.VolumeFiles},
                {"recovered", s.Recovered}};
}

json TestJson(const std::string& Archive, const std::vector<TTestResult>& Results, bool Recovered) {
    json items = json::array();
    int64_t failed = 0;
    for (const TTestResult& r : Results) {
        items.push_back(json{{"name", r.Name}, {"type", r.Type}, {"result", r.Result}});
        if (r.Result != "ok") ++failed;
    }
    return json{{"archive", Archive},
                {"recovered", Recovered},
                {"items", std::move(items)},
                {"tested", int64_t(Results.size())},
                {"failed", failed}};
}

void PrintJson(const json& Document) {
    std::cout << Document.dump(2, ' ', false, json::error_handler_t::replace) << "\n" << std::flush;
}

}  // namespace sorvel::cli
