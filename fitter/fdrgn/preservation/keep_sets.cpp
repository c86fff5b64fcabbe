#include "fitter/fdrgn/preservation/keep_sets.h"

#include "fitter/fdrgn/debug_print.h"
#include "fitter/fdrgn/preservation/debug.h"
#include "platform/core/profiler.h"
#include "platform/core/settings.h"
#include "platform/project/qhd_design.h"
#include "platform/routing/cdb_chip_db_entry.h"
#include "platform/routing/connections.h"

#include <algorithm>

namespace {

bool has_global_input(const CDB_ATOM_NODE* atom)
{
    return std::ranges::any_of(atom->iterms(), &CDB_ATOM_ITERM::is_global);
}

/// The input whose signal an output merely hands on: across a partition boundary, or through a route register.
const CDB_ATOM_ITERM* input_behind(const CDB_ATOM_OTERM* oterm)
{
    const CDB_ATOM_NODE* atom = oterm->get_my_node();
    return atom->is_route_register() ? atom->get_input_term_by_type(INPUT_PORT::D)
                                     : cdb_hier_get_equivalent_iterm(oterm);
}

const CDB_ATOM_OTERM* output_behind(const CDB_ATOM_ITERM* iterm)
{
    return route_passes_through(iterm) ? iterm->get_my_node()->get_single_oterm()
                                       : cdb_hier_get_equivalent_oterm(iterm);
}

/// Grows the keep sets of all candidates together, because nets and clocks cross from one into another. The sets of the
/// other partitions only collect what the walks meet there.
class KEEP_SET_BUILDER {
public:
    explicit KEEP_SET_BUILDER(const std::vector<QHD_PARTITION*>& candidates) : m_candidates(candidates)
    {
        for (const QHD_PARTITION* partition : QHD_DESIGN::current().partitions())
            if (partition->has_netlist())
                m_keep[partition->get_netlist()];
        m_boundary = m_keep;
    }

    BBIC_KEEP_RECORDS build()
    {
        apply("the boundary", [this] { keep_boundaries(); });
        apply("boxes", [this] { keep_all(&CDB_ATOM_NODE::is_box); });
        apply("borrowing registers", [this] { keep_all(bbic_is_borrowing_register); });
        apply("output I/O registers", [this] { keep_all(bbic_is_output_io_register); });
        apply("global inputs", [this] { keep_atoms_with_global_inputs(); });
        apply("LUTs that drive globals", [this] { keep_all(bbic_is_lut_driving_global); });
        apply("nets of recompiled logic", [this] { keep_nets_of_recompiled_logic(); });
        apply("one fanout", [this] { keep_one_fanout_each(); });
        while (apply("clocks, chains and fabric registers", [this] { complete_kept_atoms(); })) {
        }

        for (const QHD_PARTITION* partition : m_candidates)
            m_records[partition].atoms = std::move(set_of(partition));
        return std::move(m_records);
    }

private:
    BBIC_ATOM_SET& set_of(const QHD_PARTITION* partition) { return m_keep.at(partition->get_netlist()); }
    BBIC_ATOM_SET& set_of(const CDB_ATOM_NODE* atom) { return m_keep.at(atom->get_parent_netlist()); }
    bool is_kept(const CDB_ATOM_NODE* atom) { return set_of(atom).contains(atom); }
    void keep(const CDB_ATOM_NODE* atom) { set_of(atom).insert(atom); }

    /// Notes what a rule adds to each candidate, and answers whether it added anything.
    template <typename RULE>
    bool apply(std::string_view reason, RULE rule)
    {
        std::vector<size_t> sizes;
        for (const QHD_PARTITION* partition : m_candidates)
            sizes.push_back(set_of(partition).size());
        rule();

        bool has_grown = false;
        for (size_t index = 0; index < m_candidates.size(); ++index) {
            if (const size_t added = set_of(m_candidates[index]).size() - sizes[index]; added > 0) {
                m_records[m_candidates[index]].reasons.push_back(stl_sprintf("%u atoms for %s", added, reason));
                has_grown = true;
            }
        }
        return has_grown;
    }

