#include "fitter/fdrgn/netlist/fdrgn_register_packer_clk_region_callback.h"

#include "platform/core/internal_error.h"
#include "platform/fitter/cut_dev_hipi_util.h"
#include "platform/fitter/fitcc_design.h"
#include "platform/fitter/fitcc_device.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/netlist/cdb_atom_node.h"

namespace {

/// The register site of the I/O cell that the buffer is locked to; NONE when it is not locked to one site.
GID find_register_site(const CDB_ATOM_NODE* io_atom)
{
    MSG_ASSERT(io_atom->is_io_obuf() || io_atom->is_io_ibuf());
    const FITCC_ENV* env = FITCC_ENV::get_env();
    const FMAIN_LOCATION_CONSTRAINT constraint =
        env->get_design()->get_pre_or_post_fit_location_constraint(io_atom->get_id());
    const FMAIN_LOCKED_CONSTRAINT* locked = fsac_user_location_of(constraint);
    if (!locked || !locked->is_specified_exactly())
        return GID::NONE;

    const DYGR_PLACE_INFO& places = env->get_device()->get_dev_device().get_place_info();
    const DYGR_PLACE_BLOCK& pad = *places.get_block(locked->site);
    const bool is_output = io_atom->is_io_obuf();
    const GID target_gid = places.get_gid(
        is_output ? DEVICE_ELEMENT::OUTPUT_REGISTER_SITE : DEVICE_ELEMENT::INPUT_REGISTER_SITE, pad.x, pad.y,
        io_place(io_cell_of(pad.z), is_output ? IO_PLACE::OUTPUT_REGISTER : IO_PLACE::INPUT_REGISTER));
    MSG_ASSERT_TEXT(target_gid != GID::NONE, "target_gid != DEV_ILLEGAL_GLOBAL_ID");
    return target_gid;
}

bool check_and_reserve_clocks_at_pad(const FSAC_RP_PAIR& pair, std::vector<MSG_POST>& reasons)
{
    const GID site = find_register_site(pair.second);
    if (site == GID::NONE)
        return true;
    if (!CCLK::can_use_clocks(pair.first, site, reasons))
        return false;
    CCLK::use_clocks(pair.first, site);
    return true;
}

} // namespace

FDRGN_REGISTER_PACKER_CLK_REGION_CALLBACK::FDRGN_REGISTER_PACKER_CLK_REGION_CALLBACK()
    : m_use_chip_manager(!is_vh_family(FITCC_ENV::get_env()->get_internal_family_code()))
{
}

bool FDRGN_REGISTER_PACKER_CLK_REGION_CALLBACK::check_and_reserve_io_pair(const FSAC_RP_PAIR& pair,
                                                                          FSAC_RP_EXPLANATION* explanation)
{
    std::vector<MSG_POST> reasons;
    const bool legal =
        m_use_chip_manager ? check_and_reserve_pair(pair) : check_and_reserve_clocks_at_pad(pair, reasons);
    if (!legal && explanation) {
        explanation->add_io_explanation(FSAC_IO_RP_STATUS::NO_CLOCK_RESOURCES, pair.first, pair.second);
        explanation->io_set_submessages(std::move(reasons));
    }
    return legal;
}

bool FDRGN_REGISTER_PACKER_CLK_REGION_CALLBACK::check_and_reserve_pair(const FSAC_RP_PAIR& pair)
{
    const auto& [reg, io_atom] = pair;
    if (!(m_use_chip_manager ? m_chip_manager.can_pack_atoms(reg, io_atom) : CCLK::can_use_clocks(reg, io_atom)))
        return false;
    if (m_use_chip_manager)
        m_chip_manager.pack_atoms(reg, io_atom);
    else
        CCLK::use_clocks(reg, io_atom);
    return true;
}
