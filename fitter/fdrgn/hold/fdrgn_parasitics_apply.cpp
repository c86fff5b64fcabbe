#include "fitter/fdrgn/hold/fdrgn_parasitics_apply.h"

#include "fitter/fdrgn/debug_print.h"
#include "fitter/fdrgn/stages/fdrgn_fanout_limits.h"
#include "platform/device/dev_device.h"
#include "platform/inert/programming_data.h"
#include "platform/netlist/cut_atom_util.h"
#include "platform/placement/place_db.h"
#include "platform/project/qhd_design.h"
#include "platform/routing/cdb_chip_db_entry.h"

#include <algorithm>

namespace {

/// Looks through the fabric registers that are not in a block. Null when one of them has no driver, or they form a
/// ring.
const CDB_ATOM_OTERM* get_source_through_unplaced_hipi_regs(const CDB_ATOM_ITERM* iterm)
{
    std::vector<const CDB_ATOM_OTERM*> passed;
    const CDB_ATOM_OTERM* source = iterm->get_source();
    while (source && CUT_ATOM_UTIL::is_hipi_marked_reg(source->get_my_node()) &&
           !is_block_gid(source->get_my_node()->get_location_index())) {
        if (std::ranges::find(passed, source) != passed.end())
            return nullptr;
        passed.push_back(source);
        source = source->get_my_node()->get_source_of(INPUT_PORT::D);
    }
    return source;
}

std::unordered_set<GID> find_frozen_elements(const QHD_DESIGN& design)
{
    std::unordered_set<GID> frozen;
    for (const QHD_PARTITION* partition : design.partitions()) {
        if (partition->is_modifiable() || !partition->has_routing())
            continue;
        const CDB_RE_ROUTING& routing = *partition->get_routing();
        for (const RECORD_ID root : routing.roots()) {
            for (const RECORD_ID record : routing.subtree(root))
                frozen.insert(routing.get_gid(record));
        }
    }
    return frozen;
}

} // namespace

PARASITICS_APPLIER::PARASITICS_APPLIER(const QHD_DESIGN& design)
    : m_design(design),
      m_chip(design.get_chip()),
      m_routing(m_chip.get_routing()),
      m_modifier(design.get_chip().get_routing(), "fdrgn_parasitic_hold_fixup"),
      m_frozen(find_frozen_elements(design))
{
}

bool PARASITICS_APPLIER::apply(const PARASITIC_FAILURE& failure)
{
    const CDB_ATOM_ITERM* iterm = failure.edge.iterm;
    fdrgn_debug_print("Fixing hold slack of %g at iterm node id = %u with source node id = %u...",
                      to_seconds(failure.edge.slack), index_of(iterm->get_my_node()->get_id()),
                      index_of(iterm->get_source()->get_my_node()->get_id()));
    QHD_PARTITION* owner = find_owner(iterm);
    if (!owner)
        return false;
    if (!owner->is_modifiable()) {
        fdrgn_debug_print("This hold failure is not fixable by PR requirement. Skip.");
        return false;
    }
    const std::optional<CHOICE> choice = choose_wires(failure);
    if (!choice)
        return false;
    if (!choice->is_sufficient)
        fdrgn_debug_print("Suggested dangling wires are not sufficient fix hold. Trying anyway.");

    const int count_before = m_wire_count;
    for (const PTI_DANGLING_RE_DELAY& wire : choice->wires) {
        const RECORD_ID parent = m_routing.find(wire.parent);
        if (m_routing.is_used(wire.child) || !has_room(parent))
            continue;
        m_modifier.append_child(parent, wire.child);
        owner->get_state().dangling_wires.insert(wire.child);
        ++m_wire_count;
    }
    fdrgn_debug_print("Added %d wires to fix this failure.", m_wire_count - count_before);
    // The wire that covers the violation may have met a fanout limit.
    return choice->is_sufficient && m_routing.is_used(choice->wires.back().child);
}

QHD_PARTITION* PARASITICS_APPLIER::find_owner(const CDB_ATOM_ITERM* iterm) const
{
    const CDB_ATOM_OTERM* source = get_source_through_unplaced_hipi_regs(iterm);
    return source ? &qhd_get_lowest_common_ancestor_partition(m_design.get_partition_of(iterm->get_my_node()),
                                                              m_design.get_partition_of(source->get_my_node()))
                  : nullptr;
}

/// None when they would touch a read-only partition.
std::optional<PARASITICS_APPLIER::CHOICE> PARASITICS_APPLIER::choose_wires(const PARASITIC_FAILURE& failure) const
{
    CHOICE choice;
    for (const PTI_DANGLING_RE_DELAY& wire : failure.candidates) {
        if (!m_routing.is_used(wire.parent)) {
            fdrgn_debug_print("Parent GID %u is in BBIC region. Skip.", format_as(wire.parent));
            continue;
        }
        if (m_frozen.contains(wire.parent) || m_frozen.contains(wire.child)) {
            fdrgn_debug_print("This hold failure is not fixable in this partition. Skip.");
            return std::nullopt;
        }
        if (!is_available(wire))
            continue;
        choice.wires.push_back(wire);
        choice.is_sufficient = wire.delay_increase > -failure.edge.slack;
        if (choice.is_sufficient)
            break;
    }
    return choice;
}

bool PARASITICS_APPLIER::is_available(const PTI_DANGLING_RE_DELAY& wire) const
{
    if (!FITCC_QHD_PR_UTILITY::get_existing_instance()->is_in_same_region(wire.parent, wire.child)) {
        fdrgn_debug_print("Child GID %u is not in the same region. Skip.", format_as(wire.child));
        return false;
    }
    if (m_chip.get_place_db().is_reserved(wire.child)) {
        fdrgn_debug_print("Child GID %u is blacklisted. Skip.", format_as(wire.child));
        return false;
    }
    // One that an earlier failure has hung on the same parent serves this one too.
    const RECORD_ID taken = m_routing.find(wire.child);
    return taken == RECORD_ID::NONE || m_routing.get_parent(taken) == m_routing.find(wire.parent);
}

bool PARASITICS_APPLIER::has_room(RECORD_ID parent) const
{
    const DEV_DEVICE& device = m_chip.get_device();
    const GID element = m_routing.get_gid(parent);
    const RECORD_ID above = m_routing.get_parent(parent);
    const bool is_near_root = above == RECORD_ID::NONE || m_routing.get_parent(above) == RECORD_ID::NONE;

    std::optional<int> limit = fdrgn_get_fanout_limit_override(device.get_route_info(), element, is_near_root);
    if (!limit)
        limit = device.get_int_data(device.get_element_enum(element), ELEMENT_INT_DATA::FANOUT_LIMIT);
    if (!limit || m_routing.get_child_count(parent) < *limit)
        return true;
    fdrgn_debug_print("Seeing fanout limit of %d for node id %u", *limit, index_of(parent));
    return false;
}
