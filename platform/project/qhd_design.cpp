#include "platform/project/qhd_design.h"

#include "platform/core/internal_error.h"
#include "platform/netlist/cdb_atom_blackbox.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_journal.h"
#include "platform/routing/cdb_chip_db_entry.h"

#include <algorithm>
#include <optional>

QHD_DESIGN& QHD_DESIGN::current()
{
    MSG_ASSERT_TEXT(get(), "No design is loaded");
    return *get();
}

QHD_DESIGN::QHD_DESIGN(std::unique_ptr<HDB_INSTANCE_NAME> names) : m_names(std::move(names))
{
    clear_contents();
}

QHD_DESIGN::~QHD_DESIGN() = default;

QHD_PARTITION& QHD_DESIGN::add_partition(HDB_INSTANCE_NAME* instance, QHD_PARTITION& parent, PARTITION_KIND kind)
{
    return *m_partitions.emplace_back(std::make_unique<QHD_PARTITION>(instance, &parent, kind));
}

void QHD_DESIGN::clear_contents()
{
    m_models.clear();
    m_partitions.clear();
    m_partitions.push_back(std::make_unique<QHD_PARTITION>(m_names.get(), nullptr, PARTITION_KIND::DEFAULT));
}

void QHD_DESIGN::attach_device(const DEV_DEVICE& device)
{
    m_chip = std::make_unique<CDB_CHIP_DB_ENTRY>(device);
    m_chip->set_atom_netlist(get_top_netlist());
}

std::vector<QHD_PARTITION*> QHD_DESIGN::partitions() const
{
    std::vector<QHD_PARTITION*> all;
    for (const auto& partition : m_partitions)
        all.push_back(partition.get());
    return all;
}

QHD_PARTITION* QHD_DESIGN::find_partition(std::string_view name) const
{
    return name == QHD_PARTITION::TOP_NAME ? &get_top_partition() : find_partition(m_names->find_in_descendants(name));
}

QHD_PARTITION* QHD_DESIGN::find_partition(const HDB_INSTANCE_NAME* instance) const
{
    const auto found = std::ranges::find(m_partitions, instance, &QHD_PARTITION::get_instance_name);
    return found == m_partitions.end() ? nullptr : found->get();
}

QHD_PARTITION& QHD_DESIGN::get_partition_of(const CDB_ATOM_NETLIST* netlist) const
{
    QHD_PARTITION* partition = find_partition(netlist->get_namespace().get_root());
    MSG_ASSERT(partition);
    return *partition;
}

QHD_PARTITION& QHD_DESIGN::get_partition_of(const CDB_ATOM_NODE* atom) const
{
    return get_partition_of(atom->get_parent_netlist());
}

bool QHD_DESIGN::is_partial_recompile() const
{
    return std::ranges::any_of(m_partitions, &QHD_PARTITION::is_preserved);
}

void QHD_DESIGN::edit_model(std::string_view name, std::string bytes)
{
    const std::string* stored = find_model(name);
    std::optional<std::string> before = stored ? std::optional(*stored) : std::nullopt;
    set_model(name, std::move(bytes));
    // Unlike the netlist's, a model's change ends no history where none is kept: a source that is read sets them all.
    if (CDB_JOURNAL::get().is_recording())
        CDB_JOURNAL::get().record([this, name = std::string(name), before = std::move(before)] {
            if (before)
                set_model(name, *before);
            else
                remove_model(name);
        });
}

const std::string* QHD_DESIGN::find_model(std::string_view name) const
{
    const auto found = m_models.find(name);
    return found == m_models.end() ? nullptr : &found->second;
}
