#include "fitter/ftcl/debug/dem_wrapper.h"

#include "fitter/ftcl/frame/commands.h"
#include "platform/core/settings.h"
#include "platform/device/dev_device.h"
#include "platform/inert/housekeeping.h"
#include "platform/routing/cdb_chip_db_entry.h"

namespace {

template <typename TERMINAL>
void print_terminals(std::string_view title, std::span<TERMINAL* const> terminals)
{
    ftcl_write_line(title);
    for (const TERMINAL* terminal : terminals)
        ftcl_print("  Term [{}] {} {} {}", terminal->get_slot(), terminal->get_wysiwyg_port_name(),
                   terminal->get_literal_index(), enum_name(terminal->get_port_type()));
}

/// The options that begin with "src", or with "dst".
struct END_POINT {
    unsigned x;
    unsigned y;
    unsigned z;

    END_POINT(const ATCL_ARGS& args, const std::string& prefix)
        : x(*args.get_uint_arg_option(prefix + "x")),
          y(*args.get_uint_arg_option(prefix + "y")),
          z(args.get_uint_arg_option(prefix + "z").value_or(0))
    {
    }

    XY tile() const { return {static_cast<int>(x), static_cast<int>(y)}; }
    std::string text() const { return fmt::format("({},{},{})", x, y, z); }
};

} // namespace

FTCL_DEM_WRAPPER::FTCL_DEM_WRAPPER(const CDB_CHIP_DB_ENTRY& chip) : FTCL_DESIGN_WRAPPER(chip)
{
    ftcl_print("Getting netlist...");
    ftcl_print("Getting DEM...");
    // Without the estimator's address: a user can do nothing with it, and no output depends on pointer values.
    ftcl_print("FTCL_DEM_WRAPPER ready.");
    if (cfg_is_on("pti_dem_optdly")) {
        ftcl_print("FTCL_DEM_WRAPPER enabling p2p mode from ini");
        enable_p2p();
    }
}

void FTCL_DEM_WRAPPER::enable_p2p()
{
    PTI_DEM::set_point_to_point(true);
    ftcl_print("Error: This p2p support in dem is WIP.");
}

void FTCL_DEM_WRAPPER::disable_p2p()
{
    PTI_DEM::set_point_to_point(false);
}

std::optional<FDI_DELAY> FTCL_DEM_WRAPPER::getEstDly(XY source, XY destination) const
{
    const BBOX grid = get_chip().get_device().get_bounds();
    if (!grid.contains(source) || !grid.contains(destination))
        return std::nullopt;
    return FDI_DELAY::from_picoseconds(m_model.scale_wire(fdi_estimate_delay(source, destination)));
}

void FTCL_DEM_WRAPPER::print_netlist_summary() const
{
    for (const CDB_ATOM_NODE* atom : get_atoms()) {
        const CDB_EPLACE_LOCATION early = atom->get_eplace_location();
        ftcl_print("Atom [{}] gid {} {} {} ({:g},{:g})", atom->get_id(), atom->get_location_index(),
                   atom->is_lcell() ? "LUT" : enum_name(atom->get_type()), atom->get_string_hpath(), early.x, early.y);
        print_terminals("Iterms ", atom->iterms());
        print_terminals("Oterms ", atom->oterms());
    }
}

int fit_rpt_dem_dly(ATCL_ARGS& args)
{
    ftcl_require_project();
    const std::string& atom = args.get_one_arg_option("atom");
    const std::string& port = args.get_one_arg_option("iterm");
    const END_POINT source(args, "src");
    const END_POINT destination(args, "dst");
    const std::optional<unsigned> p2p = args.get_uint_arg_option("p2p");

    const FTCL_DEM_WRAPPER& wrapper = FTCL_DEM_WRAPPER::get();
    if (p2p == 0U)
        FTCL_DEM_WRAPPER::disable_p2p();
    else if (p2p)
        FTCL_DEM_WRAPPER::enable_p2p();
    if (!wrapper.find_iterm(atom, port)) {
        ftcl_print("ERROR: failed to find iterm {}|{}", atom, port);
        return args.ok();
    }

    ftcl_print("DEM: {}|{} src {} dst {}", atom, port, source.text(), destination.text());
    if (const std::optional<FDI_DELAY> delay = wrapper.getEstDly(source.tile(), destination.tile()))
        ftcl_print("DEM Dly: Max ({:g},{:g}) Min ({:g},{:g})", delay->max_rise, delay->max_fall, delay->min_rise,
                   delay->min_fall);
    else
        ftcl_print("ERROR: DEM getEstDly failed");
    return args.ok();
}
