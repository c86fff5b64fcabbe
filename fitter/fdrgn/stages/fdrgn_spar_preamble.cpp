#include "fitter/fdrgn/debug_print.h"
#include "fitter/fdrgn/preservation/fdrgn_bbic.h"
#include "fitter/fdrgn/stages/fdrgn_fanout_limits.h"
#include "fitter/fdrgn/stages/fdrgn_finalize_steps.h"
#include "fitter/fdrgn/stages/fdrgn_main.h"
#include "platform/core/internal_error.h"
#include "platform/core/profiler.h"
#include "platform/core/settings.h"
#include "platform/fitter/cut_atom_dumper.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/fitter/rapid_recompile_op.h"
#include "platform/inert/partial_reconfiguration.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/project/qhd_design.h"
#include "platform/routing/cdb_chip_db_entry.h"

#include <algorithm>

namespace {

using RECORD_SET = std::unordered_set<RECORD_ID>;

// Which sinks must keep their routing

bool is_hard_block(const CDB_ATOM_NODE* atom)
{
    constexpr std::array TYPES{ATOM_TYPE::IO_PAD,    ATOM_TYPE::IO_IBUF,        ATOM_TYPE::IO_OBUF,
                               ATOM_TYPE::IOPLL,     ATOM_TYPE::CLKBUF,         ATOM_TYPE::CLOCK_GATE,
                               ATOM_TYPE::CLK_PULSE, ATOM_TYPE::PERIPHERY_BLOCK};
    return std::find(TYPES.begin(), TYPES.end(), atom->get_type()) != TYPES.end();
}

bool joins_read_only_atoms(const CDB_ATOM_ITERM* iterm)
{
    const CDB_ATOM_OTERM* source = iterm->get_source();
    const CDB_ATOM_NODE* driver = source ? source->get_my_node() : nullptr;
    return (!iterm->get_my_node()->is_modifiable() || QPR::WIRELUTS::is_pr_input_wirelut(iterm->get_my_node())) &&
           (!driver || !driver->is_modifiable() || QPR::WIRELUTS::is_pr_output_wirelut(driver));
}

// The chip's records that lie below an element of a preserved partition's routing.
RECORD_SET find_records_below_preserved_routing(const CDB_RE_ROUTING& routing)
{
    std::vector<const CDB_RE_ROUTING*> preserved;
    for (const QHD_PARTITION* partition : QHD_DESIGN::current().partitions())
        if (!partition->is_modifiable() && partition->has_routing())
            preserved.push_back(partition->get_routing());
    if (preserved.empty())
        return {};

    const auto is_preserved = [&](RECORD_ID record) {
        return routing.is_element(record) && std::any_of(preserved.begin(), preserved.end(), [&](const auto* own) {
                   return own->is_used(routing.get_gid(record));
               });
    };
    RECORD_SET below;
    for (const RECORD_ID root : routing.roots())
        for (const RECORD_ID record : routing.subtree(root))
            if (const RECORD_ID parent = routing.get_parent(record);
                record != root && (below.contains(parent) || is_preserved(parent)))
                below.insert(record);
    return below;
}

FDRGN_ITERM_SET find_filtered_iterms(const CDB_CHIP_DB_ENTRY& chip)
{
    const RECORD_SET below_preserved = find_records_below_preserved_routing(chip.get_routing());
    FDRGN_ITERM_SET filtered;
    for (const CDB_ATOM_NODE* atom : chip.get_atom_netlist()->nodes())
        for (const CDB_ATOM_ITERM* iterm : atom->iterms())
            if (iterm->is_global() || joins_read_only_atoms(iterm) || is_hard_block(atom) ||
                below_preserved.contains(chip.get_routing().find_through_register(iterm)))
                filtered.insert(iterm);
    return filtered;
}

// Opening one tree

bool fdrgn_routing_node_is_unfiltered_input_sink(const CDB_RE_ROUTING& routing, RECORD_ID node,
                                                 const FDRGN_ITERM_SET& filtered)
{
    return routing.is_sink(node) && !filtered.contains(routing.get_iterm(node));
}

// Whether every edge into and out of the element is one of the general fabric, and it drives no terminal.
bool fdrgn_routing_node_stays_in_graph(const CDB_RE_ROUTING& routing, RECORD_ID node)
{
    const FDRGN_ROUTING_GRAPH_VIEW fabric{routing, GRAPH_TYPE::GENERAL_FABRIC};
    if (routing.is_element(routing.get_parent(node)) && !fabric.has_parent(node))
        return false;
    const std::vector<RECORD_ID> children = routing.children(node);
    return std::all_of(children.begin(), children.end(),
                       [&](RECORD_ID child) { return routing.is_virtual(child) || fabric.has_edge(node, child); });
}

// The records whose leaves are all unfiltered sinks, children before their parents.
std::vector<RECORD_ID> find_free_records(const CDB_RE_ROUTING& routing, RECORD_ID root, const FDRGN_ITERM_SET& filtered)
{
    const std::vector<RECORD_ID> records = routing.subtree(root);
    std::unordered_map<RECORD_ID, int> free_children;
    std::vector<RECORD_ID> free_records;
    for (auto record = records.rbegin(); *record != root; ++record) {
        const int children = routing.get_child_count(*record);
        if (children == 0 ? fdrgn_routing_node_is_unfiltered_input_sink(routing, *record, filtered)
                          : free_children[*record] == children) {
            free_records.push_back(*record);
            ++free_children[routing.get_parent(*record)];
        }
    }
    return free_records;
}

// Replaces the connected stretch of removable records that begins at `top` by one virtual record.
void replace_by_junction(CDB_RE_ROUTING_MODIFIER& modifier, RECORD_ID top, const RECORD_SET& removable)
{
    const CDB_RE_ROUTING& routing = modifier.get_routing();
    const RECORD_ID parent = routing.get_parent(top);
    const RECORD_ID junction = routing.is_virtual(parent) ? parent : modifier.insert_virtual_sink(parent);
    for (std::vector<RECORD_ID> pending{top}; !pending.empty();) {
        const RECORD_ID record = pending.back();
        pending.pop_back();
        if (removable.contains(record)) {
            const std::vector<RECORD_ID> children = routing.children(record);
            pending.insert(pending.end(), children.rbegin(), children.rend());
        } else {
            modifier.move_tree_under(junction, record);
        }
    }
    modifier.erase(top);
}

void dump_constraints(const CDB_CHIP_DB_ENTRY& chip, const char* file)
{
    if (cfg_is_on("fdrgn_spar_debug"))
        CUT_ATOM_DUMPER(chip).dump_routing(file);
}

} // namespace

