// Lines are kept as read; only the lines of written keys are replaced or inserted.
#include "app/IniFile.h"


#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "platform/Files.h"
#include "platform/Paths.h"

namespace sorvel {
namespace {

// Strips blanks, tabs and carriage returns only; other control characters stay in the text.
std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

// Folds ASCII letters only; every other byte, including those of UTF-8 letters, must match
// exactly.
bool SameText(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The section name of a "[name]" line, or false for other lines.
bool SectionOf(const std::string& line, std::string& name) {
    const std::string t = Trim(line);
    if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
    name = Trim(t.substr(1, t.size() - 2));
    return true;
}

bool KeyOf(const std::string& line, std::string& key, std::string& value) {
    const std::string t = Trim(line);
    // Lines starting with ';' or '#' are comments and are never matched as keys.
    if (t.empty() || t[0] == ';' || t[0] == '#') return false;
    const auto eq = t.find('=');
    // The split is at the first '=', so a value may itself hold '=': "a = b=c" gives key "a" and
    // value "b=c".
    if (eq == std::string::npos) return false;
    key = Trim(t.substr(0, eq));
    value = Trim(t.substr(eq + 1));
    return true;
}

}  // namespace

TIniFile::TIniFile(std::string fileName) : m_fileName(std::move(fileName)) {
    std::ifstream in(m_fileName, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        // A trailing '\r' is removed so CRLF files read like LF files; Save writes '\n' only, so
        // such a file is converted when saved.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        m_lines.push_back(line);
    }
}

long TIniFile::FindSection(const std::string& section) const {
    std::string name;
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (SectionOf(m_lines[i], name) && SameText(name, section)) return long(i);
    return -1;
}

long TIniFile::FindKey(const std::string& section, const std::string& key) const {
    const long start = FindSection(section);
    if (start < 0) return -1;
    std::string name, k, v;
    // The search stops at the next header, so a key of the same name in another section never
    // matches; of repeated keys, the first one counts.
    for (size_t i = size_t(start) + 1; i < m_lines.size(); ++i) {
        if (SectionOf(m_lines[i], name)) break;
        if (KeyOf(m_lines[i], k, v) && SameText(k, key)) return long(i);
    }
    return -1;
}

bool TIniFile::HasKey(const std::string& section, const std::string& key) const {
    return FindKey(section, key) >= 0;
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& fallback) const {
    const long i = FindKey(section, key);
    if (i < 0) return fallback;
    std::string k, v;
    // KeyOf's result need not be checked, because FindKey matched this line as a key line.
    KeyOf(m_lines[size_t(i)], k, v);
    return v;
}

int TIniFile::ReadInteger(const std::string& section, const std::string& key, int fallback) const {
    const std::string text = ReadString(section, key, std::string());
    if (text.empty()) return fallback;
    const char* first = text.data();
    // from_chars accepts a leading '-' but not '+', so '+' is skipped here; "+12" gives 12, while
    // "12px" or a value out of int's range gives the fallback.
    if (*first == '+') ++first;
    int value = 0;
    const auto [end, ec] = std::from_chars(first, text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return fallback;
    return value;
}

void TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    // The new line has no blanks around '=' and keeps the caller's case of the key, whatever the
    // replaced line looked like.
    const std::string line = key + "=" + value;
    const long i = FindKey(section, key);
    if (i >= 0) {
        m_lines[size_t(i)] = line;
        return;
    }
    long s = FindSection(section);
    if (s < 0) {
        // A blank separator goes in only when the file has lines and the last is not blank:
        // ["[A]", "x=1"] becomes ["[A]", "x=1", "", "[B]", "y=2"].
        if (!m_lines.empty() && !Trim(m_lines.back()).empty()) m_lines.emplace_back();
        m_lines.push_back("[" + section + "]");
        m_lines.push_back(line);
        return;
    }
    // After the section's last key, so that blank lines before the next section stay where they are.
    size_t insertAt = size_t(s) + 1;
    std::string name, k, v;
    // Trace: ["[A]", "x=1", "", "[B]"] with section A: insertAt starts at 1, becomes 2 at "x=1",
    // stays 2 at the blank line and the loop stops at "[B]", giving ["[A]", "x=1", "y=2", "",
    // "[B]"].
    for (size_t j = size_t(s) + 1; j < m_lines.size() && !SectionOf(m_lines[j], name); ++j)
        if (!Trim(m_lines[j]).empty()) insertAt = j + 1;
    m_lines.insert(m_lines.begin() + long(insertAt), line);
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
    WriteString(section, key, std::to_string(value));
}

void TIniFile::Save() const {
    const std::string dir = ExtractFilePath(m_fileName);
    // A failure of ForceDirectories is not checked here; it shows up as the error WriteNewFile
    // returns.
    if (!dir.empty() && !DirectoryExists(dir)) ForceDirectories(dir);
    // The temporary file sits beside the target, so the rename stays within one directory.
    const std::string temp = m_fileName + ".new";
    std::string text;
    // Every line, the last one included, ends in '\n'; an empty line list writes an empty file.
    for (const auto& line : m_lines) text += line + '\n';
    // A fresh file, created with its final permissions, so that a private file is never readable by
    // others, not even for a moment.
    if (const int err = WriteNewFile(temp, text, m_private)) {
        throw std::runtime_error("Cannot write the file " + m_fileName + ": " + std::strerror(err));
    }
    if (std::rename(temp.c_str(), m_fileName.c_str()) != 0) {
        // errno is saved before std::remove, which may change it.
        const int err = errno;
        std::remove(temp.c_str());
        throw std::runtime_error("Cannot write the file " + m_fileName + ": " + std::strerror(err));
    }
}

}  // namespace sorvel
