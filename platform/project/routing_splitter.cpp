#include "platform/project/routing_splitter.h"

#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/routing/cdb_chip_db_entry.h"
#include "platform/routing/connections.h"

#include <algorithm>
#include <functional>

namespace {

/// Copies some of the paths of one routing into another, joining them to the trees that are there.
class PATH_COPIER {
public:
    PATH_COPIER(const CDB_RE_ROUTING& from, CDB_RE_ROUTING& to)
        : m_from(from),
          m_to(to, "copy paths"),
          m_is_chosen(from.capacity()),
          m_leads_to_sink(from.capacity()),
          m_copies(from.capacity(), RECORD_ID::NONE)
    {
    }

    /// The record and its stem.
    void choose(RECORD_ID id)
    {
        if (const RECORD_ID root = mark_upwards(id, m_is_chosen); root != RECORD_ID::NONE)
            m_roots.push_back(root);
    }

    void copy()
    {
        for (RECORD_ID root : m_roots) {
            const std::vector<RECORD_ID> tree = m_from.subtree(root);
            for (RECORD_ID id : tree)
                if (m_from.is_sink(id))
                    mark_upwards(id, m_leads_to_sink);
            for (RECORD_ID id : tree)
                if (m_is_chosen[index_of(id)] || is_load_on_copied_record(id))
                    m_copies[index_of(id)] = copy_record(id);
        }
    }

private:
    /// Answers the root if this is the first mark in its tree.
    RECORD_ID mark_upwards(RECORD_ID id, std::vector<bool>& marks) const
    {
        for (; !marks[index_of(id)]; id = m_from.get_parent(id)) {
            marks[index_of(id)] = true;
            if (m_from.get_parent(id) == RECORD_ID::NONE)
                return id;
        }
        return RECORD_ID::NONE;
    }

    RECORD_ID copy_of_parent(RECORD_ID id) const { return m_copies[index_of(m_from.get_parent(id))]; }

    bool is_load_on_copied_record(RECORD_ID id) const
    {
        return !m_leads_to_sink[index_of(id)] && copy_of_parent(id) != RECORD_ID::NONE;
    }

    RECORD_ID copy_record(RECORD_ID id)
    {
        if (m_from.get_parent(id) == RECORD_ID::NONE)
            return m_to.insert_source(m_from.get_port(id));
        const RECORD_ID parent = copy_of_parent(id);
        if (m_from.is_sink(id))
            return m_to.insert_sink(parent, m_from.get_port(id));

        const CDB_RE_ROUTING& to = m_to.get_routing();
        if (m_from.is_virtual(id)) {
            for (RECORD_ID child : to.children(parent))
                if (to.is_virtual(child))
                    return child;
            return m_to.insert_virtual_sink(parent);
        }
        const RECORD_ID present = to.find(m_from.get_gid(id));
        return present != RECORD_ID::NONE && to.get_parent(present) == parent
                   ? present
                   : m_to.append_child(parent, m_from.get_gid(id));
    }

