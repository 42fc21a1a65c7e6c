// Template files as anyone may have edited them: loaded, checked as the dialog checks them, saved and loaded
// again; from the second round on, saving and loading changes nothing. Search masks are compared trimmed
// and without empty ones: the one-line form cannot hold a trailing empty line (JoinLines/SplitLines), and
// the value of the line is trimmed of blanks when read, so blanks at the ends of the first or last mask do
// not survive a round (neither selects anything different for a user).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/templates/TemplateFile.h"
#include "fuzz/FuzzFile.h"

using namespace sorvel;

namespace {
std::vector<std::string> NonEmpty(const std::vector<std::string>& masks) {
    std::vector<std::string> out;
    for (const std::string& m : masks) {
        const size_t first = m.find_first_not_of(" \t\r\n\v\f");
        if (first == std::string::npos) continue;
        out.push_back(m.substr(first, m.find_last_not_of(" \t\r\n\v\f") - first + 1));
    }
    return out;
}

bool Same(const TTemplateData& a, const TTemplateData& b) {
    return a.ArchivFile == b.ArchivFile && a.BaseDir == b.BaseDir && NonEmpty(a.SearchMasks) == NonEmpty(b.SearchMasks) &&
           a.IncludeSubDirs == b.IncludeSubDirs && a.CompressionAlgorithm == b.CompressionAlgorithm &&
           a.CompressionLevel == b.CompressionLevel && a.EncryptionAlgorithm == b.EncryptionAlgorithm &&
           a.Password == b.Password && a.StorePath == b.StorePath;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    const std::string path = sorvel::fuzz::WriteScratch(data, size, ".tpl");
    const size_t slash = path.rfind('/');
    const std::string dir = path.substr(0, slash + 1);
    const std::string name = path.substr(slash + 1, path.size() - slash - 1 - 4);

    TTemplateData first = LoadTemplate(dir, name);
    CheckTemplate(first);
    TemplateArchiveDirectory(first.ArchivFile);
    JoinLines(SplitLines(first.ArchivFile));
    try {
        SaveTemplate(dir, first);
        const TTemplateData second = LoadTemplate(dir, name);
        SaveTemplate(dir, second);
        const TTemplateData third = LoadTemplate(dir, name);
        if (!Same(second, third)) __builtin_trap();
    } catch (const std::runtime_error&) {
    }
    return 0;
}
