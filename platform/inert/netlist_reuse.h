#pragma once

/// The engines read preserved placement and routing from the design itself, so they need no constraint files, and no
/// node has to be hidden from them.
class FITCC_NETLIST_REUSE_FILES {
public:
    bool is_empty_flow_enabled() const { return false; }
    void hide_locked_nodes() {}
    void show_locked_nodes(bool /*fit_ok*/) {}
    bool create_postfit_rcf() { return true; }
    void save_rcf_for_retry() {}
    void set_has_unrouted_postfit_scopelink_connections(bool /*has*/) {}
};

/// A route runs straight through a partition boundary, so no port needs a wire LUT for that.
class FITCC_QHD_PORT_WIRELUTS {
public:
    static bool insert_wireluts() { return true; }
    static bool insert_wirelut_to_complete_dangling_output_ports_in_design() { return true; }
    static bool insert_wirelut_to_complete_dangling_input_ports_in_design() { return true; }
    static bool constrain_wireluts() { return true; }
    static void backannotate_wireluts() {}
};
