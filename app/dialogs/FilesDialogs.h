// The Extract and Delete dialogs' fields and rules: the item selection of the group "Files", the
// overwrite modes, the mask of a list row and the checks of OK in their order.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "app/dialogs/FieldError.h"
#include "app/list/ListCells.h"
#include "format/Types.h"

namespace sorvel {

enum class TFilesChoice { AllFiles, SelectedFiles, Masks };

struct TFileSelection {
    TFilesChoice Choice = TFilesChoice::AllFiles;
    std::string MasksText;  // memMasks, lines separated by "\n"
};

struct TExtractData {
    std::string ExtractTo;
    TFileSelection Files;
    int OverwriteModeIndex = 0;  // "Always"
    bool UseFolderNames = false;
};

struct TDeleteData {
    TFileSelection Files;
};

enum class TFilesField { ExtractTo, Masks };

// The items of cbxOverwriteMode in order and the engine's mode of each.
const std::vector<std::string>& OverwriteModeNames();
TDZVOverwriteMode OverwriteModeFromIndex(int index);

// The Name cell of a row: what the desktop opens after Execute File.
std::string RowMaskName(const TListRow& row);

// The lines of the masks text as typed (a final line break gives no extra empty line).
std::vector<std::string> MaskLines(const std::string& text);
// FileMasks for a selection: "*.*" for all files or the lines; none for the selected files, which go to
// the engine as their items.
std::vector<std::string> SelectionMasks(const TFileSelection& files);

// The first failing check, or nothing when the dialog may close with OK.
std::optional<TFieldError<TFilesField>> CheckExtract(const TExtractData& data);
// The target folder when it is named but does not exist yet (the dialog offers to create it), else "".
std::string MissingExtractDirectory(const TExtractData& data);
// The question that offers it.
std::string CreateDirectoryQuestion(const std::string& dir);
// Creates the folder with its missing parents; false when that failed.
bool CreateExtractDirectory(const std::string& dir);
std::optional<TFieldError<TFilesField>> CheckDelete(const TDeleteData& data);

}  // namespace sorvel
