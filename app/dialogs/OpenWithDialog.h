// The Open With dialog's fields and the check of OK: one of the applications registered for the item's
// type, or a command the user types.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "app/dialogs/FieldError.h"

namespace sorvel {

struct TOpenWithData {
    std::string ItemName;                   // shown in the caption
    std::vector<std::string> Applications;  // names, best first
    std::vector<std::string> Icons;         // their icon names, in the same order
    int Chosen = 0;                         // an index into Applications, -1 for none
    std::string Command;                    // typed; takes the place of the chosen application
};

enum class TOpenWithField { Applications, Command };

// Nothing when OK may close the dialog.
std::optional<TFieldError<TOpenWithField>> CheckOpenWith(const TOpenWithData& data);

}  // namespace sorvel
