#include "platform/engines/placer/lab_filler.h"

#include "platform/placement/lab_legality.h"

#include <algorithm>

bool LAB_FILLER::takes_registers(int half, const LAB_BUNDLE& bundle) const
{
    const HALF& place = m_halves[half];
    return bundle.register_count == 0 || place.register_count == 0 ||
           (place.register_count + bundle.register_count < HALF_PLACES && *place.controls == bundle.controls);
}

bool LAB_FILLER::takes_lut(int half, const LAB_BUNDLE& bundle) const
{
    if (!bundle.lut)
        return true;
    if (m_halves[half].lut || (bundle.signals.takes_whole_element() && half % 2 != 0))
        return false;
    const LAB_BUNDLE* neighbour = m_halves[half ^ 1].lut;
    return !neighbour || ale_luts_fit(neighbour->signals, bundle.signals);
}

/// The best place is the one that is of least use to anything else.
int LAB_FILLER::merit_of(int half, const LAB_BUNDLE& bundle) const
{
    const LAB_BUNDLE* neighbour = m_halves[half ^ 1].lut;
    if (bundle.lut)
        return neighbour ? 1 + neighbour->signals.size() : 0;
    const bool lut_place_is_gone = m_halves[half].lut || (neighbour && neighbour->signals.takes_whole_element());
    if (lut_place_is_gone)
        return m_halves[half].register_count == 0 ? 3 : 2;
    return m_halves[half].register_count;
}

LAB_FILLER::OUTCOME LAB_FILLER::add(const LAB_BUNDLE& bundle)
{
    int best_half = -1;
    int best_merit = -1;
    for (int half = 0; half < 2 * m_limits.elements; ++half) {
        const int merit = takes_lut(half, bundle) && takes_registers(half, bundle) ? merit_of(half, bundle) : -1;
        if (merit > best_merit) {
            best_merit = merit;
            best_half = half;
        }
    }
    if (best_half < 0)
        return OUTCOME::NO_PLACE;
    switch (add_at(best_half, bundle, m_limits.input_signals)) {
    case BLOCK_FAULT::NONE: return OUTCOME::ADDED;
    case BLOCK_FAULT::LAB_CONTROLS: return OUTCOME::TOO_MANY_CONTROLS;
    default: return OUTCOME::REFUSED;
    }
}

bool LAB_FILLER::add_to_chain(const LAB_BUNDLE& bundle)
{
    const int half = m_chain_end;
    if (half >= LAB_HALVES || !takes_lut(half, bundle) ||
        add_at(half, bundle, LAB_MAX_INPUT_SIGNALS) != BLOCK_FAULT::NONE)
        return false;
    m_chain_end += bundle.signals.takes_whole_element() ? 2 : 1;
    return true;
}

BLOCK_FAULT LAB_FILLER::add_at(int half, const LAB_BUNDLE& bundle, int input_signals)
{
    HALF& place = m_halves[half];
    const size_t count_before = m_atoms.size();
    if (bundle.lut)
        m_atoms.push_back({bundle.lut, lab_lut_place(half)});
    for (int n = 0; n < bundle.register_count; ++n)
        m_atoms.push_back({bundle.registers[n], lab_lut_place(half) + 1 + place.register_count + n});
    if (const BLOCK_FAULT fault = place_check_lab(m_atoms, input_signals); fault != BLOCK_FAULT::NONE) {
        m_atoms.resize(count_before);
        return fault;
    }

    if (bundle.lut)
        place.lut = &bundle;
    if (bundle.register_count > 0)
        place.controls = &bundle.controls;
    place.register_count += bundle.register_count;
    return BLOCK_FAULT::NONE;
}

int LAB_FILLER::count_used_halves() const
{
    int used = 0;
    for (const HALF& half : m_halves)
        used += half.lut && half.lut->signals.takes_whole_element() ? 2 : half.lut || half.register_count > 0;
    return std::min(used, LAB_HALVES);
}
