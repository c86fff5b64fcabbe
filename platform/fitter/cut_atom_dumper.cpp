#include "platform/fitter/cut_atom_dumper.h"
#include "platform/core/files.h"

#include "platform/device/dev_device.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/routing/cdb_chip_db_entry.h"

#include <sstream>

namespace {

std::string signal_text(const CDB_SIGNAL& signal)
{
    if (!signal.source)
        return signal.constant ? "VCC" : "GND";
    return (signal.inverted ? "!" : "") + signal.source->get_string_hpath();
}

} // namespace

void CUT_ATOM_DUMPER::dump_current_atom_netlist(const FIO_PATH& path) const
{
    dump_netlist(*m_chip.get_atom_netlist(), path);
}

void CUT_ATOM_DUMPER::dump_netlist(const CDB_ATOM_NETLIST& netlist, const FIO_PATH& path) const
{
    std::ostringstream out;
    dump_netlist(netlist, out);
    fio_write_file(path, out.view());
}

void CUT_ATOM_DUMPER::dump_netlist(const CDB_ATOM_NETLIST& netlist, std::ostream& out) const
{
    for (const CDB_ATOM_NODE* atom : netlist.nodes()) {
        out << index_of(atom->get_id()) << ' ' << enum_name(atom->get_type()) << ' ' << atom->get_string_hpath();
        if (atom->is_placed())
            out << " at " << m_chip.get_device().get_location_name(atom->get_location_index());
        out << '\n';
        for (const auto& [parameter, value] : atom->parameters())
            out << "    " << enum_name(parameter) << " = " << value << '\n';
        for (const auto& [key, text] : atom->metadata())
            out << "    " << key << " = " << text << '\n';
        for (const CDB_ATOM_ITERM* iterm : atom->iterms())
            if (iterm->is_connected())
                out << "    " << iterm->get_wysiwyg_port_name() << '[' << iterm->get_literal_index() << "] <- "
                    << signal_text(iterm->get_signal()) << '\n';
    }
}

void CUT_ATOM_DUMPER::dump_routing(const FIO_PATH& path) const
{
    std::ostringstream out;
    m_chip.get_routing().debug_dump(out);
    fio_write_file(path, out.view());
}
