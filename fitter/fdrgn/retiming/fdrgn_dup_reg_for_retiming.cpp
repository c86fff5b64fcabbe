#include "fitter/fdrgn/retiming/fdrgn_dup_reg_for_retiming.h"

#include "fitter/fdrgn/debug_print.h"
#include "fitter/fdrgn/retiming/fdrgn_dup_reg_fanout_info.h"
#include "platform/core/internal_error.h"
#include "platform/core/profiler.h"
#include "platform/core/settings.h"
#include "platform/fitter/amm_atom_mod_utility.h"
#include "platform/fitter/cmp_facade.h"
#include "platform/fitter/cut_atom_dumper.h"
#include "platform/fitter/fitcc_atom_mod_drc.h"
#include "platform/fitter/fitcc_design.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/netlist/cut_atom_util.h"
#include "platform/netlist/register_marks.h"

namespace {

/// The fanouts that one duplicate takes over.
using COLLECTION = std::vector<CDB_ATOM_ITERM*>;

// That a pass has reached its limit is said once in a process.
bool l_partition_limit_is_reported = false;
bool l_aclear_limit_is_reported = false;
bool l_diff_clock_limit_is_reported = false;

// Names and records are only spelt out for a line that is written.
std::string spell(const CDB_ATOM_NODE* atom)
{
    return atom->get_string_hpath();
}
std::string spell(INPUT_PORT port)
{
    return std::string(enum_name(port));
}
std::string spell(const FDRGN_DUP_REG_ATOM_INFO& info)
{
    return info.to_string();
}
size_t spell(size_t number)
{
    return number;
}

class DUPLICATOR {
public:
    explicit DUPLICATOR(FITCC_ENV* env)
        : m_env(env), m_amu(env->create_atom_mod_utility_for_algorithm(ATOM_MOD_ALGORITHM::RETIMING))
    {
    }

    void run()
    {
        dump_netlist(".dup_regs_for_retiming_pre_netlist");
        std::vector<CDB_ATOM_NODE*> candidates = m_env->get_atom_netlist()->nodes();
        std::erase_if(candidates, [this](const CDB_ATOM_NODE* atom) { return !is_candidate(atom); });
        if (!candidates.empty())
            verbose("Found %u atoms to process", candidates.size());

        unsigned most_per_register = 0;
        for (CDB_ATOM_NODE* reg : candidates) {
            run_passes(reg);
            most_per_register = std::max(most_per_register, m_register_count);
        }
        dump_netlist(".dup_regs_for_retiming_post_netlist");

        fdrgn_debug_print("Num dup registers for partitions:  %u", m_partition_total);
        fdrgn_debug_print("Num dup registers for aclears:     %u", m_aclear_total);
        fdrgn_debug_print("Num dup registers for diff clocks: %u", m_diff_clock_total);
        fdrgn_debug_print("Total dup registers for retiming: total dups: %u; max per reg: %u.",
                          m_partition_total + m_aclear_total + m_diff_clock_total, most_per_register);
    }

private:
    void verbose(std::string_view format, const auto&... arguments) const
    {
        if (m_is_verbose)
            fdrgn_debug_print(format, spell(arguments)...);
    }

    void extra_verbose(std::string_view format, const auto&... arguments) const
    {
        if (m_is_extra_verbose)
            fdrgn_debug_print(format, spell(arguments)...);
    }

    void dump_netlist(const std::string& extension) const
    {
        if (m_settings.dumps_netlist)
            CUT_ATOM_DUMPER(*m_env->get_chip_db_entry())
                .dump_current_atom_netlist(m_env->get_cmp()->get_revision_name() + extension);
    }

    bool is_candidate(const CDB_ATOM_NODE* atom) const
    {
        if (atom->get_mode() != ATOM_MODE::ALE_FF)
            return false;
        if (is_retimer_locked(atom)) {
            verbose("skipping %s due to a2c", atom);
            return false;
        }
        const AMM_REASONS reasons = m_env->get_atom_mod_drc()->get_reasons_against(atom, ATOM_MOD_OPERATION::DUPLICATE);
        if (reasons.any() && m_is_verbose)
            explain_refusal(atom, reasons);
        return reasons.none() && atom->get_single_oterm() && atom->get_single_oterm()->has_fanout_greater_than(1);
    }

