#pragma once

#include "platform/core/messages.h"

#include <utility>

/// Holds an operation's messages back until it is done.
class FITCC_MSGR {
public:
    void add_msg(MSG_POST message) { m_messages.push_back(std::move(message)); }

    /// Posts them in the order in which they came, and forgets them.
    void post()
    {
        for (const MSG_POST& message : std::exchange(m_messages, {}))
            message.post();
    }

private:
    std::vector<MSG_POST> m_messages;
};
