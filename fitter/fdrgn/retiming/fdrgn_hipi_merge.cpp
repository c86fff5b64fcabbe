// Unplaced fabric registers form trees behind their drivers. Merging one level makes the next one's registers siblings.
#include "fitter/fdrgn/debug_print.h"
#include "fitter/fdrgn/retiming/fdrgn_retimer.h"
#include "platform/core/messages.h"
#include "platform/core/profiler.h"
#include "platform/core/settings.h"
#include "platform/fitter/amm_atom_mod_utility.h"
#include "platform/fitter/cut_atom_dumper.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/fitter/rapid_recompile_op.h"
#include "platform/netlist/cut_atom_util.h"
#include "platform/netlist/register_marks.h"

#include <algorithm>

namespace {

using ATOMS = FDRGN_RETIMER::ATOMS;
using OUTPUTS = std::vector<const CDB_ATOM_OTERM*>;

bool is_unplaced_hipi(const CDB_ATOM_NODE* atom)
{
    return CUT_ATOM_UTIL::is_hipi_marked_reg(atom) && !atom->is_placed();
}

// A register without a driver is in no tree. The design can ask for one, with a register that it puts in the fabric and
// leaves without data, so that is the user's error, not a broken invariant; repopulation then fails. A placed one has
// nothing left to merge.
OUTPUTS collect_roots(const CDB_ATOM_NETLIST& top)
{
    OUTPUTS roots;
    for (const CDB_ATOM_NODE* atom : top.nodes()) {
        if (!CUT_ATOM_UTIL::is_hipi_marked_reg(atom))
            continue;
        const CDB_ATOM_OTERM* source = atom->get_source_of(INPUT_PORT::D);
        if (!source && is_unplaced_hipi(atom))
            msg_error("Tessel-Register {} has no driver, so there is no route on which to place it",
                      atom->get_string_hpath());
        else if (!source)
            fdrgn_debug_print("Passing over the placed Tessel-Register %s, which has no driver",
                              atom->get_string_hpath());
        if (source && !is_unplaced_hipi(source->get_my_node()))
            roots.push_back(source);
    }
    std::ranges::sort(roots, {}, [](const CDB_ATOM_OTERM* root) {
        return std::pair(root->get_my_node()->get_id(), root->get_slot());
    });
    roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
    return roots;
}

bool hipi_fanout_needs_merge(const CDB_ATOM_OTERM* root)
{
    OUTPUTS pending{root};
    std::unordered_set<const CDB_ATOM_OTERM*> seen{root, nullptr};
    for (size_t next = 0; next < pending.size(); ++next) {
        for (const CDB_ATOM_ITERM* sink : pending[next]->fanout()) {
            const CDB_ATOM_NODE* reg = sink->get_my_node();
            if (!CUT_ATOM_UTIL::is_hipi_marked_reg(reg))
                continue;
            if (!reg->is_placed() ||
                !RAPID_RECOMPILE_OP::is_routing_resource_containing_hipis(reg->get_location_index()))
                return true;
            if (seen.insert(reg->get_single_oterm()).second)
                pending.push_back(reg->get_single_oterm());
        }
    }
    return false;
}

bool may_merge(const CDB_ATOM_NODE* reg)
{
    static const bool merges_p2c = cfg_is_on("route_hipi_manage_p2c_hipi", true);
    return !is_retimer_locked(reg) || (merges_p2c && reg->get_metadata(P2C_HIPI::KEY) == P2C_HIPI::P2C);
}

class HIPI_MERGER {
public:
    explicit HIPI_MERGER(const FITCC_ENV* env)
        : m_amu(env->create_atom_mod_utility_for_algorithm(ATOM_MOD_ALGORITHM::GENERAL))
    {
    }

    void merge_hipi_fanout(const CDB_ATOM_OTERM* root)
    {
        OUTPUTS pending{root};
        while (!pending.empty()) {
            const ATOMS survivors = merge_level(pending.back());
            pending.pop_back();
            for (auto reg = survivors.rbegin(); reg != survivors.rend(); ++reg)
                if (const CDB_ATOM_OTERM* output = (*reg)->get_single_oterm())
                    pending.push_back(output);
        }
    }

    void print_counts() const
    {
        fdrgn_debug_print("Info: HIPI FF merge performed %d checks and %d merges", m_checks, m_merges);
    }

private:
    /// Answers the registers that are left: the kept ones, then the locked ones.
    ATOMS merge_level(const CDB_ATOM_OTERM* output)
    {
        ATOMS kept;
        ATOMS locked;
        for (const CDB_ATOM_ITERM* sink : output->fanout()) {
            CDB_ATOM_NODE* reg = sink->get_my_node();
            if (!sink->is_used_as(INPUT_PORT::D) || !is_unplaced_hipi(reg) || !reg->is_modifiable())
                continue;
            if (may_merge(reg))
                merge_or_keep(reg, kept);
            else
                locked.push_back(reg);
        }
        kept.insert(kept.end(), locked.begin(), locked.end());
        return kept;
    }

    void merge_or_keep(CDB_ATOM_NODE* candidate, ATOMS& kept)
    {
        for (CDB_ATOM_NODE*& slot : kept) {
            ++m_checks;
            if (m_amu->merge_atoms(slot, candidate)) {
                slot = candidate;
                ++m_merges;
                return;
            }
        }
        kept.push_back(candidate);
    }

    std::unique_ptr<AMM_ATOM_MOD_UTILITY> m_amu;
    int m_checks = 0;
    int m_merges = 0;
};

} // namespace

void FDRGN_RETIMER::retimer_merge_hipis(FITCC_ENV* env)
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "retimer_merge_hipis");
    if (!env->has_rtm_env())
        return;
    const bool is_verbose = cfg_is_on("route_fixup_flow_verbose");
    const CUT_ATOM_DUMPER dumper(*env->get_chip_db_entry());
    if (is_verbose)
        dumper.dump_current_atom_netlist("fdrgn_retimer_merge_hipis_before.echo");

    HIPI_MERGER merger(env);
    for (const CDB_ATOM_OTERM* root : collect_roots(*env->get_atom_netlist()))
        if (hipi_fanout_needs_merge(root))
            merger.merge_hipi_fanout(root);
    merger.print_counts();

    if (is_verbose)
        dumper.dump_current_atom_netlist("fdrgn_retimer_merge_hipis_after.echo");
}
