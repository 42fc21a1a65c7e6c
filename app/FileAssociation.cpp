// Files are rewritten only when their content changes, so that the desktop's caches are rebuilt only
// after the program has moved or was installed anew.
#include "app/FileAssociation.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "platform/Files.h"
#include "platform/Paths.h"

namespace sorvel {
namespace {

// Reads the file as raw bytes; a file that cannot be opened reads as "", so an unreadable existing
// file differs from any non-empty content and gets rewritten.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Returns false without touching the disk when the file already holds exactly this content;
// otherwise creates the parent directory if needed, truncates, writes and returns true, throwing
// std::runtime_error for a directory or file it cannot make.
bool WriteIfChanged(const TAssociationFile& file) {
    if (FileExists(file.Path) && ReadAll(file.Path) == file.Content) return false;
    const std::string dir = ExtractFilePath(file.Path);
    if (!DirectoryExists(dir) && !ForceDirectories(dir))
        throw std::runtime_error("Cannot create the directory " + dir);
    std::ofstream out(file.Path, std::ios::binary | std::ios::trunc);
    out << file.Content;
    // Flushing before the check makes a failed write of buffered data show in the stream state
    // here, instead of being lost when the stream closes on return.
    out.flush();
    if (!out) throw std::runtime_error("Cannot write the file " + file.Path);
    return true;
}

}  // namespace

TAssociationFile MimePackageFile(const std::string& dataHome) {
    std::ostringstream s;
    s << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
      << "  <mime-type type=\"" << kArchiveMimeType << "\">\n"
      << "    <comment>SORVEL Halvana Secure Archive</comment>\n"
      << "    <glob pattern=\"*.kvx\"/>\n"
      << "  </mime-type>\n"
      << "</mime-info>\n";
    // dataHome is appended to as it stands, so it must end in "/".
    return {dataHome + "mime/packages/sorvel.xml", s.str()};
}

std::string DesktopExecArgument(const std::string& programPath) {
    // An empty path is quoted so that it still forms one argument (""); any reserved character
    // anywhere in the path quotes the whole of it.
    bool needsQuotes = programPath.empty();
    for (char c : programPath)
        if (std::string(" \t\n\"'\\><~|&;$*?#()`=%").find(c) != std::string::npos) needsQuotes = true;
    std::string arg;
    for (char c : programPath) {
        // '%' is doubled whether or not the path is quoted, because the Exec key reads a single
        // '%' as a field code.
        if (c == '%') {
            arg += "%%";
            continue;
        }
        // Only quoted paths can reach this escape, since all four characters are in the reserved
        // list; e.g. "/x$y" becomes /x\$y here and, after the second pass, "/x\\$y".
        if (needsQuotes && (c == '"' || c == '`' || c == '$' || c == '\\')) arg += '\\';
        arg += c;
    }
    if (!needsQuotes) return arg;
    // Inside a desktop entry's string value a backslash is itself escaped once more.
    std::string escaped;
    for (char c : arg) {
        if (c == '\\') escaped += '\\';
        escaped += c;
    }
    return "\"" + escaped + "\"";
}

// Every Exec line starts with the same argument; %f stands for one file and %F for all selected
// files, passed after a "--" argument.
TAssociationFile DesktopEntryFile(const std::string& dataHome, const std::string& programPath) {
    std::ostringstream s;
    s << "[Desktop Entry]\n"
      << "Type=Application\n"
      << "Name=SORVEL Halvana Secure Archive\n"
      << "Comment=Create and open encrypted .kvx archives\n"
      << "Exec=" << DesktopExecArgument(programPath) << " %f\n"
      << "Icon=sorvel\n"
      << "MimeType=" << kArchiveMimeType << ";\n"
      << "Categories=Utility;Archiving;Compression;Qt;\n"
      << "Terminal=false\n"
      // The file manager's commands, offered by desktops that show an application's actions.
      << "Actions=ExtractHere;Compress;\n"
      << "\n[Desktop Action ExtractHere]\n"
      << "Name=Extract Here\n"
      << "Exec=" << DesktopExecArgument(programPath) << " --extract-here -- %F\n"
      << "\n[Desktop Action Compress]\n"
      << "Name=Compress...\n"
      << "Exec=" << DesktopExecArgument(programPath) << " --compress -- %F\n";
    return {dataHome + "applications/sorvel.desktop", s.str()};
}

// Both calls run before the || is taken, so the desktop entry is checked even when the MIME
// package changed; a throw from the first leaves the second unwritten.
bool WriteFileAssociation(const std::string& dataHome, const std::string& programPath) {
    const bool mime = WriteIfChanged(MimePackageFile(dataHome));
    const bool desktop = WriteIfChanged(DesktopEntryFile(dataHome, programPath));
    return mime || desktop;
}

}  // namespace sorvel
