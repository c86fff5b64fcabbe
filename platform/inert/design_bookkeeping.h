#pragma once

#include <vector>

class CDB_ATOM_NODE;

/// FITCC_DESIGN keeps no tables beside the netlist and the constraints, so it has none to refresh or to write back. The
/// placer makes no soft locks.
class FITCC_DESIGN_BOOKKEEPING {
public:
    void load_basic_atom_information() {}
    void reset_new_atom_list() {}
    void update_atom_info_for_early_retime(std::vector<CDB_ATOM_NODE*>& /*new_atoms*/, bool /*is_retimed*/) {}
    void update_atom_info_for_high_fanout_depop() {}
    void set_post_fit_atom_bit_info() {}
    void destroy_all_softlocked_constraints() {}
    void write_user_location_constraints_to_db() {}
};
