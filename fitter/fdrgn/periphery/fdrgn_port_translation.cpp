#include "fitter/fdrgn/periphery/fdrgn_port_translation.h"

#include "fitter/fdrgn/debug_print.h"
#include "platform/core/internal_error.h"
#include "platform/core/messages.h"
#include "platform/core/settings.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/placement/named_ports.h"
#include "platform/placement/place_db.h"
#include "platform/routing/cdb_chip_db_entry.h"

namespace {

template <class TERMINAL>
void translate(std::span<TERMINAL* const> terminals)
{
    for (const TERMINAL* terminal : terminals) {
        const PLACE_NAMED_PORT port(terminal);
        if (port.get_device_port_name().empty())
            continue;
        if (const GID pin = port.look_up(); pin != GID::NONE)
            port.set_pin(pin);
        else
            msg_error("The block of {} has no port {}", terminal->get_my_node()->get_string_hpath(),
                      port.get_device_port_name());
    }
}

} // namespace

FDRGN_PORT_TRANSLATION::FDRGN_PORT_TRANSLATION(const FITCC_ENV* env)
    : m_chip_db_entry(env->get_chip_db_entry()),
      m_verbose(cfg_is_on("fdrgn_verbose_port_translation")),
      m_ignore_test_atoms(cfg_is_on("port_translation_ignore_te_test_atoms", true))
{
    MSG_ASSERT(m_chip_db_entry);
    MSG_ASSERT_TEXT(PLACE_DB::get(), "DBCM chip must be loaded before running delay annotation!");
}

void FDRGN_PORT_TRANSLATION::run() const
{
    if (m_verbose)
        fdrgn_debug_print("Port translation begins");
    for (const CDB_ATOM_NODE* atom : m_chip_db_entry->get_atom_netlist()->modifiable_nodes()) {
        const bool is_ignored = m_ignore_test_atoms && !atom->get_metadata(PLACE_NAMED_PORT::TEST_ATOM).empty();
        if (atom->is(ATOM_TYPE::PERIPHERY_BLOCK) && atom->is_placed() && !is_ignored) {
            translate(atom->iterms());
            translate(atom->oterms());
        }
    }
    if (m_verbose)
        fdrgn_debug_print("Port translation ends");
}
