#include "platform/routing/cdb_chip_db_entry.h"

#include "platform/core/internal_error.h"
#include "platform/device/dev_device.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_journal.h"
#include "platform/placement/place_db.h"

namespace {

CDB_CHIP_DB_ENTRY* l_chip = nullptr;
bool l_is_hidden = false;

} // namespace

CDB_CHIP_DB_ENTRY* CDB_CHIP_DB_ENTRY::get()
{
    return l_is_hidden ? nullptr : l_chip;
}

void CDB_CHIP_DB_ENTRY::set_hidden(bool is_hidden)
{
    l_is_hidden = is_hidden;
}

CDB_CHIP_DB_ENTRY::CDB_CHIP_DB_ENTRY(const DEV_DEVICE& device) : m_device(device), m_routing(device.get_route_info())
{
    MSG_ASSERT_TEXT(!l_chip, "A process holds one design at a time");
    m_place_db = std::make_unique<PLACE_DB>(device);
    m_routing.make_chip_routing();
    l_chip = this;
}

CDB_CHIP_DB_ENTRY::~CDB_CHIP_DB_ENTRY()
{
    set_atom_netlist(nullptr);
    l_chip = nullptr;
}

void CDB_CHIP_DB_ENTRY::set_atom_netlist(CDB_ATOM_NETLIST* top)
{
    // Linking the design's own netlist again, as a report does around its work, replaces nothing: every checkpoint
    // still describes this design, so the history stays. A box that changed its child has told the observers itself.
    const bool replaces = top != m_netlist;
    if (replaces && m_netlist)
        m_netlist->set_design_top(false);
    m_netlist = top;
    if (top)
        top->set_design_top(true);
    m_routing.attach_atom_netlist(top);
    m_place_db->attach(top);
    if (!replaces)
        return;
    CDB_JOURNAL::get().clear();
    CDB_OBSERVER::notify(&CDB_OBSERVER::on_design_replaced);
}
