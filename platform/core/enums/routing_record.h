#pragma once

#include "platform/core/named_enum.h"

#include <cstdint>

NAMED_ENUM(ROUTING_RECORD, int32_t,
           PARTNER_IN_TABLE = -32768, // routing-register partner is held in the partner table
           FREE = -2,                 // state field of a free record
           VIRTUAL = -1,              // element value of a virtual record; also no parent, child, sibling
);
