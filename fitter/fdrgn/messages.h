#pragma once

#include "platform/core/message_catalog.h"

// One factory for each row of messages.def, called like a function: fdrgn_msg_bbic_partition(name).
#define MESSAGE(factory, id, name, text, ...) inline constexpr MSG_FACTORY<__VA_ARGS__> factory{{id, name, text}};
#define RESERVED(id, severity)
#include "fitter/fdrgn/messages.def"
#undef MESSAGE
#undef RESERVED

// Posts a message that a factory has just made. False when it was suppressed.
inline bool post_message_and_free(const MSG_POST& message, MSG_REPORT* report = nullptr)
{
    return message.post(report);
}