    void explain_refusal(const CDB_ATOM_NODE* atom, AMM_REASONS reasons) const
    {
        verbose("skipping %s due to amm", atom);
        std::string bits;
        for (size_t bit = 0; bit < reasons.size(); ++bit)
            if (reasons.test(bit))
                bits += " " + std::to_string(bit);
        fdrgn_debug_print("   bits set after mask:%s", bits);
        for (const std::string& text : FITCC_ATOM_MOD_DRC::describe(reasons))
            fdrgn_debug_print("    %s", text);
    }

    void run_passes(CDB_ATOM_NODE* reg)
    {
        extra_verbose("Considering %s for duplication", reg);
        m_register_count = 0;

        const bool has_local_fanout = dup_regs_for_partitions(reg);
        if (stops_at_register_limit())
            return;
        if (!has_local_fanout)
            return extra_verbose("    %s: no local transfer atoms", reg);

        const bool has_data_fanout = dup_regs_for_aclears(reg);
        if (stops_at_register_limit())
            return;
        if (!has_data_fanout)
            return extra_verbose("%s: no registers feeding non-aclears", reg);

        dup_regs_for_diff_clocks(reg);
        stops_at_register_limit();
    }

    bool stops_at_register_limit() const
    {
        const bool is_reached = m_register_count >= m_settings.max_per_register;
        if (is_reached)
            fdrgn_debug_print("Hit per-reg dup limit of %u", m_register_count);
        return is_reached;
    }

    /// Answers whether the register has fanout left for the next pass.
    bool dup_regs_for_partitions(CDB_ATOM_NODE* reg)
    {
        if (!m_settings.for_partitions)
            return true;
        if (m_partition_total >= m_settings.max_for_partitions) {
            if (!std::exchange(l_partition_limit_is_reported, true))
                fdrgn_debug_print("Hit total dup for partitions limit of %u", m_settings.max_for_partitions);
            return true;
        }

        verbose("Checking %s for cross-partition transfers", reg);
        std::vector<COLLECTION> collections;
        const bool has_local_transfer = collect_boundary_fanouts(reg, collections);
        if (!has_local_transfer)
            verbose("%s: No local transfers found", reg);
        if (collections.empty()) {
            verbose("%s: no partition boundaries detected", reg);
        } else if (collections.size() == 1 && !has_local_transfer) {
            verbose("%s: Only 1 duplicate for partitions and no local transfers found", reg);
        } else {
            verbose("Duplicating %s %u times for partitions", reg, collections.size());
            for (const COLLECTION& collection : collections)
                duplicate_register(reg, collection);
        }
        return has_local_transfer;
    }

    /// Answers whether it met a local transfer before any limit ended the walk.
    bool collect_boundary_fanouts(const CDB_ATOM_NODE* reg, std::vector<COLLECTION>& collections)
    {
        bool has_local_transfer = false;
        for (CDB_ATOM_ITERM* sink : reg->get_single_oterm()->fanout(CDB_TRAVERSE::LOCAL)) {
            extra_verbose("    checking iterm %s:%s", sink->get_my_node(), sink->get_port_type());
            if (!leads_to_boundary(sink->get_my_node()))
                has_local_transfer = true;
            else if (!m_settings.per_boundary_port && !collections.empty())
                collections.front().push_back(sink);
            else if (count_partition_duplicate(reg))
                collections.push_back({sink});
            else
                break;
        }
        return has_local_transfer;
    }

    bool leads_to_boundary(const CDB_ATOM_NODE* atom)
    {
        return atom->is_hierarchy_boundary() ||
               (m_settings.transitive_partition && info_of(atom, "    info: %s").m_crosses_partition);
    }

