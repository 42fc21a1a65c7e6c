// How often a running job's progress reaches the screen: a run of many small items reports every one, so
// the display is brought up to date when the percentage moves or a twentieth of a second has passed, and
// showing the work never costs more than the work.
#pragma once
#include <chrono>

namespace sorvel {

class TProgressPacing {
public:
    // A new job: the first report is shown.
    void Reset() { m_shown = -1; }
    // True when a report at this position is to be shown now (and is then taken as shown).
    bool Due(int position) {
        const auto now = std::chrono::steady_clock::now();
        if (position == m_shown && now - m_shownAt < std::chrono::milliseconds(50)) return false;
        m_shown = position;
        m_shownAt = now;
        return true;
    }

private:
    int m_shown = -1;
    std::chrono::steady_clock::time_point m_shownAt;
};

}  // namespace sorvel
