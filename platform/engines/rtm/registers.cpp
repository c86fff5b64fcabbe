#include "platform/engines/rtm/registers.h"

#include "platform/netlist/cut_atom_util.h"

#include <algorithm>

namespace {

void flip(CDB_ATOM_ITERM* iterm)
{
    iterm->set_invert(!iterm->is_inverted());
}

} // namespace

CDB_ATOM_NODE* rtm_driver_of(const CDB_ATOM_ITERM* iterm)
{
    const CDB_ATOM_OTERM* source = iterm ? iterm->get_source(CDB_TRAVERSE::LOCAL) : nullptr;
    return source ? source->get_my_node() : nullptr;
}

std::vector<CDB_ATOM_ITERM*> rtm_fanout_of(const CDB_ATOM_NODE* atom)
{
    std::vector<CDB_ATOM_ITERM*> sinks;
    for (const CDB_ATOM_OTERM* oterm : atom->oterms())
        std::ranges::copy(oterm->fanout(CDB_TRAVERSE::LOCAL), std::back_inserter(sinks));
    return sinks;
}

bool rtm_has_controls(const CDB_ATOM_NODE* reg)
{
    return std::ranges::any_of(reg->iterms(), [](const CDB_ATOM_ITERM* iterm) {
        return !iterm->is_used_as(INPUT_PORT::D) && !iterm->is_used_as(INPUT_PORT::CLK) &&
               iterm->get_signal() != CDB_SIGNAL{.constant = CUT_ATOM_UTIL::floats_high(iterm)};
    });
}

bool rtm_is_lutram_data(const CDB_ATOM_ITERM* iterm)
{
    return iterm->is_used_as(INPUT_PORT::PORTADATAIN) && iterm->get_my_node()->is_lutram();
}

void rtm_move_into_fabric(CDB_ATOM_NODE* reg)
{
    reg->set_location_index(GID::NONE);
    reg->set_mode(ATOM_MODE::DEV_PHYS_IMPL_HIPI);
    if (!rtm_powers_up_high(reg))
        return;
    reg->clear_parameter(ATOM_PARAMETER::POWERS_UP_HIGH);
    flip(rtm_data_of(reg));
    std::ranges::for_each(rtm_fanout_of(reg), flip);
}
