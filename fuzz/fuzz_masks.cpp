// Masks from anywhere (settings, templates, the command line) against names from anywhere (archives): the
// mask compiler, the two matchers and the item selection rule. Input: mask, a newline, the name; masks
// for the selection lists are separated by "|".
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/DiskMasks.h"
#include "format/Errors.h"
#include "format/ItemSelection.h"
#include "format/Mask.h"
#include "format/WildcardMatch.h"

using namespace sorvel;

namespace {
std::vector<std::string> Split(std::string_view text, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == sep) {
            out.emplace_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t cut = input.find('\n');
    const std::string_view mask = input.substr(0, cut);
    const std::string_view name = cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);

    try {
        TMask compiled(mask);
        compiled.MatchName(name);
    } catch (const EDZVPlainError&) {
    }
    WildcardMatch(name, mask, true);
    WildcardMatch(name, mask, false);

    const std::vector<std::string> masks = Split(mask, '|');
    TMaskSelection selection;
    selection.SearchMask = mask;
    ItemMatchesMasks(name, selection);
    selection.UseEngineMasks = true;
    selection.FileMasks = masks;
    selection.ExclusionMasks = std::span<const std::string>(masks).subspan(masks.size() / 2);
    ItemMatchesMasks(name, selection);

    const std::string base = "/base/dir";
    ResolveMask(mask, base);
    try {
        FileMatchesMask("/base/dir/" + std::string(name), mask, false, base);
        FileMatchesMask("/base/" + std::string(name) + "/", mask, true, base);
    } catch (const EDZVPlainError&) {
    }
    return 0;
}
