#include "cli/JsonOutput.h"

#include <iostream>

#include "cli/ItemText.h"

namespace sorvel::cli {

using nlohmann::json;

json ItemJson(const TListedItem& Listed) {
    const TDZVArchiveItem& item = Listed.Item;
    return json{{"name", item.FileName},
                {"path", item.StoredPath},
                {"size", item.UncompressedSize},
                {"packed", item.CompressedSize},
                {"rate", item.CompressionRate},
                {"encrypted", item.Encrypted},
                {"modified", DosDateTimeText(item.LastModFileDate, item.LastModFileTime)},
                {"crc", CrcText(item.CRC)},
                {"attributes", item.ExternalFileAttributes},
                {"method", MethodName(Listed.Method)},
                {"comment", item.Comment}};
}

json ListJson(const std::string& Archive, const std::string& Flavour, const std::string& Comment,
              const std::vector<TListedItem>& Items) {
    json items = json::array();
    for (const TListedItem& item : Items) items.push_back(ItemJson(item));
    return json{{"archive", Archive}, {"flavour", Flavour}, {"comment", Comment}, {"items", std::move(items)}};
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
                {"size", s.Size},
                {"packed", s.Packed},
                {"volumes", s.Volumes},
                {"spanning", s.Spanning},
                {"stub_size", s.StubSize}};
}

json TestJson(const std::string& Archive, const std::vector<TTestResult>& Results) {
    json items = json::array();
    int64_t failed = 0;
    for (const TTestResult& r : Results) {
        items.push_back(json{{"name", r.Name}, {"result", r.Result}});
        if (r.Result != "ok") ++failed;
    }
    return json{{"archive", Archive}, {"items", std::move(items)}, {"tested", int64_t(Results.size())},
                {"failed", failed}};
}

void PrintJson(const json& Document) {
    std::cout << Document.dump(2, ' ', false, json::error_handler_t::replace) << "\n" << std::flush;
}

}  // namespace sorvel::cli
