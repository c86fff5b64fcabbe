#include "platform/fitter/recompile/rr_run.h"

#include "platform/core/messages.h"
#include "platform/core/settings.h"
#include "platform/core/user_error.h"
#include "platform/device/dev_device.h"
#include "platform/engines/placer/placer.h"
#include "platform/fitter/fitcc_design.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/netlist/cut_atom_util.h"
#include "platform/netlist/io_insertion.h"
#include "platform/placement/block_legality.h"
#include "platform/placement/place_db.h"
#include "platform/project/assignments.h"
#include "platform/project/qhd_project.h"
#include "platform/project/source_design.h"
#include "platform/routing/cdb_chip_db_entry.h"
#include "platform/timing/tdb_manager.h"

#include <algorithm>

namespace {

// Not destroyed at exit, when the names that its netlists use may be gone.
RR_RUN* l_run = nullptr;

void end_run()
{
    delete std::exchange(l_run, nullptr);
}

std::string_view fitted_digest_of(const QHD_PARTITION& partition)
{
    const std::string* digest = QHD_DESIGN::current().find_model(qhd_source_model_of(partition));
    return digest ? *digest : std::string_view();
}

bool has_location_assignments()
{
    return !ACF_MANAGER::get().get_all(PROJECT_OPTION::LOCATION).empty() ||
           !ACF_MANAGER::get().get_all(PROJECT_OPTION::REGION).empty();
}

void forget_borrowing_of_released_registers(const CDB_ATOM_NETLIST& top)
{
    TDB_BORROW_DB borrow = TDB_MANAGER::get()->get_borrow_db();
    const auto is_released = [&](const auto& entry) {
        const CDB_ATOM_NODE* atom = top.get_atom_by_id(entry.first);
        return !atom || !atom->is_placed();
    };
    if (std::erase_if(borrow, is_released) > 0)
        TDB_MANAGER::get()->set_borrow_db(std::move(borrow));
}

} // namespace

const RAPID_RECOMPILE_TCL_RESULT* RAPID_RECOMPILE_TCL_RESULT::get()
{
    return l_run && l_run->m_is_committed ? &l_run->m_result : nullptr;
}

RR_RUN& RR_RUN::start()
{
    FITCC_ENV* env = FITCC_ENV::get_env();
    if (!env)
        throw USER_ERROR("No design is loaded: create_fitter_netlist loads one");
    end_run();
    l_run = new RR_RUN;
    env->at_end(end_run);
    return *l_run;
}

RR_RUN& RR_RUN::current()
{
    if (!l_run)
        throw USER_ERROR("No recompile is under way: rr pre_check begins one");
    return *l_run;
}

RR_RUN::RR_RUN()
{
    std::set<std::string> paths;
    for (const auto& [path, kind] : ACF_MANAGER::get().get_all(PROJECT_OPTION::PARTITION))
        paths.insert(path);
    m_source = blif_read_file(QHD_PROJECT::current().get_source_path(), QHD_DESIGN::current().get_name_root(), paths);

    const auto list = [this](const CDB_ATOM_NETLIST& netlist) {
        m_source_by_instance.emplace(netlist.get_namespace().get_root(),
                                     PARTITION_SOURCE{&netlist, QHD_SOURCE_DIGEST(netlist)});
    };
    list(*m_source.top);
    for (const std::unique_ptr<CDB_ATOM_NETLIST>& netlist : m_source.partitions)
        list(*netlist);
    cdb_insert_io_atoms(*m_source.top);

    for (const std::string& name : QHD_PROJECT::current().get_preserved_partitions()) {
        const QHD_PARTITION* partition = QHD_DESIGN::current().find_partition(name);
        const auto source =
            partition ? m_source_by_instance.find(partition->get_instance_name()) : m_source_by_instance.end();
        if (source != m_source_by_instance.end() && fitted_digest_of(*partition) != source->second.digest.get_text())
            qhd_warn_of_changed_preserved_source(name);
    }
}

bool RR_RUN::keeps_logic(const QHD_PARTITION& partition) const
{
    if (std::ranges::count(QHD_PROJECT::current().get_preserved_partitions(), partition.get_name()) > 0)
        return true;
    const auto source = m_source_by_instance.find(partition.get_instance_name());
    return source != m_source_by_instance.end() && fitted_digest_of(partition) == source->second.digest.get_text();
}

bool RR_RUN::is_skipped() const
{
    if (m_selected)
        return keeps_logic(*m_selected);
    return m_recompiled.empty() &&
           std::ranges::all_of(QHD_DESIGN::current().partitions(),
                               [this](const QHD_PARTITION* each) { return keeps_logic(*each); });
}

void RR_RUN::select_partition(const std::string& name)
{
    m_diff.reset();
    m_patch = {};
    m_selected = QHD_DESIGN::current().find_partition(name);
    if (!m_selected)
        throw USER_ERROR("The design has no partition {}", name);
}

const QHD_PARTITION& RR_RUN::selected() const
{
    if (!m_selected)
        throw USER_ERROR("No partition is selected: rr init_partition selects one");
    return *m_selected;
}

const CDB_ATOM_NETLIST& RR_RUN::get_fitted_netlist() const
{
    return *selected().get_netlist();
}

