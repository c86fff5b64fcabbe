#include "fitter/ftcl/recompile/ftcl_eco_recompile_reroute.h"

#include "fitter/ftcl/edits/ftcl_eco_operands.h"
#include "fitter/ftcl/placement/ftcl_eco_slacks.h"
#include "platform/core/profiler.h"
#include "platform/core/settings.h"
#include "platform/core/sprintf.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/placement/place_db.h"
#include "platform/project/qhd_design.h"

#include <algorithm>

namespace {

using ITERM_SLACKS = std::vector<FTCL_ECO_ITERM_SLACK>;

bool is_worse(PICOSECONDS slack, PICOSECONDS other)
{
    return slack != FTCL_ECO_NO_SLACK && slack < other;
}

/// Answers the atom's worst slack, or 0.
PICOSECONDS ftcl_eco_rr_collect_atom_slacks(const CDB_ATOM_NODE* atom, ITERM_SLACKS& failing)
{
    PICOSECONDS worst = 0;
    for (CDB_ATOM_ITERM* iterm : atom->iterms()) {
        if (const PICOSECONDS slack = ftcl_eco_get_iterm_wns(iterm); is_worse(slack, worst)) {
            worst = slack;
            failing.push_back({iterm, slack});
        }
    }
    for (const CDB_ATOM_OTERM* oterm : atom->oterms()) {
        if (const PICOSECONDS slack = ftcl_eco_get_oterm_wns(oterm); is_worse(slack, worst))
            worst = slack;
    }
    return worst;
}

std::string ftcl_eco_rr_iterm_designator(const CDB_ATOM_ITERM* iterm)
{
    return stl_sprintf("%d/%s[%d]", iterm->get_my_node()->get_id(), iterm->get_wysiwyg_port_name(),
                       iterm->get_literal_index());
}

void prioritize_inputs(Tcl_Interp* interp, XY lab, int max_inputs, const ITERM_SLACKS& worst_first)
{
    constexpr int PRIORITY = 10;
    int given = 0;
    for (const auto& [iterm, slack] : worst_first) {
        if (slack == 0 || PLACE_DB::get()->get_base_xy_from_atom(iterm->get_my_node()) != lab ||
            ftcl_eco_get_routing().find(iterm) == RECORD_ID::NONE)
            continue;
        ftcl_eco_eval_int(
            interp, {"eco", "set_router_priority", ftcl_eco_rr_iterm_designator(iterm), std::to_string(PRIORITY)});
        ftcl_debug_print("REROUTE_LAB PRIO=%d ITERM=%s", PRIORITY, ftcl_eco_iterm_name(iterm));
        if (++given >= max_inputs)
            return;
    }
}

/// An atom that leaves its site has its connections routed anew, so each is lifted and put back. The caller legalizes.
void reroute_lab(Tcl_Interp* interp, XY lab, int max_inputs, const ITERM_SLACKS& worst_first)
{
    const std::vector<CDB_ATOM_NODE*> atoms = PLACE_DB::get()->get_atoms_at(lab);
    ftcl_debug_print("reroute_lab X%dY%d containing %u atoms", lab.x, lab.y, atoms.size());
    prioritize_inputs(interp, lab, max_inputs, worst_first);
    for (CDB_ATOM_NODE* atom : atoms) {
        const GID site = atom->get_location_index();
        FTCL_ECO_CONTEXT::get().set_location(atom, GID::NONE);
        ftcl_debug_print("GQ: unplace node %d", atom->get_id());
        FTCL_ECO_CONTEXT::get().set_location(atom, site);
        ftcl_debug_print("GQ: place node %d at gid %u", atom->get_id(), site);
    }
    ftcl_debug_print("DONE reroute_lab X%dY%d containing %u atoms", lab.x, lab.y, atoms.size());
}

void try_rerouting_lab(Tcl_Interp* interp, XY lab, const ITERM_SLACKS& failing_inputs, int number)
{
    FTCL_ECO_ROLLBACK rollback;
    const CHECKPOINT_ID checkpoint = FTCL_ECO_CONTEXT::get().get_checkpoint_id();
    const int before = ftcl_eco_rr_wns_cost();
    reroute_lab(interp, lab, cfg_get_int_value("ftcl_eco_recompile_max_iterms_to_prioritize", 8), failing_inputs);
    const bool ok = ftcl_eco_eval_int(interp, {"eco", "legalize"});
    if (!ok)
        ftcl_debug_print("reroute with high priority failed -- restoring checkpoint %d", checkpoint);
    const int after = ok ? ftcl_eco_rr_wns_cost() : before;
    ftcl_debug_print("reroute_lab op=%d pre_wns_cost=%d post_wns_cost=%d", number, before, after);
    if (ok && after >= before)
        rollback.dismiss();
}

ITERM_SLACKS timed_inputs_at(XY lab)
{
    ITERM_SLACKS inputs;
    for (const CDB_ATOM_NODE* atom : PLACE_DB::get()->get_atoms_at(lab)) {
        for (CDB_ATOM_ITERM* iterm : atom->iterms()) {
            if (const PICOSECONDS slack = ftcl_eco_get_iterm_wns(iterm); slack != FTCL_ECO_NO_SLACK)
                inputs.push_back({iterm, slack});
        }
    }
    std::ranges::stable_sort(inputs, {}, &FTCL_ECO_ITERM_SLACK::slack);
    return inputs;
}

bool ftcl_eco_vcm_reroute_lab(ATCL_ARGS& args)
{
    constexpr int AUTO_PRIORITIZED_INPUTS = 5;
    GEN_PROFILE_SCOPE scope("FTCL", "reroute_lab", "ECO");
    ftcl_debug_print("reroute_lab( X%s Y%s opts=%s )", ftcl_eco_arg(args, 1), ftcl_eco_arg(args, 2),
                     ftcl_eco_arg(args, 3));
    const std::optional<int32_t> x = ftcl_eco_read_int(ftcl_eco_arg(args, 1));
    const XY lab = x ? XY{*x, ftcl_eco_read_int(ftcl_eco_arg(args, 2)).value_or(0)} : XY{};
    if (ftcl_eco_arg(args, 3) == "auto")
        reroute_lab(args.interp(), lab, AUTO_PRIORITIZED_INPUTS, timed_inputs_at(lab));
    else
        reroute_lab(args.interp(), lab, 0, {});
    return true;
}

bool ftcl_eco_vcm_reroute_failing_labs(ATCL_ARGS& args)
{
    reroute_failing_labs(args.interp(), ftcl_eco_read_int(ftcl_eco_arg(args, 1)).value_or(0), {});
    return true;
}

const FTCL_ECO_SUBCOMMANDS l_subcommands{
    {"reroute_lab", FTCL_ECO_KIND::EDIT, ftcl_eco_vcm_reroute_lab},
    {"reroute_failing_labs", FTCL_ECO_KIND::EDIT, ftcl_eco_vcm_reroute_failing_labs},
};

} // namespace

