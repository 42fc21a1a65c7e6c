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
constexpr const char* kNewPasswordVariable = "SORVEL_NEW_PASSWORD";
constexpr size_t kMaxPasswordLine = 64 * 1024;

// The first line of a password file; option names it in the errors.
std::string ReadPasswordFile(const std::string& path, const std::string& option) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw UsageError(option + ": cannot read \"" + path + "\": " + std::strerror(errno));
    // One line, and no more of it than a password can be: a device such as /dev/zero never ends.
    // Room for the longest line at once: growing would leave copies of the password in freed memory.
    std::string line;
    line.reserve(kMaxPasswordLine + 1);
    for (char c; line.size() <= kMaxPasswordLine && file.get(c) && c != '\n';) line += c;
    if (line.size() > kMaxPasswordLine) {
        SecureZero(line.data(), line.size());
        throw UsageError(option + ": the first line of \"" + path + "\" is longer than 64 KiB");
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace

std::optional<std::string> GivenPassword(const TCliOptions& Options) {
    if (Options.Password) return Options.Password;
    if (Options.PasswordFile) return ReadPasswordFile(*Options.PasswordFile, "--password-file");
    if (const char* value = std::getenv(kPasswordVariable)) return std::string(value);
    return std::nullopt;
}

std::string ChangedPassword(const TCliOptions& Options, bool Interactive) {
    std::optional<std::string> password;
    if (Options.NewPasswordFile) password = ReadPasswordFile(*Options.NewPasswordFile, "--new-password-file");
    else if (const char* value = std::getenv(kNewPasswordVariable)) password = std::string(value);
    else if (Interactive) password = AskNewArchivePassword();
    if (password && !password->empty()) return *password;
    throw UsageError(std::string(password ? "the new password is empty" : "no new password given") +
                     ": give it with --new-password-file, the environment variable SORVEL_NEW_PASSWORD or on "
                     "the terminal");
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