    /// False at a limit.
    bool count_partition_duplicate(const CDB_ATOM_NODE* reg)
    {
        if (m_register_count >= m_settings.max_per_register) {
            fdrgn_debug_print("%s: Hit per-atom limit of %u", spell(reg), m_settings.max_per_register);
            return false;
        }
        if (m_partition_total >= m_settings.max_for_partitions) {
            fdrgn_debug_print("%s: Hit total dup for partitions limit of %u", spell(reg),
                              m_settings.max_for_partitions);
            l_partition_limit_is_reported = true;
            return false;
        }
        ++m_register_count;
        ++m_partition_total;
        return true;
    }

    /// Answers whether the register has fanout left for the next pass.
    bool dup_regs_for_aclears(CDB_ATOM_NODE* reg)
    {
        if (!m_settings.for_aclears)
            return true;
        if (m_aclear_total >= m_settings.max_for_aclears) {
            if (!std::exchange(l_aclear_limit_is_reported, true))
                verbose("Hit total dup for aclears limit of %u", m_aclear_total);
            return true;
        }

        verbose("Checking %s for aclears", reg);
        const COLLECTION fanout = reg->get_single_oterm()->fanout();
        COLLECTION collection;
        for (CDB_ATOM_ITERM* sink : fanout) {
            const CDB_ATOM_NODE* atom = sink->get_my_node();
            extra_verbose("    checking iterm %s:%s", atom, sink->get_port_type());
            const bool feeds_aclear =
                is_logic_cell(atom) ? info_of(atom, "    got lcell/lm info %s").m_feeds_aclear : is_aclear_iterm(sink);
            verbose(feeds_aclear ? "    %s: %s iterm feeds aclear" : "    %s: %s iterm feeds non-aclear", reg, atom);
            if (feeds_aclear)
                collection.push_back(sink);
        }

        if (collection.empty()) {
            verbose("    %s has no iterms feeding aclear", reg);
        } else if (collection.size() == fanout.size()) {
            verbose("    %s has no iterms feeding non-aclear", reg);
            return false;
        } else {
            verbose("    %s has %u iterms feeding aclear", reg, collection.size());
            duplicate_register(reg, collection);
            ++m_aclear_total;
            ++m_register_count;
        }
        return true;
    }

    void dup_regs_for_diff_clocks(CDB_ATOM_NODE* reg)
    {
        if (!m_settings.for_diff_clocks)
            return;
        if (m_diff_clock_total >= m_settings.max_for_diff_clocks) {
            if (!std::exchange(l_diff_clock_limit_is_reported, true))
                verbose("Hit total dup for diff clocks limit of %u", m_diff_clock_total);
            return;
        }

        verbose("Checking %s for different clocks", reg);
        const CDB_ATOM_ITERM* clock = reg->get_input_term_by_type(INPUT_PORT::CLK);
        if (!clock || !clock->get_source(CDB_TRAVERSE::LOCAL))
            return verbose("%s: No clock iterm", reg);
        const COLLECTION fanout = reg->get_single_oterm()->fanout();
        COLLECTION collection;
        for (CDB_ATOM_ITERM* sink : fanout)
            if (feeds_different_clock(sink, clock))
                collection.push_back(sink);

        if (collection.empty())
            return verbose("    %s has no iterms feeding different clocks", reg);
        if (collection.size() == fanout.size())
            return verbose("    %s has no iterms feeding same-clock registers", reg);
        verbose("    %s has %u iterms feeding different clock", reg, collection.size());
        duplicate_register(reg, collection);
        ++m_diff_clock_total;
        ++m_register_count;
    }

    bool feeds_different_clock(const CDB_ATOM_ITERM* sink, const CDB_ATOM_ITERM* clock)
    {
        const CDB_ATOM_NODE* atom = sink->get_my_node();
        verbose("    checking iterm %s:%s", atom, sink->get_port_type());
        const FDRGN_DUP_REG_ATOM_INFO& info = info_of(atom, "    info: %s");
        const bool differs = info.m_multiple_clocks || info.m_clock_oterm != clock->get_source(CDB_TRAVERSE::LOCAL) ||
                             info.m_clock_inverted != clock->is_inverted();
        verbose(differs ? "    %s: iterm %s feeds different clock" : "    %s: iterm %s feeds same clock",
                clock->get_my_node(), atom);
        return differs;
    }

