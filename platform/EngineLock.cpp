/*
 * A function-local static, so the mutex is built once, on first call.
 */
#include "platform/EngineLock.h"

namespace sorvel {

std::recursive_mutex& EngineLock() {
    static std::recursive_mutex lock;
    return lock;
}

}  // namespace sorvel
