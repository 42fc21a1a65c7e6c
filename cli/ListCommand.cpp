// list: the items of the archive, as a table or as JSON; the password check entry only with --all.
#include <cstdio>
#include <iostream>

#include "cli/ArchiveOpening.h"
#include "cli/ArchiveSummary.h"
#include "cli/CliArchiver.h"
#include "cli/Commands.h"
#include "cli/ItemText.h"
#include "cli/JsonOutput.h"
#include "cli/Session.h"
#include "engine/VisibleName.h"
#include "platform/FileAttributes.h"

namespace sorvel::cli {

namespace {

// Prints one fixed-width row per selected item, then a totals line summing unpacked and packed
// sizes over all rows, directories included.
void PrintTable(TCliArchiver& engine, const std::vector<int32_t>& selected) {
    std::printf("%-19s  %12s  %12s  %4s  %-7s  %-3s  %-8s  %s\n", "Modified", "Size", "Packed", "Rate", "Method",
                "Enc", "CRC", "Name");
    uint64_t size = 0, packed = 0;
    for (int32_t index : selected) {
        const TListedItem listed = ListedItemAt(engine, index, true);
        const TDZVArchiveItem& item = listed.Item;
        // A POSIX name may hold control characters and bytes that are not UTF-8: shown as "\xHH".
        std::string name = VisibleName(ListedName(listed));
        const bool directory = listed.Directory;
        // A link shows its target after " -> ", or "?" when the target is not known.
        if (listed.IsLink) name += " -> " + (listed.LinkTarget ? VisibleName(*listed.LinkTarget) : std::string("?"));
        char rate[16] = "";
        // Directories leave the rate column empty; others show the rate rounded to whole percent,
        // e.g. 37.6 is printed as " 38%".
        if (!directory) std::snprintf(rate, sizeof rate, "%3.0f%%", item.CompressionRate);
        std::printf("%-19s  %12llu  %12llu  %4s  %-7s  %-3s  %-8s  %s\n",
                    DosDateTimeText(item.LastModFileDate, item.LastModFileTime, ' ').c_str(),
                    static_cast<unsigned long long>(item.UncompressedSize),
                    static_cast<unsigned long long>(item.CompressedSize), rate,
                    directory || listed.Foreign ? "" : MethodName(listed.Method).c_str(),
                    item.Encrypted && !directory ? "*" : "",
                    directory || listed.Foreign ? "" : CrcText(item.CRC).c_str(), name.c_str());
        size += item.UncompressedSize;
        packed += item.CompressedSize;
    }
    std::printf("%zu item%s, %s, packed %s\n", selected.size(), selected.size() == 1 ? "" : "s", SizeText(size).c_str(),
                SizeText(packed).c_str());
}

// Counts files and the encrypted ones among the selected entries, skipping directories, for the
// "encryption" field; the items themselves are built one at a time by the callback as
// PrintListJson asks for them.
void PrintJsonList(TCliArchiver& engine, const TCliOptions& options, const std::vector<int32_t>& selected) {
    const TDZVDirArray& directory = engine.DirManager()->Directory();
    int64_t files = 0, encrypted = 0;
    for (int32_t index : selected) {
        const TDirItem& entry = directory.ItemPtr(index);
        if (entry.IsDirectory()) continue;
        ++files;
        encrypted += entry.IsEncrypted();
    }
    PrintListJson(options.Archive, FlavourText(engine), engine.ArchiveComment(), DirectoryRecovered(engine), files,
                  encrypted, ArchiveProtection(engine), selected.size(), [&](size_t i) { return ListedItemAt(engine, selected[i], false); });
}

}  // namespace

TExitCode RunList(TSession& Session) {
    const TCliOptions& options = Session.Options();
    TCliArchiver engine;
    Session.Prepare(engine);
    OpenExistingArchive(Session, engine, TOpenFor::Reading);
    const std::vector<int32_t> selected = SelectItems(engine, options.Paths, options.All);
    if (options.Json)
        PrintJsonList(engine, options, selected);
    else
        PrintTable(engine, selected);
    // The listing is flushed before any message, so it comes out first.
    std::fflush(stdout);
    // Only masks that match nothing fail the command; an empty archive listed without masks
    // succeeds with an empty listing.
    if (!options.Paths.empty() && selected.empty()) {
        Session.Message("no items match");
        return ecItemsFailed;
    }
    return ecSuccess;
}

}  // namespace sorvel::cli
