// Calls into engine operations that arrive with later engine work. Each call compiles against the engine
// as it is: when the operation exists it is called, otherwise the call raises a plain error naming it,
// which the window shows like any other failure. Once the engine offers all of them, this file goes.
#pragma once
#include <stdexcept>
#include <string>

#include "format/ArchiveItem.h"

namespace sorvel::pending {

class EEngineCallMissing : public std::runtime_error {
public:
    explicit EEngineCallMissing(const std::string& operation)
        : std::runtime_error("This build's archive engine does not offer " + operation + " yet.") {}
};

template <typename Engine>
void AddFromString(Engine& e, const std::string& name, const std::string& text) {
    if constexpr (requires { e.AddFromString(name, text); })
        e.AddFromString(name, text);
    else
        throw EEngineCallMissing("AddFromString");
}

template <typename Engine>
bool FindFirst(Engine& e, const std::string& mask, TDZVArchiveItem& item, int attr) {
    if constexpr (requires { { e.FindFirst(mask, item, attr) } -> std::convertible_to<bool>; })
        return e.FindFirst(mask, item, attr);
    else
        throw EEngineCallMissing("FindFirst");
}

template <typename Engine>
bool FindNext(Engine& e, TDZVArchiveItem& item) {
    if constexpr (requires { { e.FindNext(item) } -> std::convertible_to<bool>; })
        return e.FindNext(item);
    else
        throw EEngineCallMissing("FindNext");
}

template <typename Engine>
bool CheckItemPassword(Engine& e, const std::string& name, const std::string& password) {
    if constexpr (requires { { e.CheckItemPassword(name, password) } -> std::convertible_to<bool>; })
        return e.CheckItemPassword(name, password);
    else
        throw EEngineCallMissing("CheckItemPassword");
}

}  // namespace sorvel::pending
