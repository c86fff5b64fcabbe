#pragma once

#include <string>

struct INTERMEDIATE_SNAPSHOT_DECISION {
    bool enabled;
    std::string reason; ///< A phrase that can follow "because".
};

/// Decides from the project's assignments and the settings, and announces the decision, except that a run of single
/// stages is not told that it commits none.
INTERMEDIATE_SNAPSHOT_DECISION make_intermediate_snapshot_decision(std::string_view command_line);
