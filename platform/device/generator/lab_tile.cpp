#include "platform/device/block_layout.h"
#include "platform/device/generator/tile_maker.h"

namespace {

// A terminal has no choice of pin, so the crossbar must be dense enough for two pins to find a line in common.
constexpr size_t LINES_PER_LUT_INPUT = 16;
constexpr size_t LINES_PER_CONTROL_MUX = 16;
constexpr size_t LINES_PER_OTHER_INPUT = 10;

// The feedback lines carry the LAB's outputs back to its inputs. They form a grid of which an output drives whole rows
// and a mux sees one whole column, so every output meets every mux.
constexpr int FEEDBACK_ROWS = 8;
constexpr int FEEDBACK_COLUMNS = 4;
constexpr std::array FEEDBACK_ROW_OFFSETS{0, 1, 3};
constexpr int FEEDBACK_Z = 1;
constexpr PICOSECONDS FEEDBACK_DELAY = 25;
/// Further rows, all of which every output drives. They fill the gap between the delay of a feedback line and that
/// of a round trip over wires, which hold repair would otherwise have to jump.
constexpr std::array<PICOSECONDS, 8> SLOW_FEEDBACK_DELAYS{70, 100, 135, 170, 205, 245, 285, 330};

/// By ALE_PIN.
constexpr std::array<PICOSECONDS, ALE_PINS> LUT_MUX_DELAYS{60, 56, 48, 42, 30, 48, 42, 30};

/// Behind the lines of each data input, a chain of delays, each of which also feeds the mux. A connection from another
/// block can thus take some delay more without another wire, at a finer grain than that of the wires.
constexpr int DELAYS_PER_DATA_INPUT = 3;

constexpr int CHAIN_LINKS = 2;

class LAB_MAKER {
public:
    explicit LAB_MAKER(TILE_MAKER& maker) : m_maker(maker) {}

    void make(bool holds_lutram)
    {
        add_places(holds_lutram);
        m_maker.add_lines(LAB_LINES, dev_element_traits(DEVICE_ELEMENT::LAB_LINE).fanout_limit);
        add_feedback_lines();
        add_outputs();
        add_lut_inputs();
        add_register_inputs();
        add_chain_links();
        add_controls(BLOCK_PIN::ENABLE, LAB_ENABLES, LAB_HALVES);
        add_controls(BLOCK_PIN::SYNC_CLEAR, LAB_SYNC_CLEARS, LAB_HALVES);
        add_controls(BLOCK_PIN::ASYNC_CLEAR, LAB_ASYNC_CLEARS, LAB_HALVES);
        for (const int mux : add_controls(BLOCK_PIN::CLOCK, LAB_CLOCKS, LAB_HALVES + (holds_lutram ? MLAB_CLOCKS : 0)))
            m_maker.connect(m_maker.get_taps(), mux);
        for (int n = 0; holds_lutram && n < MLAB_DATA_INPUTS; ++n)
            add_input(BLOCK_PIN::DATA_INPUT, n, place_of_half(n), LINES_PER_OTHER_INPUT);
        for (const int mux : m_data_muxes)
            add_delays(mux);
    }

private:
    static int place_of_half(int half) { return half < LAB_HALVES ? lab_lut_place(half) : TILE_ELEMENT::WHOLE_BLOCK; }

    void add_places(bool holds_lutram)
    {
        m_maker.get_tile().kind = DEVICE_ELEMENT::LAB;
        m_maker.get_tile().implementation = holds_lutram ? ATOM_MODE::MLAB : ATOM_MODE::ALE_FF;
        for (int z = 0; z < (m_maker.has_fabric_registers() ? LAB_PLACES : LAB_LOGIC_PLACES); ++z)
            m_maker.add_places(lab_is_lut_place(z) ? DEVICE_ELEMENT::LAB_COMB : DEVICE_ELEMENT::LAB_FF, 1);
    }

    void add_feedback_lines()
    {
        int index = 0;
        for (std::vector<int>& column : m_feedback) {
            for (int row = 0; row < FEEDBACK_ROWS; ++row) {
                column.push_back(m_maker.add_element(DEVICE_ELEMENT::LAB_LINE, FEEDBACK_Z, index++));
                m_maker.at(column.back()).traits.base_delay = FEEDBACK_DELAY;
            }
            for (const PICOSECONDS delay : SLOW_FEEDBACK_DELAYS) {
                column.push_back(m_maker.add_element(DEVICE_ELEMENT::LAB_LINE, FEEDBACK_Z, index++));
                m_maker.at(column.back()).traits.base_delay = delay;
            }
        }
    }

    void add_outputs()
    {
        for (int z = 0; z < LAB_LOGIC_PLACES; ++z) {
            m_outputs.push_back(lab_is_lut_place(z) ? m_maker.add_output(BLOCK_PIN::LUT_OUTPUT, lab_half_of(z), z)
                                                    : m_maker.add_output(BLOCK_PIN::REGISTER_OUTPUT, z, z));
            for (const int offset : FEEDBACK_ROW_OFFSETS)
                for (const std::vector<int>& column : m_feedback)
                    m_maker.connect(m_outputs.back(), column[static_cast<size_t>((z + offset) % FEEDBACK_ROWS)]);
            for (const std::vector<int>& column : m_feedback)
                for (size_t row = FEEDBACK_ROWS; row < column.size(); ++row)
                    m_maker.connect(m_outputs.back(), column[row]);
        }
    }

