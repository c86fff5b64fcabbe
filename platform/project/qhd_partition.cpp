#include "platform/project/qhd_partition.h"

#include "platform/core/internal_error.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/routing/cdb_re_routing.h"

QDB_STATE::QDB_STATE() = default;
QDB_STATE::~QDB_STATE() = default;

bool QDB_STATE::is_read_only() const
{
    return netlist && !netlist->is_modifiable();
}

void QDB_STATE::set_read_only(bool read_only)
{
    if (netlist)
        netlist->set_modifiable(!read_only);
}

QHD_PARTITION::QHD_PARTITION(HDB_INSTANCE_NAME* instance, QHD_PARTITION* parent, PARTITION_KIND kind)
    : m_instance(instance), m_parent(parent), m_kind(kind)
{
    create_state(STATE_ENUM::DEFAULT);
}

std::string QHD_PARTITION::get_name() const
{
    return is_top() ? std::string(TOP_NAME) : m_instance->get_short_hpath();
}

QDB_STATE& QHD_PARTITION::get_state(std::optional<STATE_ENUM> state) const
{
    const STATE_ENUM wanted = state.value_or(m_active_state.value_or(STATE_ENUM::DEFAULT));
    MSG_ASSERT(has_state(wanted));
    return *m_states[enum_number(wanted)];
}

QDB_STATE& QHD_PARTITION::create_state(STATE_ENUM state)
{
    MSG_ASSERT(!has_state(state));
    m_states[enum_number(state)] = std::make_unique<QDB_STATE>();
    return get_state(state);
}

void QHD_PARTITION::remove_state(STATE_ENUM state)
{
    MSG_ASSERT(state != STATE_ENUM::DEFAULT && m_active_state != state);
    m_states[enum_number(state)].reset();
}

QHD_PARTITION& qhd_get_lowest_common_ancestor_partition(QHD_PARTITION& a, QHD_PARTITION& b)
{
    QHD_PARTITION* ancestor = &a;
    while (!b.get_instance_name()->is_at_or_below(ancestor->get_instance_name()))
        ancestor = ancestor->get_parent();
    return *ancestor;
}
