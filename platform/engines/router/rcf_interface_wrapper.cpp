#include "platform/engines/router/rcf_interface_wrapper.h"

#include "platform/placement/place_db.h"
#include "platform/routing/cdb_chip_db_entry.h"

namespace {

RCF_INTERFACE_WRAPPER* process_wrapper()
{
    static RCF_INTERFACE_WRAPPER wrapper;
    return &wrapper;
}

RCF_INTERFACE_WRAPPER* l_current = nullptr;

} // namespace

bool RCF_INTERFACE_WRAPPER::is_excluded(const CDB_CHIP_DB_ENTRY& chip, GID element) const
{
    return chip.get_place_db().is_reserved(element);
}

int32_t RCF_INTERFACE_WRAPPER::get_priority(const VODAZ::ROUTER_PRIORITIES* given, const CDB_ATOM_ITERM* sink) const
{
    if (!given)
        return 0;
    const auto found = given->find(sink);
    return found == given->end() ? 0 : found->second;
}

RCF_INTERFACE_WRAPPER* rcf_drl_get_rcf_wrapper_ptr()
{
    return l_current ? l_current : process_wrapper();
}

void rcf_drl_set_rcf_wrapper_ptr(RCF_INTERFACE_WRAPPER* wrapper)
{
    l_current = wrapper == process_wrapper() ? nullptr : wrapper;
}

RCF_INTERFACE_WRAPPER* rcf_drl_rcf_wrapper_factory()
{
    l_current = new RCF_INTERFACE_WRAPPER;
    return l_current;
}

void rcf_drl_rcf_wrapper_delete(RCF_INTERFACE_WRAPPER* wrapper)
{
    if (wrapper == l_current)
        l_current = nullptr;
    delete wrapper;
}

RCF_CURRENT_WRAPPER_SCOPE::RCF_CURRENT_WRAPPER_SCOPE(RCF_INTERFACE_WRAPPER* wrapper)
    : m_before(rcf_drl_get_rcf_wrapper_ptr())
{
    if (wrapper)
        rcf_drl_set_rcf_wrapper_ptr(wrapper);
}

RCF_CURRENT_WRAPPER_SCOPE::~RCF_CURRENT_WRAPPER_SCOPE()
{
    rcf_drl_set_rcf_wrapper_ptr(m_before);
}