    template <typename PREDICATE>
    std::vector<const CDB_ATOM_NODE*> atoms_where(PREDICATE predicate) const
    {
        std::vector<const CDB_ATOM_NODE*> atoms;
        for (const QHD_PARTITION* partition : m_candidates)
            std::ranges::copy_if(partition->get_netlist()->nodes(CDB_TRAVERSE::LOCAL), std::back_inserter(atoms),
                                 predicate);
        return atoms;
    }

    std::vector<const CDB_ATOM_NODE*> kept_atoms()
    {
        return atoms_where([this](const CDB_ATOM_NODE* atom) { return is_kept(atom); });
    }

    template <typename PREDICATE>
    void keep_all(PREDICATE predicate)
    {
        for (const CDB_ATOM_NODE* atom : atoms_where(predicate))
            keep(atom);
    }

    void keep_boundaries()
    {
        for (const QHD_PARTITION* partition : m_candidates) {
            const CDB_ATOM_NETLIST& netlist = *partition->get_netlist();
            BBIC_ATOM_SET& boundary = m_boundary.at(&netlist);
            if (cfg_is_on("bbic_keep_to_boundary_node"))
                fdrgn_get_all_nodes_to_boundary_nodes(netlist, set_of(partition));
            else if (cfg_is_on("bbic_keep_to_boundary_reg", true))
                fdrgn_get_all_nodes_to_boundary_registers(netlist, set_of(partition), boundary, boundary);
            else
                bbic_keep_ports_only(netlist, set_of(partition));
        }
    }

    void keep_atoms_with_global_inputs()
    {
        for (const QHD_PARTITION* partition : m_candidates)
            if (!bbic_skip_global_keep(*partition) || cfg_is_on("fdrgn_bbic_include_globals"))
                for (const CDB_ATOM_NODE* atom : partition->get_netlist()->nodes(CDB_TRAVERSE::LOCAL))
                    if (has_global_input(atom))
                        keep(atom);
    }

    /// Keeps the way up from an input, and answers the output at which it begins.
    const CDB_ATOM_OTERM* keep_way_to_driver(const CDB_ATOM_ITERM* iterm)
    {
        const CDB_ATOM_OTERM* driver = nullptr;
        std::unordered_set<const CDB_ATOM_ITERM*> passed; // Route registers can form a ring.
        while (iterm && iterm->get_source(CDB_TRAVERSE::LOCAL) && passed.insert(iterm).second) {
            driver = iterm->get_source(CDB_TRAVERSE::LOCAL);
            keep(driver->get_my_node());
            iterm = input_behind(driver);
        }
        return driver;
    }

    /// Every input on the routing tree of an output.
    static std::vector<const CDB_ATOM_ITERM*> inputs_on_tree(const CDB_ATOM_OTERM* driver)
    {
        std::vector<const CDB_ATOM_ITERM*> inputs;
        for (std::vector<const CDB_ATOM_OTERM*> outputs{driver}; !outputs.empty();) {
            const CDB_ATOM_OTERM* oterm = outputs.back();
            outputs.pop_back();
            for (const CDB_ATOM_ITERM* iterm : oterm->fanout(CDB_TRAVERSE::LOCAL)) {
                inputs.push_back(iterm);
                if (const CDB_ATOM_OTERM* next = output_behind(iterm); next && next != driver)
                    outputs.push_back(next);
            }
        }
        return inputs;
    }

    // Whatever the strategy, a connection that this fit routes needs both its ends. The other data sinks of its net
    // stay as well: unseen, they could end up behind a fabric register that is put on the stem which they share.
    void keep_nets_of_recompiled_logic()
    {
        for (const CDB_ATOM_OTERM* oterm : outputs_at_recompiled_boundaries()) {
            keep(oterm->get_my_node());
            for (const CDB_ATOM_ITERM* iterm : inputs_on_tree(oterm))
                keep(iterm->get_my_node());

            const CDB_ATOM_OTERM* driver = keep_way_to_driver(input_behind(oterm));
            if (!driver || !m_shared_nets.insert(driver).second)
                continue;
            for (const CDB_ATOM_ITERM* iterm : inputs_on_tree(driver))
                if (!iterm->is_global())
                    keep(iterm->get_my_node());
        }
    }

