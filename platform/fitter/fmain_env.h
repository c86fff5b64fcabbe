#pragma once

#include <memory>
#include <string_view>

class FITCC_LUT_RAM_UTILITY;
class FITCC_PDC_UTILITY;
class FMAIN_CLKGATE_FANOUT_REWIRER;
class FMAIN_RAM_ENABLE_CONVERSION_UTIL;
class FMAIN_VPR_FACADE;
class FSAC_ATOM_DUP_UTILITY;
class FSAC_CLKBUF_FIX_ATOM_NETLIST;
class FSAC_DELAY_CHAIN_UTIL_BODY;
class FSAC_DEVICE_MIGRATION_CONSTRAINTS_BODY;
class FSAC_GND_LCELL_MANAGER;
class FSAC_LUT_RAM_CONVERSION_UTIL;
class FSAC_RAM_PACKING_CHECK_BODY;
class FSAC_VH_MERGE_RAM_OP_BODY;

/// The objects through which the platform calls back during a fit. A slot owns its object: setting it deletes the one
/// before, and setting null empties it. A getter answers null for an empty slot.
class FMAIN_ENV {
public:
#define FMAIN_SLOT(TYPE, getter, setter)                                                                               \
    static TYPE* getter()                                                                                              \
    {                                                                                                                  \
        return static_cast<decltype(getter())>(find(#getter));                                                         \
    }                                                                                                                  \
    static void setter(std::shared_ptr<TYPE> object)                                                                   \
    {                                                                                                                  \
        store(#getter, std::move(object));                                                                             \
    }

    FMAIN_SLOT(FMAIN_VPR_FACADE, get_vpr_facade, set_vpr20k_facade)
    FMAIN_SLOT(FSAC_ATOM_DUP_UTILITY, get_atom_dup_util, set_atom_dup_util)
    FMAIN_SLOT(FSAC_LUT_RAM_CONVERSION_UTIL, get_lut_ram_conversion_util, set_lut_ram_conversion_util)
    FMAIN_SLOT(FSAC_DELAY_CHAIN_UTIL_BODY, get_delay_chain_util, set_delay_chain_util)
    FMAIN_SLOT(FSAC_RAM_PACKING_CHECK_BODY, get_fmain_ram_packer, set_fmain_ram_packer)
    FMAIN_SLOT(FSAC_VH_MERGE_RAM_OP_BODY, get_fmain_ram_merger, set_fmain_ram_merger)
    FMAIN_SLOT(FSAC_CLKBUF_FIX_ATOM_NETLIST, get_fmain_clkbuf_fix_atom_netlist, set_fmain_clkbuf_fix_atom_netlist)
    FMAIN_SLOT(FMAIN_CLKGATE_FANOUT_REWIRER, get_fmain_clkgate_fanout_rewirer, set_fmain_clkgate_fanout_rewirer)
    FMAIN_SLOT(FSAC_GND_LCELL_MANAGER, get_fmain_gnd_lcell_manager, set_fmain_gnd_lcell_manager)
    FMAIN_SLOT(FSAC_DEVICE_MIGRATION_CONSTRAINTS_BODY, get_fmain_device_migration_constraints_util,
               set_fmain_device_migration_constraints_util)
    FMAIN_SLOT(FITCC_LUT_RAM_UTILITY, get_lut_ram_utility, set_lut_ram_utility)
    FMAIN_SLOT(FMAIN_RAM_ENABLE_CONVERSION_UTIL, get_ram_enable_conversion_util, set_ram_enable_conversion_util)
    FMAIN_SLOT(FITCC_PDC_UTILITY, get_fmain_pdc_utility, set_fmain_pdc_utility)
#undef FMAIN_SLOT

    static void clear_vpr_facade()
    {
        set_vpr20k_facade(nullptr);
    }
    static bool has_allocated_interface_objects();

private:
    static void* find(std::string_view slot);
    static void store(std::string_view slot, std::shared_ptr<void> object);
};
