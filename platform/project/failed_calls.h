#pragma once

#include <tcl.h>

#include <span>
#include <string_view>
#include <vector>

// A call of a user's that fails takes back what it did to the loaded design: the command driver lets this layer take
// the journal back after every outermost call that answers an error, whatever command it was. Some commands keep part
// of their work when they fail, by what they are for; they are listed here, once, for the rollback and for the check
// of the facts alike.

struct QHD_PARTIAL_FAILURE {
    /// The first words of the call.
    std::vector<std::string_view> words;
    /// All that it did before the failure stays.
    bool keeps_all = false;
    /// It may leave no design loaded, where one was.
    bool may_unload = false;
    /// It may store the snapshots of the stages that it finished, all but the final one.
    bool may_store_stages = false;
};

/// What a call of these words keeps when it fails; none for a call that takes back all it did.
const QHD_PARTIAL_FAILURE* qhd_partial_failure(std::span<Tcl_Obj* const> words);