    /// Both sides of every boundary of a recompiled partition.
    static std::vector<const CDB_ATOM_OTERM*> outputs_at_recompiled_boundaries()
    {
        std::vector<const CDB_ATOM_OTERM*> outputs;
        for (const CDB_ATOM_NODE* atom : QHD_DESIGN::current().get_top_netlist()->nodes(CDB_TRAVERSE::HIERARCHICAL))
            for (const CDB_ATOM_OTERM* oterm : atom->oterms())
                if (const CDB_ATOM_ITERM* other_side = cdb_hier_get_equivalent_iterm(oterm))
                    if (atom->is_modifiable() || other_side->get_my_node()->is_modifiable())
                        outputs.push_back(oterm);
        return outputs;
    }

    // Logic must not look dangling. A boundary atom may: that is where the hidden part begins.
    void keep_one_fanout_each()
    {
        for (const CDB_ATOM_NODE* atom : kept_atoms())
            if (!bbic_is_boundary_atom(atom))
                for (const CDB_ATOM_OTERM* oterm : atom->oterms())
                    bbic_keep_one_fanout(oterm, set_of(atom));
    }

    void complete_kept_atoms()
    {
        for (const CDB_ATOM_NODE* atom : kept_atoms()) {
            if (!m_completed.insert(atom).second)
                continue;
            keep_clock_paths(atom);
            keep_route_registers(atom);
            bbic_keep_chain_backward(set_of(atom), atom);
            bbic_keep_chain_forward(set_of(atom), atom);
        }
    }

    void keep_clock_paths(const CDB_ATOM_NODE* atom)
    {
        for (const CDB_ATOM_ITERM* iterm : atom->iterms()) {
            if (!iterm->is_global() && !iterm->is_used_as(INPUT_PORT::CLK))
                continue;
            if (const CDB_ATOM_OTERM* source = iterm->get_source())
                bbic_walk_backward_hier(source->get_my_node(), m_keep, m_boundary);
            keep_way_to_driver(iterm);
        }
    }

    // A tree and the fabric registers on it are visible together or not at all. Otherwise the router could branch off
    // behind a register that it cannot see, or find a register on no route.
    void keep_route_registers(const CDB_ATOM_NODE* atom)
    {
        if (atom->is_route_register()) {
            keep_way_to_driver(atom->get_input_term_by_type(INPUT_PORT::D));
            return;
        }
        for (const CDB_ATOM_OTERM* oterm : atom->oterms())
            for (const CDB_ATOM_ITERM* iterm : inputs_on_tree(oterm))
                if (route_passes_through(iterm))
                    keep(iterm->get_my_node());
    }

    const std::vector<QHD_PARTITION*>& m_candidates;
    BBIC_ATOM_SETS m_keep;
    BBIC_ATOM_SETS m_boundary;
    BBIC_ATOM_SET m_completed;
    std::unordered_set<const CDB_ATOM_OTERM*> m_shared_nets;
    BBIC_KEEP_RECORDS m_records;
};

} // namespace

BBIC_KEEP_RECORDS bbic_compute_keep_sets(const std::vector<QHD_PARTITION*>& candidates)
{
    GEN_PROFILE_SCOPE scope("FDRGN", "bbic_compute_keep_sets", "BBIC");
    BBIC_KEEP_RECORDS records = KEEP_SET_BUILDER(candidates).build();
    for (const QHD_PARTITION* partition : candidates) {
        bbic_print_keep_stats(*partition->get_netlist(), records[partition].atoms, "After all rules");
        if (cfg_is_on("qhd_bbic_debug_keep_reasons"))
            for (const std::string& reason : records[partition].reasons)
                fdrgn_debug_print("BBIC keeps in %s: %s", partition->get_name(), reason);
    }
    return records;
}

BBIC_GID_SET bbic_determine_routing_to_keep(const BBIC_KEEP_RECORDS& records)
{
    const QHD_DESIGN& design = QHD_DESIGN::current();
    const CDB_RE_ROUTING& routing = design.get_chip().get_routing();
    BBIC_GID_SET gids;
    for (RECORD_ID root : routing.roots()) {
        const CDB_ATOM_NODE* driver = routing.get_oterm(root)->get_my_node();
        const auto record = records.find(&design.get_partition_of(driver));
        if (record != records.end() && !record->second.atoms.contains(driver))
            continue;
        for (RECORD_ID id : routing.subtree(root))
            if (routing.is_element(id))
                gids.insert(routing.get_gid(id));
    }
    return gids;
}
