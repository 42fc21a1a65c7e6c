// Where "Extract here" and "Extract to <archive name>/" put an archive's items: the one rule of the window's
// two commands and of the file manager's batch extraction.
#pragma once
#include <string>

#include "app/ArchiveEngine.h"

namespace sorvel {

enum class TExtractPlace {
    Here,       // straight into the folder given
    OwnFolder,  // into a folder named after the archive, unless the archive already holds one top folder
};

// The folder named after an archive: its file name without the last extension ("photos.kvx" -> "photos",
// "a.b.zip" -> "a.b"). A name that has no extension to take off would name the archive itself: it gets
// " (extracted)" after it.
std::string ArchiveFolderName(const std::string& archiveFileName);

// True when every item of the open archive (the password check entry aside) lies in one and the same top
// folder, so that extracting it already gives one folder; false for an empty archive.
bool HoldsSingleTopFolder(IArchiveEngine& engine);

// The extraction's target folder, with a trailing "/": parentDir for Here and for an archive holding a
// single top folder, otherwise parentDir + ArchiveFolderName + "/".
std::string ExtractTargetDir(TExtractPlace place, const std::string& archiveFileName, const std::string& parentDir,
                             bool singleTopFolder);

// The caption of the window's command for an open archive, with its access key: "Ext&ract to photos/" (an
// "&" of the name doubled, so that it shows).
std::string ExtractToFolderCaption(const std::string& archiveFileName);

}  // namespace sorvel
