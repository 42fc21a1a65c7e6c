#include "cli/PasswordSource.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "cli/CliOptions.h"
#include "cli/ExitCodes.h"
#include "platform/Terminal.h"

namespace sorvel::cli {

namespace {
constexpr const char* kPasswordVariable = "SORVEL_PASSWORD";
}

std::optional<std::string> GivenPassword(const TCliOptions& Options) {
    if (Options.Password) return Options.Password;
    if (Options.PasswordFile) {
        std::ifstream file(*Options.PasswordFile, std::ios::binary);
        if (!file) throw UsageError("--password-file: cannot read \"" + *Options.PasswordFile + "\": " +
                                    std::strerror(errno));
        std::string line;
        std::getline(file, line);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
    }
    if (const char* value = std::getenv(kPasswordVariable)) return std::string(value);
    return std::nullopt;
}

std::optional<std::string> AskArchivePassword() { return ReadAnswer("Enter the password for the archive: ", false); }

std::optional<std::string> AskNewArchivePassword() {
    auto first = ReadAnswer("Password for the new archive (empty for none): ", false);
    if (!first || first->empty()) return first;
    auto second = ReadAnswer("Repeat the password: ", false);
    if (!second) return std::nullopt;
    if (*first != *second) throw UsageError("the two passwords differ");
    return first;
}

}  // namespace sorvel::cli