std::optional<PICOSECONDS> ftcl_eco_rr_analyzer_cost()
{
    PICOSECONDS worst = 0;
    bool counts_a_register = false;
    for (const QHD_PARTITION* partition : QHD_DESIGN::current().partitions()) {
        if (!partition->is_debug())
            continue;
        for (const CDB_ATOM_NODE* atom : partition->get_netlist()->nodes(CDB_TRAVERSE::LOCAL)) {
            if (!atom->is_ff() || atom->get_instance_name()->get_unit_name().starts_with("acq_data_in_"))
                continue;
            counts_a_register = true;
            for (const CDB_ATOM_ITERM* iterm : atom->iterms()) {
                if (const PICOSECONDS slack = ftcl_eco_get_iterm_wns(iterm); is_worse(slack, worst))
                    worst = slack;
            }
        }
    }
    return counts_a_register ? std::optional(worst) : std::nullopt;
}

// Otherwise the cost would stay 0 whatever a change did: then it is the design's own timing that must not suffer.
int ftcl_eco_rr_wns_cost()
{
    return ftcl_eco_rr_analyzer_cost().value_or(ftcl_eco_get_design_wns());
}

FTCL_ECO_FAILING_LABS ftcl_eco_rr_find_failing_labs(const std::vector<CDB_ATOM_NODE*>& atoms)
{
    FTCL_ECO_FAILING_LABS failing;
    std::map<XY, size_t> positions;
    for (const CDB_ATOM_NODE* atom : atoms.empty() ? QHD_DESIGN::current().get_top_netlist()->nodes() : atoms) {
        const std::optional<XY> lab = PLACE_DB::get()->get_xy_from_gid(atom->get_location_index());
        if (!lab)
            continue;
        const auto [position, is_new] = positions.emplace(*lab, failing.labs.size());
        if (is_new)
            failing.labs.push_back({*lab, 0});
        PICOSECONDS& slack = failing.labs[position->second].slack;
        slack = std::min(slack, ftcl_eco_rr_collect_atom_slacks(atom, failing.iterms));
    }
    ftcl_debug_print("Found %u failing labs and %u failing iterms", failing.labs.size(), failing.iterms.size());
    std::ranges::stable_sort(failing.labs, {}, &FTCL_ECO_LAB_SLACK::slack);
    std::ranges::stable_sort(failing.iterms, {}, &FTCL_ECO_ITERM_SLACK::slack);
    return failing;
}

PICOSECONDS ftcl_eco_rr_failing_threshold(int pre_wns)
{
    constexpr PICOSECONDS MARGIN = 100;
    return std::min(pre_wns, -MARGIN) + MARGIN;
}

void reroute_failing_labs(Tcl_Interp* interp, int pre_wns, const std::vector<CDB_ATOM_NODE*>& atoms)
{
    GEN_PROFILE_SCOPE scope("FTCL", "reroute_failing_labs", "ECO");
    const FTCL_ECO_FAILING_LABS failing = ftcl_eco_rr_find_failing_labs(atoms);
    const int max_labs = cfg_get_int_value("ftcl_eco_recompile_max_labs_to_reroute", 8);
    const PICOSECONDS threshold = ftcl_eco_rr_failing_threshold(pre_wns);
    int done = 0;
    for (const auto& [lab, slack] : failing.labs) {
        ftcl_debug_print("FAILING_LAB_GROUP: %d,%d slack=%d threshold=%d", lab.x, lab.y, slack, threshold);
        if (done < max_labs && slack <= threshold)
            try_rerouting_lab(interp, lab, failing.iterms, ++done);
    }
}
