// A failed dialog check: the message shown as an error and the field that gets the focus.
#pragma once
#include <string>

namespace sorvel {

template <typename Field>
struct TFieldError {
    std::string Message;
    Field Focus;
};

}  // namespace sorvel
