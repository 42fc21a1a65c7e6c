// sorvel-cli: the archive engine on the command line. The commands live in their own files; this only
// parses, dispatches and turns what escapes into a message and an exit code.
#include <exception>
#include <iostream>
#include <map>
#include <optional>
#include <string>

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/Session.h"
#include "coding/SecureWipe.h"
#include "format/Errors.h"
#include "platform/CoreDumps.h"
#include "platform/Interruption.h"

using namespace sorvel::cli;

int main(int argc, char** argv) {
    // Every command may hold a password (given, read or asked for): no core file and no other process of the
    // user reads it from memory.
    const sorvel::TNoCoreDumps noCoreDumps;
    TCliOptions options;
    if (auto code = ParseCommandLine(argc, argv, options)) return *code;
    WipePasswordArguments(argc, argv);
    // The copy the parser made goes when the run ends, however it ends.
    struct TWipeOnExit {
        std::optional<std::string>& Password;
        ~TWipeOnExit() {
            if (Password) sorvel::SecureZero(Password->data(), Password->size());
        }
    } wipeOnExit{options.Password};

    static const std::map<std::string, TExitCode (*)(TSession&)> kCommands{
        {"create", RunCreate}, {"add", RunAdd},       {"list", RunList},       {"extract", RunExtract},
        {"test", RunTest},     {"delete", RunDelete}, {"comment", RunComment}, {"info", RunInfo},
        {"convert", RunConvert}, {"passwd", RunPasswd}};
    TSession session(options);
    sorvel::TInterruption interruption;
    int code = ecItemsFailed;
    try {
        code = kCommands.at(options.Command)(session);
    } catch (const ECliError& e) {
        if (!interruption.Signal()) {
            session.Message(e.what());
            if (e.Code() == ecUsage) std::cerr << UsageHint(options.Command) << "\n";
        }
        code = e.Code();
    } catch (const std::exception& e) {
        if (!interruption.Signal()) session.Message(sorvel::PlainMessage(e));
    }
    // Whatever the command made of the cancellation, the run did not do what was asked.
    if (const int signal = interruption.Signal()) {
        session.Message("cancelled by " + sorvel::SignalName(signal) + "; nothing of the unfinished work is kept");
        return 128 + signal;
    }
    return code;
}
