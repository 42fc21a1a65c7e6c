#include "format/StoredNames.h"

#include "platform/CodePage.h"
#include "platform/Paths.h"

namespace sorvel {

namespace {
TCodePage StoredCodePage(bool OEMFileNames) { return OEMFileNames ? TCodePage::Oem850 : TCodePage::Ansi1252; }
}  // namespace

TStoredNameBytes ToStoredCodePage(const std::string& Name, bool OEMFileNames) {
    TStoredNameBytes out;
    if (Utf8ToCodePage(Name, StoredCodePage(OEMFileNames), out.Bytes)) return out;
    // The code page cannot hold the name: writing it in UTF-8 keeps it intact where a substitute
    // character would silently give another name.
    out.Bytes = Name;
    out.Utf8 = IsValidUtf8(Name);
    return out;
}

std::string FromStoredCodePage(const std::string& Bytes, bool OEMFileNames, bool Utf8Flag) {
    if (Utf8Flag && IsValidUtf8(Bytes)) return Bytes;
    return CodePageToUtf8(Bytes, StoredCodePage(OEMFileNames));
}

std::string CommentFromStored(const std::string& Bytes) {
    return IsValidUtf8(Bytes) ? Bytes : CodePageToUtf8(Bytes, TCodePage::Ansi1252);
}

std::string DirWithSeparator(const std::string& Dir) {
    return IncludeTrailingPathDelimiter(Dir.empty() ? GetCurrentDir() : Dir);
}

std::string AbsoluteDirectory(const std::string& Dir) {
    return ExcludeTrailingPathDelimiter(ExpandFileName(std::string_view(), DirWithSeparator(Dir)));
}

std::string AbsolutePath(const std::string& Dir, const std::string& FileName) {
    return ExpandFileName(AbsoluteDirectory(Dir), FileName);
}

std::string MakeStoredName(const std::string& FileName, const std::string& BaseDir, TDZVStorePathMode Mode) {
    std::string base = AbsoluteDirectory(BaseDir);
    std::string full = ExcludeTrailingPathDelimiter(AbsolutePath(base, FileName));
    switch (Mode) {
        case spNoPath:
            full = ExtractFileName(full);
            break;
        case spRelativePath: {
            // Below the base the relative path needs no ".."; anything else keeps its absolute form.
            // Names compare case-sensitively, as the file system does.
            std::string prefix = IncludeTrailingPathDelimiter(base);
            if (full.size() > prefix.size() && full.compare(0, prefix.size(), prefix) == 0)
                full.erase(0, prefix.size());
            break;
        }
        case spFullPath:
            break;
    }
    // No drive or network prefix exists here: the normalised path has no repeated separators and ":"
    // is an ordinary character. What remains is the leading separator of an absolute path.
    if (!full.empty() && full.front() == PathDelim) full.erase(0, 1);
    return full;
}

}  // namespace sorvel
