/*
 * Checks Open With's OK: a command holding anything but spaces and tabs wins, then a valid Chosen
 * index; otherwise the error focuses Command when no application is listed.
 */
#include "app/dialogs/OpenWithDialog.h"

namespace sorvel {

std::optional<TFieldError<TOpenWithField>> CheckOpenWith(const TOpenWithData& data) {
    if (data.Command.find_first_not_of(" \t") != std::string::npos) return std::nullopt;
    if (data.Chosen >= 0 && size_t(data.Chosen) < data.Applications.size()) return std::nullopt;
    if (data.Applications.empty())
        return TFieldError<TOpenWithField>{"Type the command that opens the file.", TOpenWithField::Command};
    return TFieldError<TOpenWithField>{"Choose a program or type a command.", TOpenWithField::Applications};
}

}  // namespace sorvel
