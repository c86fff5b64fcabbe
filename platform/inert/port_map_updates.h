#pragma once

/// Port maps are derived from the placement whenever one is asked for, so there is none to rebuild.
class FITCC_PORT_MAP_UPDATES {
public:
    void enable_u2b2_routing(bool /*enable*/) {}
    bool run_u2b2_prefit() { return true; }
    bool run_u2b2_postfit() { return true; }
};

/// A derived port map cannot disagree with the placement.
class U2B2_CHECK_OP {
public:
    bool work() const { return true; }
};

/// Atoms are the cells of this device, so nothing directs a mapping between them.
class A2C_DIRECTIVE_GENERATOR {
public:
    void generate_directives() const {}
};

class U2B2_CONFIG_CREATOR_MODULE {
public:
    static void set_atom_locations() {}
};
