/*
 * Finds the desktop applications that open given file types and builds the argument list that
 * starts one of them, or a typed command, on a file. ApplicationsFor first maps every .desktop
 * file under each data directory's applications/ folder from its ID to its path. It then reads the
 * mimeapps.list files in precedence order and, for each type, takes the defaults, then the added
 * associations, then the entries that list the type themselves. Each entry is parsed on first use
 * and cached by ID. ParseGroups, Unescaped and ListValue read the key-file text, and
 * SplitArguments splits Exec lines and typed commands into words.
 */
#include "app/desktop/DesktopApps.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "platform/DirSearch.h"
#include "platform/FileAttributes.h"

namespace sorvel {
namespace {

using TGroups = std::map<std::string, std::map<std::string, std::string>>;

// A missing or unreadable file gives "", which ParseGroups turns into no groups, so an absent
// mimeapps.list adds nothing.
std::string ReadText(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Blanks are space, tab and CR, so CRLF line ends go too: "  a=b \r" gives "a=b", and a line of
// only blanks gives "".
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Groups of key=value lines; keys and group names as written (they are case-sensitive), comments and
// blank lines skipped, the first value of a key kept.
TGroups ParseGroups(const std::string& text) {
    TGroups groups;
    std::string group;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        line = Trimmed(line);
        if (line.empty() || line[0] == '#') continue;
        // A "[Name]" line opens a group, and the next line creates it even when no keys follow.
        if (line.front() == '[' && line.back() == ']') {
            group = line.substr(1, line.size() - 2);
            groups[group];
            continue;
        }
        const size_t eq = line.find('=');
        // Key lines before the first group header, and lines without "=", are ignored.
        if (eq == std::string::npos || group.empty()) continue;
        // emplace never overwrites, so a repeated key keeps its first value; a key is the whole
        // text before "=", so "Name[xx]" is a key of its own.
        groups[group].emplace(Trimmed(line.substr(0, eq)), Trimmed(line.substr(eq + 1)));
    }
    return groups;
}

// The escapes of a string value: \s \n \t \r \\.
std::string Unescaped(const std::string& value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        // A lone backslash at the end is kept as it is.
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (value[++i]) {
            case 's': out += ' '; break;
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case '\\': out += '\\'; break;
            // Unknown escapes keep both characters, so "\;" stays "\;".
            default: out += '\\'; out += value[i]; break;
        }
    }
    return out;
}

// A ";"-separated list; an escaped ";" belongs to its item.
std::vector<std::string> ListValue(const std::string& value) {
    std::vector<std::string> items;
    std::string item;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == ';') {
            item += ';';
            ++i;
        } else if (value[i] == ';') {
            // Items are trimmed and empty ones dropped: "a; ;b;" gives {"a", "b"}.
            if (!Trimmed(item).empty()) items.push_back(Trimmed(item));
            item.clear();
        } else {
            item += value[i];
        }
    }
    if (!Trimmed(item).empty()) items.push_back(Trimmed(item));
    return items;
}

// Arguments split at unquoted blanks; inside double quotes a backslash takes the next character as it
// is; outside them, a backslash escapes the next one too (as a shell does) when shellLike.
std::optional<std::vector<std::string>> SplitArguments(const std::string& line, bool shellLike) {
    std::vector<std::string> args;
    std::string arg;
    bool inArg = false;
    // quote holds the opening quote character, or 0 outside quotes.
    char quote = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quote) {
            if (c == quote) {
                quote = 0;
            } else if (c == '\\' && quote == '"' && i + 1 < line.size()) {
                arg += line[++i];
            } else {
                arg += c;
            }
        } else if (c == ' ' || c == '\t' || c == '\n') {
            if (inArg) args.push_back(arg);
            arg.clear();
            inArg = false;
        } else if (c == '"' || (shellLike && c == '\'')) {
            quote = c;
            // inArg is set on the quote itself, so "" yields an empty argument instead of none.
            inArg = true;
        } else if (c == '\\' && shellLike && i + 1 < line.size()) {
            arg += line[++i];
            inArg = true;
        } else {
            arg += c;
            inArg = true;
        }
    }
    // An unclosed quote rejects the whole line: "a \"b" gives nothing, while "a \"b c\"d" gives
    // {"a", "b cd"}.
    if (quote) return std::nullopt;
    if (inArg) args.push_back(arg);
    return args;
}