void merge_routing_tree_at_routing_registers(CDB_RE_ROUTING_MODIFIER& modifier, RECORD_ID root,
                                             const FDRGN_ITERM_SET& filtered)
{
    const CDB_RE_ROUTING& routing = modifier.get_routing();
    if (routing.get_parent(root) != RECORD_ID::NONE || routing.is_element(root))
        return;

    // Registers come off first, and the stretches are chosen before any is replaced: an erased id is given out again.
    const std::vector<RECORD_ID> free_records = find_free_records(routing, root, filtered);
    // A register's clock may hang on this very net: its branch goes with the register, and is passed over after.
    for (auto record = free_records.rbegin(); record != free_records.rend(); ++record)
        if (CDB_ATOM_NODE* fabric_register =
                routing.is_live(*record) ? routing.get_register(routing.get_parent(*record)) : nullptr)
            modifier.merge_at_routing_register(fabric_register);
    RECORD_SET removable;
    std::vector<RECORD_ID> tops;
    for (auto record = free_records.rbegin(); record != free_records.rend(); ++record) {
        if (!routing.is_live(*record))
            continue;
        const RECORD_ID parent = routing.get_parent(*record);
        const bool continues_stretch = removable.contains(parent);
        if (routing.is_element(*record) ? fdrgn_routing_node_stays_in_graph(routing, *record)
                                        : routing.is_virtual(*record) && continues_stretch) {
            removable.insert(*record);
            if (!continues_stretch)
                tops.push_back(*record);
        }
    }
    // From the bottom up, so that a new junction never takes the id of a record that is still to be looked at.
    for (auto top = tops.rbegin(); top != tops.rend(); ++top)
        replace_by_junction(modifier, *top, removable);
}

void spar_preamble()
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "spar_preamble");
    FITCC_ENV* env = FITCC_ENV::get_env();
    MSG_ASSERT(env);
    if (!fdrgn_write_intermediate_snapshot(nullptr))
        bbic_push_routing_to_partitions();
    RAPID_RECOMPILE_OP::parse_recompile_argument("routed -hold_fixup");
    RAPID_RECOMPILE_OP::reset_rapid_recompile_to_current();

    CDB_CHIP_DB_ENTRY& chip = *env->get_chip_db_entry();
    dump_constraints(chip, "spar_hard_routing_constraints-stitched1.echo");
    const bool was_untainted = env->tdc_utility_reflects_atom_netlist_exactly();
    const FDRGN_ITERM_SET filtered = find_filtered_iterms(chip);
    CDB_RE_ROUTING_MODIFIER modifier(chip.get_routing(), "spar_preamble");
    for (const RECORD_ID root : chip.get_routing().roots())
        merge_routing_tree_at_routing_registers(modifier, root, filtered);
    // Taking registers off their elements is an edit of the routing, which does not taint.
    if (was_untainted)
        env->incremental_taint_rebuild();

    fdrgn_debug_print("spar_preamble: filtered %u iterms", filtered.size());
    env->enable_u2b2_routing(false);
    dump_constraints(chip, "spar_hard_routing_constraints-stitched.echo");
}
