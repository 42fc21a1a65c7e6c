/*
 * Turns the Extract and Delete dialogs' fields into the masks and overwrite mode the engine gets,
 * and checks their OK in a fixed order: the target folder first, then the selection. When the
 * folder is named but missing, a caller can use MissingExtractDirectory, CreateDirectoryQuestion
 * and CreateExtractDirectory to offer creating it.
 */
#include "app/dialogs/FilesDialogs.h"

#include "platform/Files.h"

namespace sorvel {
namespace {

// An empty text counts as blank too, since find_first_not_of then finds nothing.
bool IsBlank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// Only the masks choice can fail; all files and selected files always pass.
std::optional<TFieldError<TFilesField>> CheckSelection(const TFileSelection& files) {
    if (files.Choice == TFilesChoice::Masks && IsBlank(files.MasksText))
        return TFieldError<TFilesField>{"No search criteria defined!", TFilesField::Masks};
    return std::nullopt;
}

}  // namespace

const std::vector<std::string>& OverwriteModeNames() {
    static const std::vector<std::string> names{"Always", "Never", "If Newer", "If Older", "Prompt"};
    return names;
}

TDZVOverwriteMode OverwriteModeFromIndex(int index) {
    static const TDZVOverwriteMode modes[] = {omAlways, omNever, omIfNewer, omIfOlder, omPrompt};
    // Any index outside 0..4, such as -1 for no selection, falls back to omAlways.
    return index >= 0 && index < 5 ? modes[index] : omAlways;
}

std::string RowMaskName(const TListRow& row) { return row.Cells[colName]; }

std::vector<std::string> MaskLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // One trailing carriage return is dropped so CRLF text gives the same lines: "a\r\nb\n"
        // gives {"a","b"}, while an inner empty line stays as an empty mask.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> SelectionMasks(const TFileSelection& files) {
    switch (files.Choice) {
        case TFilesChoice::AllFiles: return {"*.*"};
        case TFilesChoice::SelectedFiles: return {};
        case TFilesChoice::Masks: return MaskLines(files.MasksText);
    }
    return {};
}

std::optional<TFieldError<TFilesField>> CheckExtract(const TExtractData& data) {
    using F = TFilesField;
    if (data.ExtractTo.empty()) return TFieldError<F>{"Specify the directory you want to extract the file!", F::ExtractTo};
    if (!DirectoryExists(data.ExtractTo)) return TFieldError<F>{"Invalid directory!", F::ExtractTo};
    return CheckSelection(data.Files);
}

std::string MissingExtractDirectory(const TExtractData& data) {
    return !data.ExtractTo.empty() && !DirectoryExists(data.ExtractTo) ? data.ExtractTo : std::string();
}

std::string CreateDirectoryQuestion(const std::string& dir) {
    return "The directory " + dir + " does not exist. Do you want to create it?";
}

// The second check means success is reported only when the folder is there afterwards.
bool CreateExtractDirectory(const std::string& dir) { return ForceDirectories(dir) && DirectoryExists(dir); }

std::optional<TFieldError<TFilesField>> CheckDelete(const TDeleteData& data) { return CheckSelection(data.Files); }

}  // namespace sorvel