void RR_RUN::diff_netlist()
{
    const auto source = m_source_by_instance.find(selected().get_instance_name());
    if (source == m_source_by_instance.end())
        throw USER_ERROR("{} is no longer a partition; that takes a full fit", selected().get_name());
    m_diff.emplace(*selected().get_netlist(), *source->second.netlist,
                   source->second.digest.find_changes_since(fitted_digest_of(selected())));
}

const RR_NETLIST_DIFF& RR_RUN::get_diff() const
{
    if (!m_diff)
        throw USER_ERROR("There is no difference to work on: rr diff_netlist makes it");
    return *m_diff;
}

bool RR_RUN::is_netlist_diff_small() const
{
    const auto changes = std::ssize(get_diff().get_new_cells());
    const auto size = static_cast<long>(get_fitted_netlist().size(CDB_TRAVERSE::LOCAL));
    if (changes <= std::max<long>(cfg_get_int_value("rr_diff_limit_cells", 100),
                                  size * cfg_get_int_value("rr_diff_limit_percent", 50) / 100))
        return true;
    msg_warning("{} cells of {} differ from the fitted ones: too many for a rapid recompile", changes,
                selected().get_name());
    return false;
}

bool RR_RUN::is_cloud_diff_small() const
{
    const size_t largest = get_diff().get_largest_cloud();
    if (std::cmp_less_equal(largest, cfg_get_int_value("rr_cloud_limit_cells", 2000)))
        return true;
    msg_warning("{} changed cells of {} hang together: too many for a rapid recompile", largest, selected().get_name());
    return false;
}

bool RR_RUN::check_placement_support() const
{
    if (!selected().is_modifiable())
        msg_warning("{} has changed, but is read-only; that takes a full fit", selected().get_name());
    for (const CDB_ATOM_NODE* atom : get_diff().get_unsupported())
        msg_warning("The {} {} is new, gone or changed; that takes a full fit",
                    atom->is_box()    ? "partition"
                    : atom->is_port() ? "port"
                                      : "periphery cell",
                    atom->get_string_hpath());
    return selected().is_modifiable() && get_diff().get_unsupported().empty();
}

void RR_RUN::replace_clouds_and_sweep()
{
    if (!selected().is_modifiable() || !get_diff().get_unsupported().empty())
        return;
    if (std::ranges::count(m_recompiled, m_selected) > 0)
        throw USER_ERROR("This run has already replaced the logic of {}", selected().get_name());
    m_patch = rr_apply_netlist_diff(get_diff());
    m_recompiled.push_back(m_selected);
}

void RR_RUN::extract_placement_hints()
{
    for (const auto& [cell, old_cell] : m_patch.replacements) {
        if (old_cell->is_placed() && !CUT_ATOM_UTIL::is_hipi_marked_reg(old_cell) && !cell->is_route_register())
            m_hints.emplace_back(cell, old_cell->get_location_index());
    }
}

void RR_RUN::commit_partition()
{
    selected();
    std::ranges::copy(m_patch.deleted_atoms, std::back_inserter(m_result.m_deleted_atoms));
    std::ranges::copy(m_patch.reconnected_iterms, std::back_inserter(m_result.m_reconnected_iterms));
    m_selected = nullptr;
    m_diff.reset();
    m_patch = {};
}

void RR_RUN::commit()
{
    const FITCC_ENV& env = *FITCC_ENV::get_env();
    for (const CDB_ATOM_NODE* atom : m_result.m_deleted_atoms)
        env.get_chip_db_entry()->get_constraints().clear(atom->get_id());
    if (has_location_assignments() && !env.get_design()->load_atom_information_which_requires_basic_information_load())
        throw USER_ERROR("The location assignments do not suit the changed design");
    forget_borrowing_of_released_registers(*env.get_atom_netlist());
    m_is_committed = true;
}

void RR_RUN::place_new_cells() const
{
    const CDB_CHIP_DB_ENTRY& chip = *CDB_CHIP_DB_ENTRY::get();
    const auto is_waiting = [](const CDB_ATOM_NODE* cell) { return cell->is_live() && !cell->is_placed(); };
    std::unordered_set<const CDB_ATOM_NODE*> hinted;
    for (const auto& [cell, site] : m_hints) {
        hinted.insert(cell);
        if (is_waiting(cell) && chip.get_constraints().allows(cell->get_id(), site) &&
            chip.get_place_db().is_free(site) && place_check_move(cell, site) == BLOCK_FAULT::NONE)
            cell->set_location_index(site);
    }
    for (const auto& [cell, site] : m_hints) {
        if (is_waiting(cell))
            cell->set_location_index(place_find_site(cell, *chip.get_device().get_xy(site)).site);
    }

    std::vector<CDB_ATOM_NODE*> others = chip.get_atom_netlist()->modifiable_nodes();
    std::erase_if(others, [&](const CDB_ATOM_NODE* cell) { return !is_waiting(cell) || hinted.contains(cell); });
    place_near(others);
}

void RR_RUN::finalize() const
{
    for (const QHD_PARTITION* partition : m_recompiled)
        QHD_DESIGN::current().set_model(qhd_source_model_of(*partition),
                                        m_source_by_instance.at(partition->get_instance_name()).digest.get_text());
}