// Every desktop entry below dir (with a trailing "/"), by its ID: the path below dir with "/" as "-".
void CollectEntries(const std::string& dir, const std::string& prefix, std::map<std::string, std::string>& files,
                    int depth = 0) {
    // Recursion stops below nine levels of folders (depth 0 to 8).
    if (depth > 8) return;
    for (const TSearchEntry& e : ListDirectory(dir, faDirectory | faHidden)) {
        if (e.Attr & faDirectory) {
            // A subfolder adds its name and "-" to the ID: sub/foo.desktop becomes
            // "sub-foo.desktop".
            CollectEntries(dir + e.Name + "/", prefix + e.Name + "-", files, depth + 1);
        } else if (e.Name.size() > 8 && e.Name.compare(e.Name.size() - 8, 8, ".desktop") == 0) {
            files.emplace(prefix + e.Name, dir + e.Name);  // the first directory holding an ID wins
        }
    }
}

// The mimeapps.list files in precedence order.
std::vector<std::string> MimeAppsFiles(const TXdgPlaces& p) {
    // Order: config home, config dirs, then the applications/ folders of data home and data dirs.
    std::vector<std::string> dirs{p.ConfigHome};
    dirs.insert(dirs.end(), p.ConfigDirs.begin(), p.ConfigDirs.end());
    dirs.push_back(p.DataHome + "applications/");
    for (const std::string& d : p.DataDirs) dirs.push_back(d + "applications/");
    std::vector<std::string> files;
    for (const std::string& dir : dirs) {
        // An empty DataHome or data dir leaves just "applications/", a relative path, so it is
        // skipped like an empty config dir.
        if (dir.empty() || dir == "applications/") continue;
        // In each folder the desktop-specific files come before the general one: "/cfg/" with
        // "kde" gives "/cfg/kde-mimeapps.list", then "/cfg/mimeapps.list".
        for (const std::string& desktop : p.CurrentDesktops) files.push_back(dir + desktop + "-mimeapps.list");
        files.push_back(dir + "mimeapps.list");
    }
    return files;
}

}  // namespace

// Missing keys read as "", so an entry without Type is rejected and one without Terminal is not a
// terminal application.
std::optional<TDesktopApp> ParseDesktopEntry(const std::string& text) {
    const TGroups groups = ParseGroups(text);
    const auto group = groups.find("Desktop Entry");
    if (group == groups.end()) return std::nullopt;
    const auto& keys = group->second;
    const auto value = [&keys](const char* key) {
        const auto it = keys.find(key);
        return it == keys.end() ? std::string() : it->second;
    };
    if (value("Type") != "Application" || value("Hidden") == "true") return std::nullopt;
    TDesktopApp app;
    app.Name = Unescaped(value("Name"));
    app.Exec = Unescaped(value("Exec"));
    app.Icon = Unescaped(value("Icon"));
    app.Terminal = value("Terminal") == "true";
    app.MimeTypes = ListValue(value("MimeType"));
    // Name and Exec are checked after unescaping.
    if (app.Name.empty() || app.Exec.empty()) return std::nullopt;
    return app;
}