    const FDRGN_DUP_REG_ATOM_INFO& info_of(const CDB_ATOM_NODE* atom, std::string_view line)
    {
        const FDRGN_DUP_REG_ATOM_INFO& info = m_memo.get_fanout_info(atom);
        extra_verbose(line, info);
        return info;
    }

    // A fanout in another partition moves with the boundary port that it lies behind.
    void duplicate_register(CDB_ATOM_NODE* reg, const COLLECTION& collection)
    {
        CDB_ATOM_NODE* new_atom = m_amu->duplicate_atom(reg);
        MSG_ASSERT(new_atom);
        m_env->get_design()->copy_atom_location_constraints(reg, new_atom);
        verbose("duplicated %s to %s", reg, new_atom);
        for (CDB_ATOM_ITERM* sink : collection) {
            m_amu->reconnect_iterm(cdb_hier_get_first_iterm(sink), new_atom->get_single_oterm());
            verbose("    Moved iterm %s:%s to %s", sink->get_my_node(), sink->get_port_type(), new_atom);
        }
    }

    const FDRGN_DUP_REG_SETTINGS& m_settings = FDRGN_DUP_REG_SETTINGS::get();
    const bool m_is_verbose = m_settings.verbose && fdrgn_debug_level_enabled();
    const bool m_is_extra_verbose = m_settings.extra_verbose && fdrgn_debug_level_enabled();
    FITCC_ENV* m_env;
    std::unique_ptr<AMM_ATOM_MOD_UTILITY> m_amu;
    FDRGN_DUP_REG_FANOUT_MEMO m_memo{m_settings.takes_clocks_at_boundary ? CDB_TRAVERSE::LOCAL : CDB_TRAVERSE::FLATTEN,
                                     m_is_extra_verbose};

    unsigned m_register_count = 0; ///< For the register in hand.
    unsigned m_partition_total = 0;
    unsigned m_aclear_total = 0;
    unsigned m_diff_clock_total = 0;
};

unsigned read_limit(std::string_view key, int default_value)
{
    return static_cast<unsigned>(cfg_get_int_value(key, default_value));
}

} // namespace

FDRGN_DUP_REG_SETTINGS& FDRGN_DUP_REG_SETTINGS::get()
{
    constexpr int PASS_LIMIT = 3000;
    constexpr int REGISTER_LIMIT = 50;
    static FDRGN_DUP_REG_SETTINGS settings{
        .max_for_partitions = read_limit("dup_regs_for_retiming_max_total_dups_for_partition", PASS_LIMIT),
        .max_for_aclears = read_limit("dup_regs_for_retiming_max_total_dups_for_aclears", PASS_LIMIT),
        .max_for_diff_clocks = read_limit("dup_regs_for_retiming_max_total_dups_for_diff_clocks", PASS_LIMIT),
        .max_per_register = read_limit("dup_regs_for_retiming_max_dups_per_reg", REGISTER_LIMIT),
        .for_partitions = cfg_is_on("dup_regs_for_retiming_for_partitions", true),
        .per_boundary_port = cfg_is_on("dup_regs_for_retiming_per_boundary_port", true),
        .transitive_partition = cfg_is_on("dup_regs_for_retiming_transitive_partition", true),
        .for_aclears = cfg_is_on("dup_regs_for_retiming_for_aclears", true),
        .for_diff_clocks = cfg_is_on("dup_regs_for_retiming_for_diff_clocks", true),
        .takes_clocks_at_boundary = cfg_is_on("dup_regs_for_retiming_bport_clock"),
        .verbose = cfg_is_on("dup_regs_for_retiming_verbose"),
        .extra_verbose = cfg_is_on("dup_regs_for_retiming_extra_verbose"),
        .dumps_netlist = cfg_is_on("dup_regs_for_retiming_dump_netlist")};
    return settings;
}

void fdrgn_dup_regs_for_retiming(FITCC_ENV* env)
{
    const GEN_PROFILE_SCOPE scope("FDRGN", "FDRGN_dup_regs_for_retiming");
    DUPLICATOR(env).run();
}
