#pragma once

#include <utility>

// Runs an action on every way out of a scope, unless dismissed: SCOPE_GUARD restore([&] { ... });
template <typename ACTION>
class [[nodiscard]] SCOPE_GUARD {
public:
    explicit SCOPE_GUARD(ACTION action) : m_action(std::move(action)) {}
    ~SCOPE_GUARD()
    {
        if (!m_is_armed)
            return;
        // An action that runs short of memory, or is stopped, does what it could: thrown from here, its failure would
        // end the process.
        try {
            m_action();
        } catch (...) {
        }
    }
    SCOPE_GUARD(const SCOPE_GUARD&) = delete;
    SCOPE_GUARD& operator=(const SCOPE_GUARD&) = delete;

    void dismiss() { m_is_armed = false; }

private:
    ACTION m_action;
    bool m_is_armed = true;
};
