// The progress line on stderr: percent, bytes per second and time left, redrawn in place at most ten
// times a second. It stays silent unless enabled (a terminal and no --quiet).
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "format/Types.h"

namespace sorvel::cli {

class TProgressLine {
public:
    explicit TProgressLine(bool Enabled) : m_enabled(Enabled) {}
    ~TProgressLine() { Clear(); }
    TProgressLine(const TProgressLine&) = delete;
    TProgressLine& operator=(const TProgressLine&) = delete;

    bool Enabled() const { return m_enabled; }
    // The bytes of a file named in a file progress event (0 when unknown); the byte rate needs them.
    void SetSizeLookup(std::function<uint64_t(const std::string&)> Lookup) { m_sizeOf = std::move(Lookup); }
    // When the whole amount is known beforehand, the percent follows the bytes instead of the engine's
    // overall progress.
    void SetTotalBytes(uint64_t Total) { m_totalBytes = Total; }
    void AddTotalBytes(uint64_t Bytes) { m_totalBytes += Bytes; }

    void Overall(double Percent);
    void File(const std::string& Name, double Percent, TDZVProgressPhase Phase);
    // Erases the line, so that a message or a question starts on a clean line.
    void Clear();

private:
    void Draw();
    double Percent() const;

    bool m_enabled;
    bool m_shown = false;
    std::function<uint64_t(const std::string&)> m_sizeOf;
    uint64_t m_totalBytes = 0;
    uint64_t m_finishedBytes = 0;  // of the files already done
    uint64_t m_currentSize = 0;
    double m_currentPercent = 0;
    std::string m_currentName;
    double m_overall = 0;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point m_lastDraw{};
};

}  // namespace sorvel::cli
