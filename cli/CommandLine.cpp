// The parser is CLI11; each command gets only the options that mean something to it, so that its --help
// is short and a misplaced option is a usage error rather than silently ignored.
#include "cli/CommandLine.h"

#include <cstring>
#include <functional>
#include <iostream>
#include <string_view>
#include <utility>

#include <CLI/CLI.hpp>

#include "coding/protect/Argon2Key.h"
#include "engine/DidoZovuvora.h"
#include "engine/Version.h"

namespace sorvel::cli {

namespace {

constexpr const char* kProgram = "sorvel-cli";

CLI::App* AddCommand(CLI::App& app, TCliOptions& o, const std::string& name, const std::string& description,
                     const std::string& pathsHelp) {
    CLI::App* sub = app.add_subcommand(name, description);
    // The name is captured by copy because the callers pass temporaries that are gone by the time
    // CLI11 runs the callback, which it does only when this command was the one given on the line.
    sub->callback([&o, name]() { o.Command = name; });
    // A missing archive makes CLI11 throw a ParseError, which ParseCommandLine reports as a usage
    // error with this command's hint.
    sub->add_option("archive", o.Archive, "The archive file")->required();
    // An empty help text means the command takes no paths (comment, info, passwd), so any extra
    // word after the archive is a usage error.
    if (!pathsHelp.empty()) sub->add_option("paths", o.Paths, pathsHelp);
    sub->add_option("-p,--password", o.Password,
                    "The archive's password (visible to other users until it is read: --password-file, "
                    "SORVEL_PASSWORD or the prompt are the safe ways)");
    sub->add_option("--password-file", o.PasswordFile,
                    "Read the password from the first line of this file (at most 64 KiB)");
    sub->add_flag("-q,--quiet", o.Quiet, "No progress line and no notes");
    return sub;
}

// How new items are coded.
void AddCodingOptions(CLI::App* sub, TCliOptions& o) {
    sub->add_option("-m,--method", o.Method, "Compression: zip, bzip or ppm (default zip; new archives)");
    // CLI::Range refuses a level outside 0..9 while parsing, before any command runs.
    sub->add_option("-l,--level", o.Level, "Compression mode 0 (store) to 9 (default 6)")->check(CLI::Range(0, 9));
    sub->add_option("-e,--encryption", o.Encryption,
                    "rijndael-128, rijndael-256, des, 3des, blowfish, twofish-128, twofish-256, square, or "
                    "xchacha20: the protected mode (slow salted Argon2id keys, authenticated data, hidden names) "
                    "(default rijndael-256; new archives)");
}

// Shared by create and add; convert takes only the coding options because it sets its own base
// directory, paths and store-path rule.
void AddNewItemOptions(CLI::App* sub, TCliOptions& o) {
    AddCodingOptions(sub, o);
    sub->add_option("-C,--base-dir", o.BaseDir, "Directory the paths and masks are taken from");
    sub->add_option("--store-path", o.StorePath, "Stored paths: none, relative or full (default relative)");
    // The "!--no-recurse" form is CLI11's negated flag: it sets Recurse to false, while the other
    // names set it to true.
    sub->add_flag("-r,--recurse,!--no-recurse", o.Recurse, "Search subdirectories (default) or not");
    sub->add_flag("--follow-links", o.FollowLinks,
                  "Store the content of files that symbolic links point at instead of the links (links to "
                  "directories and dangling links stay links)");
    // Without extra arguments each -x takes exactly one mask, so the words after it stay paths;
    // more masks need the option repeated, as in "-x a -x b".
    sub->add_option("-x,--exclude", o.Exclude, "Leave out files matching MASK (repeatable)")
        ->allow_extra_args(false);
    sub->add_option("--store", o.Store, "Store files matching MASK without compression (repeatable)")
        ->allow_extra_args(false);
    sub->add_option("--zip64", o.Zip64, "Zip64 records: auto, always or never (default auto)");
}

void AddJson(CLI::App* sub, TCliOptions& o) { sub->add_flag("--json", o.Json, "Print one JSON object"); }

// The Argon2id cost of a protected archive's key; stored in the archive, so any reader follows it.
void AddKeyCost(CLI::App* sub, TCliOptions& o) {
    sub->add_option("--kdf-passes", o.KdfPasses,
                    "Protected mode: Argon2id passes (default " + std::to_string(kArgon2Defaults.Passes) + ")")
        ->check(CLI::Range(1u, kArgon2MaxPasses));
    sub->add_option("--kdf-memory", o.KdfMemory,
                    "Protected mode: Argon2id memory in KiB (default " + std::to_string(kArgon2Defaults.MemoryKiB) + ")")
        ->check(CLI::Range(kArgon2MinMemoryKiB, kArgon2MaxMemoryKiB));
}

// For the commands that code item data; the archive's bytes are the same for every count.
void AddThreads(CLI::App* sub, TCliOptions& o) {
    sub->add_option("-t,--threads", o.Threads, "Worker threads for the blocks of each item: 0 = one per core "
                                               "(default), 1 = none")
        ->check(CLI::Range(0, 1024));
}

// For the commands that write files; the engine flushes them to disk unless told not to.
void AddNoFlush(CLI::App* sub, TCliOptions& o) {
    sub->add_flag("--no-flush", o.NoFlush, "Leave written files to the system's cache instead of flushing each "
                                           "to disk (faster; a crash may lose them)");
}

// Every command binds the same TCliOptions fields. Since exactly one command is parsed, only its
// options fill them, so add and extract can share Overwrite with different help texts.
void DefineCommands(CLI::App& app, TCliOptions& o) {
    CLI::App* create = AddCommand(app, o, "create", "Create a new archive and add files to it",
                                  "Files, directories or masks to add");
    AddNewItemOptions(create, o);
    AddThreads(create, o);
    AddNoFlush(create, o);
    create->add_flag("--force", o.Force, "Replace an existing file");
    create->add_flag("--empty", o.Empty, "Create the archive without items when no paths are given");
    create->add_flag("--no-password", o.NoPassword,
                     "Store the items without encryption (a password is required otherwise)");
    AddKeyCost(create, o);
    create->add_option("--split", o.Split, "Split into volumes of SIZE bytes (k, m, g suffixes; at least 64k)");
    create->add_option("--first-volume", o.FirstVolume, "Size of the first volume of a split archive");
    create->add_option("--naming", o.Naming,
                       "Volume names: advanced (arc_001.kvx, the default for .kvx) or classic (arc.F01; for ZIP "
                       "archives arc.z01, arc.z02, ..., arc.zip, which every ZIP tool reads, the default there)");
    create->add_option("--sfx", o.Sfx, "Put this self-extractor stub in front of the archive");
    create->add_option("--format", o.Format,
                       "kvx (the native archive, default) or zip (standard ZIP that every ZIP tool reads; AES-256 "
                       "with a password; default for names ending in .zip)");

    CLI::App* add = AddCommand(app, o, "add", "Add files to an archive", "Files, directories or masks to add");
    AddNewItemOptions(add, o);
    AddThreads(add, o);
    AddNoFlush(add, o);
    add->add_option("--overwrite", o.Overwrite,
                    "An item of the same name: always (replace, default), never, newer, older or prompt");

    CLI::App* list = AddCommand(app, o, "list", "List the items of an archive", "Names or masks to list");
    list->add_flag("--all", o.All, "Show the password check entry too");
    AddJson(list, o);

    CLI::App* extract = AddCommand(app, o, "extract", "Extract items", "Names or masks of the items (default all)");
    extract->add_option("-o,--output", o.Output, "Target directory (default the current directory)");
    extract->add_flag("-O,--to-stdout", o.ToStdout,
                      "Write the items' bytes to standard output, one after the other in archive order; nothing "
                      "is written to disk");
    extract->add_option("--overwrite", o.Overwrite,
                        "An existing file: always, never, newer, older or prompt (default prompt on a terminal, "
                        "never otherwise)");
    extract->add_flag("--flat", o.Flat, "Put every item directly into the target directory");
    extract->add_flag("--keep-absolute-links", o.KeepAbsoluteLinks,
                      "Make links to absolute paths as stored (refused by default). Unsafe for archives of unknown "
                      "origin: such a link may point at any file of the system");
    extract->add_flag("--stop-on-error", o.StopOnError,
                      "Stop at the first item that fails (default: report it, go on with the others, exit 1)");
    AddThreads(extract, o);
    AddNoFlush(extract, o);
    extract->add_option("-x,--exclude", o.Exclude, "Leave out items matching MASK (repeatable)")
        ->allow_extra_args(false);

    CLI::App* test = AddCommand(app, o, "test", "Decode items and check their sizes and CRCs; write nothing",
                                "Names or masks of the items (default all)");
    test->add_option("-x,--exclude", o.Exclude, "Leave out items matching MASK (repeatable)")->allow_extra_args(false);
    AddThreads(test, o);
    AddJson(test, o);

    CLI::App* del = AddCommand(app, o, "delete", "Delete items", "Names or masks of the items to delete");
    del->add_option("-x,--exclude", o.Exclude, "Keep items matching MASK (repeatable)")->allow_extra_args(false);

    // An empty paths text: the new comment comes only through --set.
    CLI::App* comment = AddCommand(app, o, "comment", "Print the archive comment, or replace it", "");
    comment->add_option("--set", o.SetComment, "The new comment");
    comment->add_flag("--force", o.Force, "Replace the archive's tag (the comment that records its algorithms)");

    CLI::App* info = AddCommand(app, o, "info", "Flavour, tag, items, sizes and volumes of an archive", "");
    AddJson(info, o);

    // Here the paths argument holds the new archive's name; RunConvert requires exactly one.
    CLI::App* convert = AddCommand(app, o, "convert",
                                   "Repack any archive that can be read (also tar, cpio, 7z, ISO, ar/.deb, RAR, "
                                   "a compressed file) as a new .kvx or .zip archive, keeping names, times, modes "
                                   "and links",
                                   "The new archive (.kvx, or .zip for a standard ZIP)");
    AddCodingOptions(convert, o);
    AddThreads(convert, o);
    AddNoFlush(convert, o);
    convert->add_flag("--force", o.Force, "Replace an existing file");
    convert->add_flag("--no-password", o.NoPassword,
                      "Store the items without encryption (a password is required for .kvx otherwise)");
    convert->add_option("--format", o.Format, "kvx or zip (default zip for names ending in .zip, else kvx)");
    AddKeyCost(convert, o);

    CLI::App* passwd = AddCommand(app, o, "passwd",
                                  "Change the password of a protected (xchacha20) archive without recompressing", "");
    passwd->add_option("--new-password-file", o.NewPasswordFile,
                       "Read the new password from the first line of this file (else SORVEL_NEW_PASSWORD, else "
                       "asked twice on the terminal)");
    AddKeyCost(passwd, o);
}

}  // namespace

// The scan stops at "--" because what follows are positional words, not options. Each form of a
// password value is zeroed in place; the values of other options are skipped over so that they are
// never read as options themselves.
void WipePasswordArguments(int argc, char** argv) {
    // Zeroing every byte up to the old length leaves an empty string that still fits the memory
    // the system shows for the process.
    auto wipe = [](char* value) { std::memset(value, 0, std::strlen(value)); };
    // Short options that take a value: in a group ("-qpPW", "-qp PW") the value is the rest of the argument or,
    // when nothing is left, the next one. The flags ("-q", "-r") stand before them.
    static constexpr std::string_view kShortWithValue = "pmleCxto";
    for (int i = 1; i < argc; ++i) {
        char* arg = argv[i];
        if (std::strcmp(arg, "--") == 0) break;
        // A trailing "--password" with nothing after it has no value to wipe; CLI11 has already
        // reported it as a usage error.
        if (std::strcmp(arg, "--password") == 0 && i + 1 < argc) {
            wipe(argv[++i]);
        } else if (std::strncmp(arg, "--password=", 11) == 0) {
            wipe(arg + 11);
        } else if (arg[0] == '-' && arg[1] != '-' && arg[1] != '\0') {
            for (char* c = arg + 1; *c != '\0'; ++c) {
                if (kShortWithValue.find(*c) == std::string_view::npos) continue;
                const bool password = *c == 'p';
                if (c[1] != '\0') {
                    if (password) wipe(c + 1);
                } else if (i + 1 < argc) {
                    // The value in the next argument is stepped over even when it is not a
                    // password, so a value such as "-foo" given to -x is not scanned as a group of
                    // options.
                    ++i;
                    if (password) wipe(argv[i]);
                }
                // The first option that takes a value ends the group, because the rest of the
                // argument or the next one is that option's value.
                break;
            }
        }
    }
}

std::string UsageHint(const std::string& Command) {
    // Example: for "extract" the hint is "Try 'sorvel-cli extract --help'."; with no command it
    // points at the tool's own help.
    return std::string("Try '") + kProgram + (Command.empty() ? "" : " " + Command) + " --help'.";
}

std::string VersionText() {
    TDidoZovuvora engine;
    std::string engineVersion = engine.CurrentVersion();
    while (!engineVersion.empty() && engineVersion.back() == ' ') engineVersion.pop_back();
    return std::string(kProgram) + " " + ProgramVersion() + ", engine " + engineVersion;
}

std::optional<TExitCode> ParseCommandLine(int argc, const char* const* argv, TCliOptions& Options) {
    CLI::App app("SORVEL Halvana Secure Archive on the command line.", kProgram);
    app.set_version_flag("--version", VersionText());
    // Exactly one command is required: none at all, or a second one, is a parse error.
    app.require_subcommand(1);
    app.footer("Exit codes: 0 done, 1 some items failed, 2 usage error, 3 archive cannot be opened or wrong "
               "password; 128 + the signal when cancelled by SIGINT, SIGTERM or SIGHUP.\nThe password may also come "
               "from the environment variable SORVEL_PASSWORD; that, --password-file and the prompt keep it out of "
               "the process list, where -p shows it until it is read.");
    DefineCommands(app, Options);
    // A word where the command belongs that names none: say so, with the commands there are.
    if (argc > 1 && argv[1][0] != '-') {
        std::string commands;
        bool known = false;
        // The const overload, given an empty filter, keeps every defined command. The non-const
        // overload used below lists only the commands that were parsed.
        for (const CLI::App* sub : std::as_const(app).get_subcommands(std::function<bool(const CLI::App*)>())) {
            // This gives a list such as "create, add, list, ..." in the order the commands were
            // defined.
            commands += (commands.empty() ? "" : ", ") + sub->get_name();
            // A correct name only ends the check; the list is still built in full, but it is
            // printed only for an unknown word.
            known = known || sub->get_name() == argv[1];
        }
        if (!known) {
            std::cerr << kProgram << ": unknown command '" << argv[1] << "'; the commands are " << commands
                      << "\n"
                      << UsageHint("") << "\n";
            return ecUsage;
        }
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // app.exit prints the help or version text and returns CLI11's exit code for it, which is
        // then cast to the tool's exit code type.
        return TExitCode(app.exit(e));
    } catch (const CLI::CallForAllHelp& e) {
        return TExitCode(app.exit(e));
    } catch (const CLI::CallForVersion& e) {
        return TExitCode(app.exit(e));
    } catch (const CLI::ParseError& e) {
        std::string command;
        // After a failed parse the last parsed command, if any, names the hint, so that the user
        // is pointed at that command's --help; with none the hint is the tool's.
        for (const CLI::App* sub : app.get_subcommands()) command = sub->get_name();
        std::cerr << kProgram << ": " << e.what() << "\n" << UsageHint(command) << "\n";
        return ecUsage;
    }
    // No exit code means the parse succeeded and the caller should run Options.Command.
    return std::nullopt;
}

}  // namespace sorvel::cli
