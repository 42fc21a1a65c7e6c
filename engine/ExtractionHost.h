// What an extraction run (ExtractionRun.h) asks of the engine that hosts it.
#pragma once
#include <cstdint>
#include <string>

#include "engine/ItemIO.h"
#include "format/Options.h"
#include "platform/Stream.h"

namespace sorvel {

class TDZVDirArray;

// What a run asks of the engine: the items, the options, the overwrite rule as it is now (an answer for all
// may change it during the run), the events and questions of one item, and the decoding of its data.
class IExtractionHost {
public:
    virtual const TDZVDirArray& RunItems() const = 0;
    virtual const TDZVOptions& RunOptions() const = 0;
    // The overwrite rule: the options' unless an answer for all was given during the run.
    virtual TDZVOverwriteMode RunOverwriteMode() const = 0;
    virtual const std::string& RunPassword() const = 0;
    // The extract-file event: the handler may change the name and attributes.
    virtual void AskExtractFile(std::string& Name, uint32_t& Attributes, const std::string& Comment) = 0;
    // Whether the existing file at Relative is to be replaced; Dest (its path) may be changed.
    virtual bool AskOverwrite(const std::string& Relative, std::string& Dest) = 0;
    // Whether the archive's password opens encrypted item Index, asking for another until one does (false:
    // skip it); PasswordOpensItem only checks.
    virtual bool AskItemPassword(int32_t Index) = 0;
    virtual bool PasswordOpensItem(int32_t Index) = 0;
    // An item made other than stored, or not made (no question is asked).
    virtual void TellProblem(const std::string& Name, const std::string& Message) = 0;
    // A file lost after its item ran (its flush failed); false when the handler answered Abort.
    virtual bool TellFileLost(const std::string& Path) = 0;
    // Item Index's data decoded into Output (DecodeItem).
    virtual TExtractResult DecodeInto(int32_t Index, TStream& Output) = 0;

protected:
    ~IExtractionHost() = default;
};

}  // namespace sorvel
