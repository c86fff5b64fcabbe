#pragma once

#include "platform/core/user_error.h"

/// The refusal of an edit, recorded by the journal, of an atom of a read-only partition. The atom's setters, through
/// which every such edit passes whichever command makes it, refuse it before they change anything.
class CDB_READ_ONLY_ERROR : public USER_ERROR {
public:
    using USER_ERROR::USER_ERROR;
};
