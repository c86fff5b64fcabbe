// The engine's face, and the library's one export.
#include "platform/core/messages.h"
#include "platform/engines/rtm/dedicated_sites.h"
#include "platform/engines/rtm/depopulation.h"
#include "platform/engines/rtm/registers.h"
#include "platform/engines/rtm/repopulation.h"
#include "platform/engines/rtm/restrictions.h"
#include "platform/engines/rtm/retimer.h"
#include "platform/fitter/amm_atom_mod_utility.h"
#include "platform/fitter/rtm_env.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_journal.h"
#include "platform/netlist/register_marks.h"
#include "platform/placement/port_map.h"
#include "platform/reports/rdb_table.h"
#include "platform/routing/cdb_chip_db_entry.h"
#include "platform/timing/sta_time_borrowing.h"

#include <algorithm>

namespace {

// Every edit of the netlist taints its atoms by itself, so the taint managers that callers pass are not needed. Nor are
// their sets of enables and clears: no register that has one is moved.
class RTM_ENGINE final : public RTM_UTILITY {
public:
    explicit RTM_ENGINE(RTM_ENV& env) : m_env(env) {}

    bool early_retime(const ITERM_SET&, const ITERM_SET&, ATOMS& new_atoms) override
    {
        std::ranges::copy(rtm_retime(m_env, VCM_STATE::PLANNED), std::back_inserter(new_atoms));
        return true;
    }

    bool run_retiming() override
    {
        rtm_retime(m_env, VCM_STATE::ROUTED);
        return true;
    }

    bool depopulate_netlist(TDC_ATOM_NETLIST_TAINT_MANAGER*) override
    {
        return rtm_depopulate(m_env, rtm_find_depopulation_candidates(m_env));
    }

    bool collect_depopulation_candidates(TDC_ATOM_NETLIST_TAINT_MANAGER*, ATOMS& candidates) override
    {
        std::ranges::copy(rtm_find_depopulation_candidates(m_env), std::back_inserter(candidates));
        return true;
    }

    bool force_depopulate(const ATOMS& registers, TDC_ATOM_NETLIST_TAINT_MANAGER*) override
    {
        return rtm_depopulate(m_env, registers);
    }

    void fill_register_restriction_table(RDB_TABLE_OBJECT* table) override
    {
        const RTM_RESTRICTIONS restrictions(*CDB_CHIP_DB_ENTRY::get());
        table->add_row({"Register", "Restriction"});
        for (const CDB_ATOM_NODE* atom : m_env.get_atom_netlist()->nodes())
            if (const std::string_view reason = atom->is_ff() ? restrictions.against_retiming(atom) : "";
                !reason.empty())
                table->add_row({atom->get_string_hpath(), std::string(reason)});
    }

    /// Repopulation reads all that it needs from the design.
    void prepare_repopulation() override {}
    bool repopulate(ATOMS& new_atoms) override { return rtm_repopulate(m_env, new_atoms); }

    bool repopulate_dedicated(const ATOMS& from_periphery, const PERIPHERY_PINS& source_pins, const ATOMS& to_periphery,
                              const PERIPHERY_PINS& destination_pins) override
    {
        bool ok = true;
        for (CDB_ATOM_NODE* reg : from_periphery) {
            // It cannot be next to both blocks, and a LUTRAM works only with its register at its input.
            if (std::ranges::any_of(reg->get_single_oterm()->fanout(), rtm_is_lutram_data))
                reg->set_metadata(P2C_HIPI::KEY, {});
            else
                ok &= expect_site(reg, rtm_place_behind_pin(reg, source_pins.at(reg->get_id())));
        }
        for (CDB_ATOM_NODE* reg : to_periphery)
            ok &= expect_site(reg, rtm_place_before_pin(reg, destination_pins.at(reg->get_id())));
        return ok;
    }

    ATOMS repopulate_core_atoms(const ATOMS& candidates, CDB_RE_ROUTING_MODIFIER& modifier) override
    {
        ATOMS made;
        for (CDB_ATOM_NODE* reg : candidates)
            if (CDB_ATOM_NODE* successor = replace_before_periphery(reg, modifier))
                made.push_back(successor);
        return made;
    }

    void get_timing_models(std::vector<TDB_CORNER>& models) const override
    {
        std::ranges::copy(sta_get_default_timing_models(false), std::back_inserter(models));
    }

private:
    static bool expect_site(const CDB_ATOM_NODE* reg, bool is_placed)
    {
        if (!is_placed)
            msg_error("Register {} cannot have the Tessel-Register location next to its periphery block",
                      reg->get_string_hpath());
        return is_placed;
    }

    /// A fabric register of the same name takes over, free of the old one's location constraints. Null, and nothing
    /// changes, when the fabric cannot hold it there.
    CDB_ATOM_NODE* replace_before_periphery(CDB_ATOM_NODE* reg, CDB_RE_ROUTING_MODIFIER& modifier) const
    {
        const CDB_ATOM_NODE* driver = rtm_driver_of(rtm_data_of(reg));
        if (!reg->is_modifiable() || !driver || rtm_has_controls(reg) || reg->get_number_of_fanout() != 1)
            return nullptr;
        const GID pin = U2B2_PORT_MAP_DB::get_pin(reg->get_single_oterm()->get_only_fanout_or_die());
        AMM_ATOM_MOD_UTILITY& edits = *m_env.get_atom_mod_utility();
        const CDB_JOURNAL::SESSION session;
        const CHECKPOINT_ID before = CDB_JOURNAL::get().get_checkpoint();

        CDB_ATOM_NODE* successor = edits.duplicate_atom(reg, reg->get_instance_name());
        modifier.erase_atom_routing(reg);
        edits.move_fanouts(reg->get_single_oterm(), successor->get_single_oterm());
        edits.delete_atom(reg);
        rtm_move_into_fabric(successor);
        successor->set_metadata(P2C_HIPI::KEY, P2C_HIPI::UIB_ESRAM_C2P);
        set_retimer_locked(successor);
        if (pin != GID::NONE && rtm_place_before_pin(successor, pin))
            return successor;
        CDB_JOURNAL::get().restore(before);
        return nullptr;
    }

    RTM_ENV& m_env;
};

} // namespace

extern "C" RTM_UTILITY* rtm_utility_factory(RTM_ENV* env)
{
    return new RTM_ENGINE(*env);
}
