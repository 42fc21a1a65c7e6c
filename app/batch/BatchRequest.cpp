/*
 * Turns a command line into a batch request. The first argument picks the command, --extract-to
 * takes the next argument as DIR, and the rest are the files.
 */
#include "app/batch/BatchRequest.h"

namespace sorvel {

std::optional<TBatchRequest> ParseBatchArguments(const std::vector<std::string>& args, std::string& error) {
    error.clear();
    if (args.empty()) return std::nullopt;
    TBatchRequest request;
    size_t first = 1;
    const std::string& command = args.front();
    if (command == "--extract-here") {
        request.Kind = TBatchKind::ExtractHere;
    } else if (command == "--extract-to") {
        request.Kind = TBatchKind::ExtractTo;
        // Without DIR, the request comes back with the error set and no files.
        if (args.size() < 2 || args[1].empty()) {
            error = "--extract-to needs the target folder: sorvel --extract-to DIR FILE...";
            return request;
        }
        request.TargetDir = args[1];
        first = 2;
    } else if (command == "--compress") {
        request.Kind = TBatchKind::Compress;
    } else {
        return std::nullopt;
    }
    // A file manager passes names as they are; "--" lets a name start with "-" anyway.
    if (first < args.size() && args[first] == "--") ++first;
    request.Files.assign(args.begin() + std::ptrdiff_t(first), args.end());
    // The request is still returned along with its usage error: "--compress" alone gives
    // "--compress needs at least one file: sorvel --compress FILE...".
    if (request.Files.empty()) error = command + " needs at least one file: sorvel " + command +
                                       (request.Kind == TBatchKind::ExtractTo ? " DIR" : "") + " FILE...";
    return request;
}

}  // namespace sorvel
