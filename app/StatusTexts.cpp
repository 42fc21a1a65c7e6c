/*
 * Builds the status area's strings from counts, file names and engine texts, and turns engine
 * progress into the bar's whole-number position; each function stands alone and keeps no state.
 */
#include "app/StatusTexts.h"

#include <cmath>

namespace sorvel {

std::string FileCountText(long long count) {
    if (count == 0) return "Archive is empty";
    if (count == 1) return "1 file in archive";
    return std::to_string(count) + " files in archive";
}

std::string FileCountText(long long files, long long folders) {
    // With no folders the files-only wording applies, so 0 files and 0 folders reads "Archive is
    // empty".
    if (folders == 0) return FileCountText(files);
    return std::to_string(files) + (files == 1 ? " file, " : " files, ") + std::to_string(folders) +
           (folders == 1 ? " folder" : " folders");
}

std::string MainWindowCaption(const std::string& archiveFileName) {
    const std::string program = "SORVEL Halvana Secure Archive 1.1";
    if (archiveFileName.empty()) return program;
    // Only '/' separates directories: "/home/u/a.kvx" gives "a.kvx - " followed by the program's
    // name.
    const auto slash = archiveFileName.find_last_of('/');
    return (slash == std::string::npos ? archiveFileName : archiveFileName.substr(slash + 1)) + " - " + program;
}

std::string ProgressStatusText(const std::string& status, const std::string& currentFile, int percent) {
    std::string text = status;
    if (!currentFile.empty()) text += " " + currentFile;
    return text + " " + std::to_string(percent) + "%";
}

std::string Capitalized(const std::string& text) {
    std::string capitalized = text;
    // Only an ASCII a–z first letter is raised; any other first character stays as it is.
    if (!capitalized.empty() && capitalized[0] >= 'a' && capitalized[0] <= 'z')
        capitalized[0] = char(capitalized[0] - 'a' + 'A');
    return capitalized;
}

std::string SentenceText(const std::string& text) {
    std::string sentence = Capitalized(text);
    if (!sentence.empty() && sentence.back() != '.' && sentence.back() != '!' && sentence.back() != '?') sentence += '.';
    return sentence;
}

int ProgressPosition(double progress) {
    if (!(progress > 0)) return 0;  // also NaN
    if (progress >= 100) return 100;
    const double floor = std::floor(progress);
    const double frac = progress - floor;
    int value = int(floor);
    // Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4 and 2.51 gives 3, while 99.6
    // rounds up to 100.
    if (frac > 0.5 || (frac == 0.5 && value % 2 != 0)) ++value;
    return value;
}

}  // namespace sorvel
