#pragma once

#include "platform/core/files.h"
#include "platform/core/settings.h"

enum class ETI_EDA_NETLIST_TYPE { VHDL = 2, VERILOG = 3, SYSTEM_VERILOG = 4 };

/// Where the formal verification tool finds its netlists, and in which language.
struct TSET_TOOL {
    /// From the settings eda_formal_output_dir and eda_formal_netlist_type.
    static TSET_TOOL get_formal_tool()
    {
        return {cfg_get_value("eda_formal_output_dir", "fv"),
                static_cast<ETI_EDA_NETLIST_TYPE>(
                    cfg_get_int_value("eda_formal_netlist_type", static_cast<int>(ETI_EDA_NETLIST_TYPE::VERILOG)))};
    }

    FIO_PATH output_dir; ///< A relative one starts from the project directory.
    ETI_EDA_NETLIST_TYPE netlist_type;
};
