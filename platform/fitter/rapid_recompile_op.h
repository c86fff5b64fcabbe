#pragma once

#include "platform/core/enums/snapshot.h"
#include "platform/core/ids.h"

#include <string_view>
#include <vector>

/// Which earlier results this fit builds on, and what the router's hold fix-up hands over to the steps after it. The
/// state lasts for one fit.
class RAPID_RECOMPILE_OP {
public:
    static void reset();

    /// "SNAPSHOT [-place_fixup] [-bsyn]" asks for a recompile that keeps the results up to that snapshot. With
    /// "-hold_fixup" or "-eco SCRIPT" it is the fitter's own doing, and not the user's. False for any other text.
    static bool parse_recompile_argument(std::string_view text);
    /// NONE outside a recompile.
    static SNAPSHOT get_recompile_snapshot();
    static bool is_user_rapid_recompile_flow();
    static bool can_skip_fitter_stage_for_all_partitions(SNAPSHOT stage);
    /// Whether the user's recompile leaves nothing to route or retime.
    static bool is_skipping_to_finalize();
    static bool is_recompile_place_fixup_flow();
    static bool is_recompile_place_fixup_bsyn();
    static bool is_recompile_hold_fixup_flow();

    /// Takes the design as it is now for the earlier result: notes where its fabric registers sit, and forgets what a
    /// fix-up has handed over.
    static void reset_rapid_recompile_to_current();
    /// The fabric register that sat there at that time, or NONE.
    static ATOM_ID get_placed_hipi_atom_id(GID site);
    /// Whether a fabric register sits on that routing element, or could.
    static bool is_routing_resource_containing_hipis(GID element);

    /// Whether timing is updated incrementally after a hold fix-up: the setting rr_post_spar_incremental_dat.
    static bool enable_post_spar_incremental_dat();
    /// The atoms whose connections the fix-up rerouted. Whoever works them off empties the list.
    static std::vector<ATOM_ID>& get_spar_modified_atom_ids();
    /// Whether the fix-up ended with hold violations left.
    static bool did_spar_give_up();
    static void set_spar_give_up_flag(bool gave_up);
};

class FITCC_RAPID_RECOMPILE_UTILITY {
public:
    /// Whether the user's recompile leaves nothing to place, route or retime.
    static bool all_partitions_can_skip_fitter();
};
