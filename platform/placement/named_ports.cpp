#include "platform/placement/named_ports.h"

#include "platform/core/text.h"
#include "platform/device/dev_device.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/netlist/fitter_marks.h"
#include "platform/placement/place_db.h"

#include <fmt/format.h>

namespace {

constexpr std::string_view NAME_KEY = "PORT_NAME:";
// The number of the pin within its block is kept, which stays right when the block is moved: see PORT_PIN_KEY.

GID data_pin(const CDB_ATOM_NODE* atom, bool is_output, int number)
{
    const DEV_DEVICE& device = PLACE_DB::get()->get_device();
    const GID block = device.get_place_info().get_top_level_gid(atom->get_location_index());
    const BLOCK_PIN kind = is_output ? BLOCK_PIN::DATA_OUTPUT : BLOCK_PIN::DATA_INPUT;
    return block == GID::NONE ? GID::NONE : device.get_route_info().get_block_pin(block, kind, number);
}

template <class TERMINAL>
std::string terminal_text(const TERMINAL* terminal)
{
    return fmt::format("{}[{}]", terminal->get_wysiwyg_port_name(), terminal->get_literal_index());
}

} // namespace

PLACE_NAMED_PORT::PLACE_NAMED_PORT(const CDB_ATOM_ITERM* iterm)
    : m_atom(iterm->get_my_node()), m_terminal(terminal_text(iterm)), m_is_output(false)
{
}

PLACE_NAMED_PORT::PLACE_NAMED_PORT(const CDB_ATOM_OTERM* oterm)
    : m_atom(oterm->get_my_node()), m_terminal(terminal_text(oterm)), m_is_output(true)
{
}

std::string_view PLACE_NAMED_PORT::get_device_port_name() const
{
    return m_atom->get_metadata(std::string(NAME_KEY) + m_terminal);
}

GID PLACE_NAMED_PORT::look_up() const
{
    const DYGR_ROUTE_INFO& graph = PLACE_DB::get()->get_device().get_route_info();
    for (int number = 0;; ++number) {
        const GID pin = data_pin(m_atom, m_is_output, number);
        if (pin == GID::NONE || graph.decode_block_port(pin)->name == get_device_port_name())
            return pin;
    }
}

void PLACE_NAMED_PORT::set_pin(GID pin) const
{
    const int number = PLACE_DB::get()->get_device().get_route_info().decode_block_port(pin)->number;
    m_atom->set_metadata(std::string(PORT_PIN_KEY) + m_terminal, std::to_string(number));
}

std::optional<GID> PLACE_NAMED_PORT::get_pin() const
{
    if (get_device_port_name().empty() || PLACE_DB::get()->get_device().get_family_enum() == FAMILY::KR)
        return std::nullopt;
    if (const auto number = gen_parse_number<uint16_t>(m_atom->get_metadata(std::string(PORT_PIN_KEY) + m_terminal)))
        return data_pin(m_atom, m_is_output, *number);
    return m_atom->get_metadata(TEST_ATOM).empty() ? std::optional(GID::NONE) : std::nullopt;
}
