/*
 * Compares names ignoring case by upper-casing both under the process's case rules, after an
 * exact-bytes shortcut.
 */
#include "format/NameCompare.h"

#include "platform/TextCase.h"

namespace sorvel {

std::string FoldCase(std::string_view text) { return UpperCaseUtf8(text, ProcessCaseRules()); }

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
    if (a == b) return true;
    return FoldCase(a) == FoldCase(b);
}

}  // namespace sorvel