    const CDB_RE_ROUTING& m_from;
    CDB_RE_ROUTING_MODIFIER m_to;
    std::vector<RECORD_ID> m_roots;
    std::vector<bool> m_is_chosen;
    std::vector<bool> m_leads_to_sink;
    std::vector<RECORD_ID> m_copies;
};

std::vector<RECORD_ID> sinks_below(const CDB_RE_ROUTING& routing, RECORD_ID root)
{
    std::vector<RECORD_ID> sinks = routing.subtree(root);
    std::erase_if(sinks, [&](RECORD_ID id) { return !routing.is_sink(id); });
    return sinks;
}

/// Every netlist that the connection of a sink touches, apart from the driver's; some more than once.
std::vector<const CDB_ATOM_NETLIST*> netlists_crossed(CDB_ATOM_ITERM* sink)
{
    std::vector<const CDB_ATOM_NETLIST*> netlists;
    for (const CDB_ATOM_ITERM* iterm : route_segments_of(sink)) {
        while (iterm) {
            netlists.push_back(iterm->get_my_node()->get_parent_netlist());
            const CDB_ATOM_OTERM* source = iterm->get_source(CDB_TRAVERSE::LOCAL);
            iterm = source ? cdb_hier_get_equivalent_iterm(source) : nullptr;
        }
    }
    return netlists;
}

bool is_hidden_with_its_partition(const QHD_DESIGN& design, ATOM_ID atom)
{
    return std::ranges::any_of(design.partitions(), [atom](const QHD_PARTITION* partition) {
        if (partition->get_active_state() != PARTITION_STATE::BBIC_DEPOPULATED)
            return false;
        const CDB_ATOM_NETLIST* full = partition->get_state(PARTITION_STATE::DEFAULT).netlist.get();
        const CDB_ATOM_NODE* found = full->get_atom_by_id(atom);
        return found && found->get_parent_netlist() == full;
    });
}

void merge_share(QHD_DESIGN& design, const CDB_RE_ROUTING& share)
{
    CDB_RE_ROUTING& chip = design.get_chip().get_routing();
    const CDB_ATOM_NETLIST& top = *design.get_chip().get_atom_netlist();
    PATH_COPIER copier(share, chip);
    for (RECORD_ID root : share.roots()) {
        const CDB_ATOM_OTERM* driver = top.find_oterm(share.get_port(root));
        if (!driver || !driver->get_my_node()->is_placed())
            continue;
        const std::vector<RECORD_ID> sinks = sinks_below(share, root);
        if (sinks.empty())
            copier.choose(root);
        for (RECORD_ID sink : sinks) {
            const CDB_ATOM_LOGICAL_PORT& port = share.get_port(sink);
            if (chip.find(port) != RECORD_ID::NONE)
                continue;
            const CDB_ATOM_ITERM* iterm = top.find_iterm(port);
            if (iterm && iterm->get_my_node()->is_placed() && route_driver_of(iterm) == driver)
                copier.choose(sink);
            else if (is_hidden_with_its_partition(design, port.atom))
                copier.choose(share.get_parent(sink));
        }
    }
    copier.copy();
}

} // namespace

QHD_ROUTING_SPLITTER::QHD_ROUTING_SPLITTER(const QHD_DESIGN& design) : m_routing(design.get_chip().get_routing())
{
    const auto add_end = [this](const CDB_ATOM_NETLIST* netlist, RECORD_ID end) {
        if (std::vector<RECORD_ID>& ends = m_ends[netlist]; ends.empty() || ends.back() != end)
            ends.push_back(end);
    };
    for (RECORD_ID root : m_routing.roots()) {
        const CDB_ATOM_OTERM* driver = m_routing.get_oterm(root);
        if (!driver)
            continue;
        const CDB_ATOM_NETLIST* home = driver->get_my_node()->get_parent_netlist();
        add_end(home, root);
        for (RECORD_ID sink : sinks_below(m_routing, root)) {
            add_end(home, sink);
            if (CDB_ATOM_ITERM* iterm = m_routing.get_iterm(sink))
                for (const CDB_ATOM_NETLIST* netlist : netlists_crossed(iterm))
                    add_end(netlist, sink);
        }
    }
}

std::unique_ptr<CDB_RE_ROUTING> QHD_ROUTING_SPLITTER::get_routing_for_partition(const QHD_PARTITION& partition) const
{
    auto share = std::make_unique<CDB_RE_ROUTING>(m_routing.get_dygr_route_info());
    share->attach_atom_netlist(partition.get_netlist());
    if (const auto ends = m_ends.find(partition.get_netlist()); ends != m_ends.end()) {
        PATH_COPIER copier(m_routing, *share);
        for (RECORD_ID end : ends->second)
            copier.choose(end);
        copier.copy();
    }
    return share;
}

void qhd_split_routing_into_preserved_partitions(const QHD_DESIGN& design)
{
    const QHD_ROUTING_SPLITTER splitter(design);
    for (const QHD_PARTITION* partition : design.partitions())
        if (partition->is_preserved())
            partition->get_state().routing = splitter.get_routing_for_partition(*partition);
}

void qhd_merge_partition_routing(QHD_DESIGN& design)
{
    design.get_chip().get_routing().clear();
    std::vector<QHD_PARTITION*> partitions = design.partitions();
    std::stable_partition(partitions.begin(), partitions.end(), std::mem_fn(&QHD_PARTITION::is_modifiable));
    for (const QHD_PARTITION* partition : partitions)
        if (partition->has_routing())
            merge_share(design, *partition->get_routing());
}
