// Extraction: ExtractFiles, and the engine as the host of an extraction run (ExtractionRun.h): its items,
// options and password, and the events and questions of one item.
#include "engine/BaseArchiver.h"
#include "engine/ExtractionRun.h"
#include "format/Errors.h"

namespace sorvel {

void TBaseArchiver::ExtractFiles() {
    CheckActive();
    CheckNoUpdate();
    MarkItemsByMasks();
    ProcessItems(poExtract);
}

void TBaseArchiver::ExtractItems(const std::vector<int32_t>& Indices) {
    CheckActive();
    CheckNoUpdate();
    MarkItemsByIndices(Indices);
    ProcessItems(poExtract);
}

const TDZVDirArray& TBaseArchiver::RunItems() const { return m_dirManager->Directory(); }

const TDZVOptions& TBaseArchiver::RunOptions() const { return m_options; }

const std::string& TBaseArchiver::RunPassword() const { return m_password; }

void TBaseArchiver::AskExtractFile(std::string& Name, uint32_t& Attributes, const std::string& Comment) {
    DoExtractFile(Name, Attributes, Comment);
}

bool TBaseArchiver::AskOverwrite(const std::string& Relative, std::string& Dest) {
    bool confirm = false;
    DoConfirmOverwrite(Relative, Dest, confirm);
    return confirm;
}

bool TBaseArchiver::AskItemPassword(int32_t Index) { return AcceptItemPassword(Index); }

bool TBaseArchiver::PasswordOpensItem(int32_t Index) { return CheckItemPassword(Index, m_password); }

void TBaseArchiver::TellProblem(const std::string& Name, const std::string& Message) {
    ReportSourceProblem(Name, Message, poExtract);
}

bool TBaseArchiver::TellFileLost(const std::string& Path) {
    const EDZVException e(TNativeError::CannotCreateFile, m_fileName, {Path});
    TDZVAction answer = fxaIgnore;
    DoProcessFileFailure(Path, poExtract, e.NativeError(), e.ErrorCode(), e.what(), answer);
    return answer != fxaAbort;
}

TExtractResult TBaseArchiver::DecodeInto(int32_t Index, TStream& Output) { return DecodeItem(Index, Output); }

}  // namespace sorvel
