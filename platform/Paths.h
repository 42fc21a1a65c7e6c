// Path strings: POSIX paths, where "/" is the one separator and "\" and ":" are ordinary characters of a
// name (there are no drives). Masks a user types may still use "\" (ToPlatformSeparators at that
// boundary). Pure string work, except GetCurrentDir.
#pragma once
#include <string>
#include <string_view>

namespace sorvel {

// The one separator the engine writes into platform paths and hands to callers.
inline constexpr char PathDelim = '/';

// True for "/": a "\" in a POSIX file name is part of the name.
constexpr bool IsPathDelimiter(char c) { return c == PathDelim; }
// Every "\" turned into PathDelim: only for masks, which accept both separators.
std::string ToPlatformSeparators(std::string_view path);
// True when the path begins with a separator.
bool IsAbsolutePath(std::string_view path);

// Path with one separator at the end; an empty path stays empty (it means the current directory,
// never the root).
std::string IncludeTrailingPathDelimiter(std::string_view path);
// Path with one trailing separator removed; the root "/" stays itself.
std::string ExcludeTrailingPathDelimiter(std::string_view path);
// Everything up to and including the last separator ("" when there is none).
std::string ExtractFilePath(std::string_view path);
// Everything after the last separator.
std::string ExtractFileName(std::string_view path);
// The last "." of the name part and what follows it ("" when the name has no ".").
std::string ExtractFileExt(std::string_view path);

// "." and ".." segments resolved and repeated separators collapsed, with PathDelim as separator.
// ".." never climbs above the root of an absolute path; a relative path keeps its leading "..".
// A trailing separator is kept. An empty relative result is ".".
std::string NormalizePath(std::string_view path);
// Name made absolute against Base (an empty Base means the current directory) and normalised.
std::string ExpandFileName(std::string_view base, std::string_view name);

// The process's current directory, read and never changed ("" when it cannot be read).
std::string GetCurrentDir();

}  // namespace sorvel
