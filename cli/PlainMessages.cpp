/*
 * Replaces the engine's wording for a few error codes with plain words. The exception overload
 * takes the code from an EDZVException and passes it, with what(), to the string overload. That
 * overload looks the code up in kPlainTexts. For a listed code, the engine's text is swapped for
 * the plain one and the words around it are kept. Any other code, or an exception from outside the
 * engine, passes its message through unchanged.
 */
#include "cli/PlainMessages.h"

#include <utility>

#include "format/Errors.h"

namespace sorvel::cli {

namespace {

// (error code, plain text) for the engine's texts that speak of its methods and properties.
const std::pair<int, const char*> kPlainTexts[] = {
    {3, "an internal step failed"},
    {8, "no self-extractor stub was given"},
    {11, "no change of the archive is in progress"},
    {13, "another change of the archive is still in progress"},
    {17, "an item's stored size is invalid"},
    {20, "the archive is open already"},
    {28, "a self-extractor cannot be made from a split archive"},
    {30, "a split archive cannot be written to this kind of output"},
    {31, "split archives cannot be changed"},
};

}  // namespace

std::string PlainMessage(int ErrorCode, const std::string& Message) {
    // Only the first entry with a matching code is used. If a listed code's engine text is not
    // found in Message, the plain text alone is returned and the rest of Message is dropped.
    for (const auto& [code, plain] : kPlainTexts) {
        if (code != ErrorCode) continue;
        const std::string engineText = EDZVException::MessageText(code);
        const size_t at = Message.find(engineText);
        if (at == std::string::npos) return plain;
        // With Message "open: T (x)", where T is the engine's text, the result is "open: " + plain
        // + " (x)".
        return Message.substr(0, at) + plain + Message.substr(at + engineText.size());
    }
    return Message;
}

std::string PlainMessage(const std::exception& Error) {
    if (const auto* engine = dynamic_cast<const EDZVException*>(&Error))
        return PlainMessage(engine->ErrorCode(), engine->what());
    return Error.what();
}

}  // namespace sorvel::cli
