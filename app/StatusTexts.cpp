#include "app/StatusTexts.h"

#include <cmath>

namespace sorvel {

std::string FileCountText(long long count) {
    if (count == 0) return "Archive is empty";
    if (count == 1) return "1 file in archive";
    return std::to_string(count) + " files in archive";
}

int ProgressPosition(double progress) {
    if (!(progress > 0)) return 0;  // also NaN
    if (progress >= 100) return 100;
    const double floor = std::floor(progress);
    const double frac = progress - floor;
    int value = int(floor);
    if (frac > 0.5 || (frac == 0.5 && value % 2 != 0)) ++value;
    return value;
}

}  // namespace sorvel