std::vector<TDesktopApp> ApplicationsFor(const TXdgPlaces& places, const std::vector<std::string>& mimeTypes,
                                         const std::function<bool(const std::string&)>& programExists) {
    // DataHome is searched first and CollectEntries keeps the first path for an ID, so the user's
    // entries shadow system ones with the same ID.
    std::map<std::string, std::string> entryFiles;
    std::vector<std::string> dataDirs{places.DataHome};
    dataDirs.insert(dataDirs.end(), places.DataDirs.begin(), places.DataDirs.end());
    for (const std::string& dir : dataDirs)
        if (!dir.empty()) CollectEntries(dir + "applications/", "", entryFiles);

    // Failures are cached too (as nothing), so each entry file is read and parsed at most once.
    std::map<std::string, std::optional<TDesktopApp>> loaded;
    const auto load = [&](const std::string& id) -> const std::optional<TDesktopApp>& {
        auto [it, made] = loaded.try_emplace(id);
        if (made) {
            if (const auto file = entryFiles.find(id); file != entryFiles.end()) {
                const std::string text = ReadText(file->second);
                it->second = ParseDesktopEntry(text);
                if (it->second) {
                    it->second->Id = id;
                    it->second->File = file->second;
                    // The group is parsed again because TDesktopApp has no field for TryExec.
                    const auto keys = ParseGroups(text)["Desktop Entry"];
                    const auto tryExec = keys.find("TryExec");
                    // Without a programExists function, TryExec is not checked.
                    if (tryExec != keys.end() && programExists && !programExists(Unescaped(tryExec->second)))
                        it->second.reset();
                }
            }
        }
        return it->second;
    };

    std::vector<TDesktopApp> apps;
    std::set<std::string> taken;
    // take ignores IDs already taken and IDs that fail to load, so each application appears once,
    // at its first place.
    const auto take = [&](const std::string& id) {
        if (taken.count(id)) return;
        if (const auto& app = load(id)) {
            taken.insert(id);
            apps.push_back(*app);
        }
    };
    // Each mimeapps.list file is read and parsed once, before the loop over types.
    std::vector<TGroups> lists;
    for (const std::string& file : MimeAppsFiles(places)) lists.push_back(ParseGroups(ReadText(file)));
    for (const std::string& type : mimeTypes) {
        // The first default that is installed, from the file of highest precedence.
        for (const TGroups& list : lists) {
            const auto defaults = list.find("Default Applications");
            if (defaults == list.end()) continue;
            const auto it = defaults->second.find(type);
            if (it == defaults->second.end()) continue;
            // Every ID listed under the type in every file is offered in order; those not
            // installed are dropped by take.
            for (const std::string& id : ListValue(it->second)) take(id);
        }
        // Added associations, unless a file of higher precedence removed them.
        std::set<std::string> removed;
        // In each file the added associations are read before its removals, so a file's Removed
        // Associations hide only IDs from files of lower precedence and the entries' own MimeType
        // lists.
        for (const TGroups& list : lists) {
            if (const auto added = list.find("Added Associations"); added != list.end())
                if (const auto it = added->second.find(type); it != added->second.end())
                    for (const std::string& id : ListValue(it->second))
                        if (!removed.count(id)) take(id);
            if (const auto gone = list.find("Removed Associations"); gone != list.end())
                if (const auto it = gone->second.find(type); it != gone->second.end())
                    for (const std::string& id : ListValue(it->second)) removed.insert(id);
        }
        // The entries that name the type themselves.
        for (const auto& [id, file] : entryFiles) {
            if (removed.count(id) || taken.count(id)) continue;
            // Every entry file is loaded here, so after the first type the cache covers all of
            // them.
            const auto& app = load(id);
            if (app && std::find(app->MimeTypes.begin(), app->MimeTypes.end(), type) != app->MimeTypes.end()) take(id);
        }
    }
    return apps;
}

std::optional<std::vector<std::string>> CommandForFile(const TDesktopApp& app, const std::string& file) {
    // Exec escapes are already resolved, so neither backslashes outside quotes nor single quotes
    // are special here.
    const auto split = SplitArguments(app.Exec, false);
    if (!split || split->empty()) return std::nullopt;
    std::vector<std::string> args;
    bool fileGiven = false;
    for (const std::string& word : *split) {
        // A "%i" word becomes "--icon" and the icon, or nothing when there is no icon.
        if (word == "%i") {
            if (!app.Icon.empty()) {
                args.push_back("--icon");
                args.push_back(app.Icon);
            }
            continue;
        }
        if (word == "%f" || word == "%F" || word == "%u" || word == "%U") {
            args.push_back(file);
            fileGiven = true;
            continue;
        }
        std::string arg;
        for (size_t i = 0; i < word.size(); ++i) {
            // A "%" at the end of a word is kept.
            if (word[i] != '%' || i + 1 == word.size()) {
                arg += word[i];
                continue;
            }
            switch (word[++i]) {
                case '%': arg += '%'; break;
                case 'f': case 'F': case 'u': case 'U': arg += file; fileGiven = true; break;
                case 'c': arg += app.Name; break;
                case 'k': arg += app.File; break;
                default: break;  // deprecated and unknown codes are dropped
            }
        }
        // A word that was only a dropped code goes with it.
        if (!arg.empty() || word.find('%') == std::string::npos) args.push_back(arg);
    }
    // Exec "viewer --new" on "/tmp/x" gives {"viewer", "--new", "/tmp/x"}.
    if (!fileGiven) args.push_back(file);
    return args;
}

std::optional<std::vector<std::string>> TypedCommandForFile(const std::string& command, const std::string& file) {
    const auto split = SplitArguments(command, true);
    if (!split || split->empty()) return std::nullopt;
    std::vector<std::string> args;
    bool fileGiven = false;
    for (const std::string& word : *split) {
        // Only a whole-word %f is replaced; "--in=%f" passes as it is, and the file is then added
        // at the end.
        if (word == "%f") {
            args.push_back(file);
            fileGiven = true;
        } else {
            args.push_back(word);
        }
    }
    if (!fileGiven) args.push_back(file);
    return args;
}

}  // namespace sorvel
