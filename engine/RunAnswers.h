// The answers "to all" given at a question during one run (Yes to All or No to All when an existing file
// or item would be replaced): they hold for the rest of that run, and for runs started inside it by an
// event handler, and never change the engine's options, so the next run asks again.
#pragma once
#include <optional>

#include "format/Types.h"

namespace sorvel {

struct TRunAnswers {
    std::optional<TDZVOverwriteMode> Overwrite;  // omAlways or omNever once answered for all

    // The overwrite rule of the run: the answer for all where one was given, else Given (the options').
    TDZVOverwriteMode OverwriteMode(TDZVOverwriteMode Given) const { return Overwrite.value_or(Given); }
};

// Gives the engine's answer slot a run's answers while the outermost run lasts; an inner run shares them.
class TRunAnswersScope {
public:
    explicit TRunAnswersScope(TRunAnswers*& Slot) : m_slot(Slot), m_outer(Slot == nullptr) {
        if (m_outer) m_slot = &m_own;
    }
    ~TRunAnswersScope() {
        if (m_outer) m_slot = nullptr;
    }
    TRunAnswersScope(const TRunAnswersScope&) = delete;
    TRunAnswersScope& operator=(const TRunAnswersScope&) = delete;

private:
    TRunAnswers*& m_slot;
    TRunAnswers m_own;
    bool m_outer;
};

}  // namespace sorvel
