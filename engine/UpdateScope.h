// The update transaction held by a scope: BeginUpdate on entry; End() ends it (the outermost end writes
// the archive); leaving the scope without End(), by an exception, cancels it and restores the snapshot.
#pragma once
#include "engine/BaseArchiver.h"

namespace sorvel {

class TUpdateScope {
public:
    explicit TUpdateScope(TBaseArchiver& Engine) : m_engine(Engine) { m_engine.BeginUpdate(); }
    ~TUpdateScope() {
        if (!m_ended) m_engine.CancelUpdate();
    }
    TUpdateScope(const TUpdateScope&) = delete;
    TUpdateScope& operator=(const TUpdateScope&) = delete;

    // Ends the transaction; a commit that raises has already put the archive back.
    void End() {
        m_engine.EndUpdate();
        m_ended = true;
    }

private:
    TBaseArchiver& m_engine;
    bool m_ended = false;
};

}  // namespace sorvel
