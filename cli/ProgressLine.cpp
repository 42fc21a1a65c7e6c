/*
 * Implements TProgressLine. Overall and File record the engine's events and then call Draw. Draw
 * redraws at most once every 100 ms: it builds the percent, rate, time left and current name, cuts
 * the line to the terminal width, and rewrites it in place on stderr with a carriage return and
 * erase-to-end-of-line. When a total byte count is known, Percent follows the finished bytes plus
 * the current file's share; otherwise it uses the engine's overall percent.
 */
#include "cli/ProgressLine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>

#include "platform/Terminal.h"
#include "engine/VisibleName.h"

namespace sorvel::cli {

namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

// Divides by 1024 up to TiB. For example, 1536000 B/s becomes 1500 KiB and then 1.46 MiB, shown as
// "1.5 MiB/s". Plain bytes are shown without decimals.
std::string Rate(double bytesPerSecond) {
    static const char* const kUnits[] = {"B", "KiB", "MiB", "GiB", "TiB"};
    int unit = 0;
    while (bytesPerSecond >= 1024 && unit < 4) {
        bytesPerSecond /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s/s" : "%.1f %s/s", bytesPerSecond, kUnits[unit]);
    return text;
}

// Negative times count as zero. 125 s prints as "2:05", and 3725 s as "1:02:05".
std::string Duration(double seconds) {
    const long total = std::lround(std::max(0.0, seconds));
    char text[32];
    if (total >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
    return text;
}

}  // namespace

void TProgressLine::Overall(double Percent) {
    m_overall = std::clamp(Percent, 0.0, 100.0);
    Draw();
}

void TProgressLine::File(const std::string& Name, double Percent, TDZVProgressPhase Phase) {
    // A ppStart event or a new name starts a new file, so the size lookup runs once per file
    // rather than once per event.
    if (Phase == ppStart || Name != m_currentName) {
        m_currentName = Name;
        m_currentSize = m_sizeOf ? m_sizeOf(Name) : 0;
        m_currentPercent = 0;
    }
    m_currentPercent = std::clamp(Percent, 0.0, 100.0);
    // At ppEnd the file's whole size moves into m_finishedBytes, so a file counts as finished only
    // once it reaches its end event.
    if (Phase == ppEnd) {
        m_finishedBytes += m_currentSize;
        m_currentSize = 0;
        m_currentPercent = 0;
    }
    Draw();
}

double TProgressLine::Percent() const {
    if (m_totalBytes == 0) return m_overall;
    // With a total of 1000, 400 bytes finished and a 200-byte file at 50%, this gives 500 / 1000,
    // which is 50%.
    const double done = double(m_finishedBytes) + double(m_currentSize) * m_currentPercent / 100;
    return std::min(100.0, done / double(m_totalBytes) * 100);
}

void TProgressLine::Draw() {
    if (!m_enabled) return;
    const auto now = std::chrono::steady_clock::now();
    // The first draw always happens because m_shown is still false. Later calls within 100 ms are
    // dropped, so the newest state waits for the next event.
    if (m_shown && now - m_lastDraw < kRedrawInterval) return;
    m_lastDraw = now;

    const double elapsed = std::chrono::duration<double>(now - m_start).count();
    const double percent = Percent();
    const double done = double(m_finishedBytes) + double(m_currentSize) * m_currentPercent / 100;
    char head[32];
    std::snprintf(head, sizeof head, "%3.0f%%", std::floor(percent));
    std::string line = head;
    if (elapsed > 0.5 && done > 0) line += "  " + Rate(done / elapsed);
    // Assumes a steady pace: 30 s elapsed at 25% gives 30 × 75 / 25 = 90 s, shown as "1:30 left".
    // The estimate is left out below 1% and at 100%.
    if (elapsed > 0.5 && percent >= 1 && percent < 100)
        line += "  " + Duration(elapsed * (100 - percent) / percent) + " left";
    if (!m_currentName.empty()) line += "  " + VisibleName(m_currentName);
    // The width is compared with the line's byte count, so a name with multibyte characters is cut
    // shorter on screen than the column count.
    const size_t width = size_t(std::max(20, TerminalColumns() - 1));
    if (line.size() > width) {
        size_t cut = width;  // never inside a UTF-8 character
        while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
        line.resize(cut);
    }
    std::cerr << "\r\033[K" << line << std::flush;
    m_shown = true;
}

void TProgressLine::Clear() {
    if (!m_shown) return;
    std::cerr << "\r\033[K" << std::flush;
    m_shown = false;
}

}  // namespace sorvel::cli
