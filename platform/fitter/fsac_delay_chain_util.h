#pragma once

#include "platform/core/enums/atom_parameter.h"
#include "platform/core/enums/project_option.h"

#include <span>
#include <vector>

class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;

/// A programmable delay of an I/O pad. Its setting is a parameter of the pad.
struct FSAC_DELAY_CHAIN {
    PROJECT_OPTION assignment;
    ATOM_PARAMETER parameter;
    bool is_on_output;
    /// Whether it lies in the data path, so that slack can be traded with it.
    bool delays_data;
};

class FSAC_DELAY_CHAIN_UTIL_BODY {
public:
    struct PIN {
        const CDB_ATOM_NODE* port;
        CDB_ATOM_NODE* pad;
    };

    static std::span<const FSAC_DELAY_CHAIN> get_chains();
    /// The pins of the device whose pads may be changed, in netlist order.
    static std::vector<PIN> get_pins(const CDB_ATOM_NETLIST& top);

    static bool is_used(const CDB_ATOM_NODE* pad, const FSAC_DELAY_CHAIN& chain);
    static void set_setting(CDB_ATOM_NODE* pad, const FSAC_DELAY_CHAIN& chain, int setting);
    /// The fitter leaves a setting alone that the user has made.
    static void mark_user_set(CDB_ATOM_NODE* pad, const FSAC_DELAY_CHAIN& chain);
    static bool is_user_set(const CDB_ATOM_NODE* pad, const FSAC_DELAY_CHAIN& chain);
};
