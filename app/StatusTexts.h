// Texts and values of the status area.
#pragma once
#include <string>

namespace sorvel {

// "Archive is empty", "1 file in archive", "<n> files in archive".
std::string FileCountText(long long count);
// With folders among the items: "7 files, 2 folders" ("1 file, 1 folder"); without, FileCountText.
std::string FileCountText(long long files, long long folders);
// The main window's caption: the program's name and version, after the open archive's file name
// (without its directory) when one is open.
std::string MainWindowCaption(const std::string& archiveFileName);
// The status text of a running engine command: the text, the current file when known, the percentage.
std::string ProgressStatusText(const std::string& status, const std::string& currentFile, int percent);
// Texts of the engine's begin in lower case, to follow a name ("x.kvx: not encrypted"). Standing alone they
// begin with a capital letter (a panel), and a sentence ends with a full stop (a message).
std::string Capitalized(const std::string& text);
std::string SentenceText(const std::string& text);
// Progress in percent as the bar shows it: rounded to the nearest integer, halves to the even
// neighbour, kept within 0..100.
int ProgressPosition(double progress);

}  // namespace sorvel
