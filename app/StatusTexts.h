// Texts and values of the status area.
#pragma once
#include <string>

namespace sorvel {

// "Archive is empty", "1 file in archive", "<n> files in archive".
std::string FileCountText(long long count);
// Progress in percent as the bar shows it: rounded to the nearest integer, halves to the even
// neighbour, kept within 0..100.
int ProgressPosition(double progress);

}  // namespace sorvel
