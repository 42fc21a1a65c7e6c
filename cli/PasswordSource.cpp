#include "cli/PasswordSource.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "cli/CliOptions.h"
#include "cli/ExitCodes.h"
#include "coding/SecureWipe.h"
#include "platform/Paths.h"
#include "platform/Terminal.h"
#include "platform/TextCase.h"

namespace sorvel::cli {

namespace {
constexpr const char* kPasswordVariable = "SORVEL_PASSWORD";
constexpr size_t kMaxPasswordLine = 64 * 1024;
}

std::optional<std::string> GivenPassword(const TCliOptions& Options) {
    if (Options.Password) return Options.Password;
    if (Options.PasswordFile) {
        std::ifstream file(*Options.PasswordFile, std::ios::binary);
        if (!file) throw UsageError("--password-file: cannot read \"" + *Options.PasswordFile + "\": " +
                                    std::strerror(errno));
        // One line, and no more of it than a password can be: a device such as /dev/zero never ends.
        // Room for the longest line at once: growing would leave copies of the password in freed memory.
        std::string line;
        line.reserve(kMaxPasswordLine + 1);
        for (char c; line.size() <= kMaxPasswordLine && file.get(c) && c != '\n';) line += c;
        if (line.size() > kMaxPasswordLine) {
            SecureZero(line.data(), line.size());
            throw UsageError("--password-file: the first line of \"" + *Options.PasswordFile +
                             "\" is longer than 64 KiB");
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return std::optional<std::string>(std::move(line));
    }
    if (const char* value = std::getenv(kPasswordVariable)) return std::string(value);
    return std::nullopt;
}

std::optional<std::string> AskArchivePassword() { return ReadAnswer("Enter the password for the archive: ", false); }

std::optional<std::string> AskNewArchivePassword() {
    auto first = ReadAnswer("Password for the new archive: ", false);
    if (!first || first->empty()) return first;
    auto second = ReadAnswer("Repeat the password: ", false);
    if (!second) return std::nullopt;
    if (*first != *second) throw UsageError("the two passwords differ");
    return first;
}

// --format, or the archive's name: a name ending in .zip makes a standard ZIP archive.
bool IsZipFormat(const TCliOptions& options) {
    if (options.Format) {
        const std::string format = AsciiLowerCase(*options.Format);
        if (format != "zip" && format != "kvx") throw UsageError("--format: zip or kvx, not \"" + *options.Format + "\"");
        return format == "zip";
    }
    return AsciiLowerCase(ExtractFileExt(options.Archive)) == ".zip";
}

bool NewArchiveNeedsPassword(const TCliOptions& Options) { return !IsZipFormat(Options); }

std::string NewArchivePassword(const TCliOptions& Options, bool Interactive) {
    if (Options.NoPassword) {
        if (Options.Password || Options.PasswordFile)
            throw UsageError("--no-password and a password (-p or --password-file) contradict each other");
        return std::string();
    }
    std::optional<std::string> password = GivenPassword(Options);
    if (!password && Interactive && NewArchiveNeedsPassword(Options)) password = AskNewArchivePassword();
    if (password && !password->empty()) return *password;
    // Only leaving the password out makes a plain ZIP: an empty one is a mistake, never a choice.
    if (!password && !NewArchiveNeedsPassword(Options)) return std::string();
    throw UsageError(std::string(password ? "the password is empty" : "no password given") +
                     ": the new archive would not be encrypted. Give a password with -p, --password-file or "
                     "the environment variable SORVEL_PASSWORD, or choose an unencrypted archive with "
                     "--no-password");
}

}  // namespace sorvel::cli
