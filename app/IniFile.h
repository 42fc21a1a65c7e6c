// A small INI file: "[Section]" lines and "key=value" lines below them. Reading keeps every line, so
// writing a key changes only that key's line and leaves comments and other keys as they were.
#pragma once
#include <string>
#include <vector>

namespace sorvel {

class TIniFile {
public:
    // Reads the file if it exists; a missing or unreadable file reads as empty.
    explicit TIniFile(std::string fileName);

    const std::string& FileName() const { return m_fileName; }

    // Section and key names compare without regard to ASCII case; values are trimmed of blanks.
    std::string ReadString(const std::string& section, const std::string& key, const std::string& fallback) const;
    // A decimal integer (optional sign); anything else, or a missing key, gives the fallback.
    int ReadInteger(const std::string& section, const std::string& key, int fallback) const;
    bool HasKey(const std::string& section, const std::string& key) const;

    // Changes the value in memory (adding the section and key when missing); Save writes it.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, int value);

    // Writes the whole file (creating missing parent directories) through a temporary file and a rename,
    // so that a failed write leaves the old file whole. Throws std::runtime_error on failure.
    void Save() const;
    // A private file (one that holds passwords) is written readable and writable by its owner only.
    void SetPrivate(bool value) { m_private = value; }

private:
    // Index of the key's line in m_lines, or -1.
    long FindKey(const std::string& section, const std::string& key) const;
    // Index of the section's header line, or -1.
    long FindSection(const std::string& section) const;

    std::string m_fileName;
    std::vector<std::string> m_lines;
    bool m_private = false;
};

}  // namespace sorvel
