#pragma once

#include "platform/core/message_catalog.h"

// One factory for each row of messages.def, called like a function: ftcl_msg_eco_node_not_found(name).
#define MESSAGE(factory, id, name, text, ...) inline constexpr MSG_FACTORY<__VA_ARGS__> factory{{id, name, text}};
#define RESERVED(id, severity)
#include "fitter/ftcl/frame/messages.def"
#undef MESSAGE
#undef RESERVED