    // Neighbouring muxes see different columns, and so does one pin in neighbouring elements.
    void connect_feedback(int mux)
    {
        m_maker.connect(m_feedback[(m_mux_count + m_mux_count / ALE_PINS) % FEEDBACK_COLUMNS], mux);
        ++m_mux_count;
    }

    /// The outputs of some places of one logic element reach a mux of that element directly.
    void connect_own_element(int ale, bool (*is_source)(int z), int mux)
    {
        for (int z = ale * ALE_PLACES; z < (ale + 1) * ALE_PLACES; ++z)
            if (is_source(z))
                m_maker.connect(m_outputs[static_cast<size_t>(z)], mux);
    }

    int add_input(BLOCK_PIN pin, int number, int place, size_t lines)
    {
        const int mux = m_maker.add_muxed_input(DEVICE_ELEMENT::LAB_RE, pin, number, place, lines);
        connect_feedback(mux);
        return mux;
    }

    /// The fast lines lead into the delays, the rows of feedback lines with delays of their own do not.
    void add_delays(int mux)
    {
        std::vector<int> lines;
        for (const TILE_SOURCE& source : m_maker.at(mux).sources) {
            if (source.origin != TILE_SOURCE::ORIGIN::OWN)
                continue;
            const TILE_ELEMENT& line = m_maker.at(source.number);
            if (line.kind == DEVICE_ELEMENT::LAB_LINE &&
                line.traits.base_delay <= dev_element_traits(DEVICE_ELEMENT::LAB_LINE).base_delay)
                lines.push_back(source.number);
        }
        for (int n = 0; n < DELAYS_PER_DATA_INPUT; ++n) {
            const int delay = m_maker.add_element(DEVICE_ELEMENT::LAB_DELAY, 0, m_delay_count++);
            m_maker.connect(n == 0 ? lines : std::vector{delay - 1}, delay);
            m_maker.connect(delay, mux);
        }
    }

    void add_lut_inputs()
    {
        for (int ale = 0; ale < LAB_ALES; ++ale) {
            for (int pin = 0; pin < ALE_PINS; ++pin) {
                const int half = 2 * ale + (pin >= static_cast<int>(ALE_PIN::C1) ? 1 : 0);
                const int mux =
                    add_input(BLOCK_PIN::LUT_INPUT, ale * ALE_PINS + pin, lab_lut_place(half), LINES_PER_LUT_INPUT);
                m_maker.at(mux).traits.base_delay = LUT_MUX_DELAYS[static_cast<size_t>(pin)];
                connect_own_element(ale, lab_is_register_place, mux);
                m_data_muxes.push_back(mux);
            }
        }
    }

    void add_register_inputs()
    {
        for (int z = 0; z < LAB_LOGIC_PLACES; ++z)
            if (lab_is_register_place(z)) {
                const int mux = add_input(BLOCK_PIN::REGISTER_DATA, z, z, LINES_PER_OTHER_INPUT);
                connect_own_element(lab_ale_of(z), lab_is_lut_place, mux);
                m_data_muxes.push_back(mux);
            }
    }

    void add_chain_links()
    {
        for (int link = 0; link < CHAIN_LINKS; ++link) {
            const int output = m_maker.add_output(BLOCK_PIN::CARRY_OUT, link, TILE_ELEMENT::WHOLE_BLOCK);
            add_input(BLOCK_PIN::CARRY_IN, link, TILE_ELEMENT::WHOLE_BLOCK, LINES_PER_OTHER_INPUT);
            m_maker.at(m_maker.get_pin(BLOCK_PIN::CARRY_IN, link))
                .sources.push_back({TILE_SOURCE::ORIGIN::PREVIOUS, output});
        }
    }

    /// Answers the LAB-wide muxes, each of which feeds every pin.
    std::vector<int> add_controls(BLOCK_PIN pin, int mux_count, int pin_count)
    {
        std::vector<int> muxes;
        for (int n = 0; n < mux_count; ++n) {
            muxes.push_back(m_maker.add_element(DEVICE_ELEMENT::LAB_RE, static_cast<int>(pin), n));
            if (pin == BLOCK_PIN::CLOCK)
                m_maker.at(muxes.back()).traits.load_delay = 0;
            m_maker.connect_lines(LINES_PER_CONTROL_MUX, muxes.back());
            connect_feedback(muxes.back());
        }
        for (int n = 0; n < pin_count; ++n)
            m_maker.connect(muxes, m_maker.add_pin(DEVICE_ELEMENT::BLOCK_INPUT_PIN, pin, n, place_of_half(n)));
        return muxes;
    }

    TILE_MAKER& m_maker;
    std::array<std::vector<int>, FEEDBACK_COLUMNS> m_feedback;
    std::vector<int> m_outputs; ///< By z.
    size_t m_mux_count = 0;
    int m_delay_count = 0;
    std::vector<int> m_data_muxes; ///< Of LUT and register inputs.
};

} // namespace

void dev_make_lab(TILE_MAKER& maker, bool holds_lutram)
{
    LAB_MAKER(maker).make(holds_lutram);
}
