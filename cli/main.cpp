// sorvel-cli: the archive engine on the command line. The commands live in their own files; this only
// parses, dispatches and turns what escapes into a message and an exit code.
#include <exception>
#include <iostream>
#include <map>

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/PlainMessages.h"
#include "cli/Session.h"

using namespace sorvel::cli;

int main(int argc, char** argv) {
    TCliOptions options;
    if (auto code = ParseCommandLine(argc, argv, options)) return *code;

    static const std::map<std::string, TExitCode (*)(TSession&)> kCommands{
        {"create", RunCreate}, {"add", RunAdd},       {"list", RunList},       {"extract", RunExtract},
        {"test", RunTest},     {"delete", RunDelete}, {"comment", RunComment}, {"info", RunInfo}};
    TSession session(options);
    try {
        return kCommands.at(options.Command)(session);
    } catch (const ECliError& e) {
        session.Message(e.what());
        if (e.Code() == ecUsage) std::cerr << UsageHint(options.Command) << "\n";
        return e.Code();
    } catch (const std::exception& e) {
        session.Message(PlainMessage(e));
        return ecItemsFailed;
    }
}
