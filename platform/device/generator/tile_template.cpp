#include "platform/device/generator/tile_template.h"

#include "platform/device/block_layout.h"
#include "platform/device/generator/tile_maker.h"

namespace {

using enum DEVICE_ELEMENT;
using ORIGIN = TILE_SOURCE::ORIGIN;

constexpr size_t LINES_PER_INPUT = 10;
constexpr int SPARE_LINES = 24;
constexpr int ONLY_PLACE = 0;

/// A line for each input that can be in use at once, and room for the router to move.
void start_block(TILE_MAKER& maker, DEVICE_ELEMENT kind, int busy_inputs)
{
    maker.get_tile().kind = kind;
    // On the KR family a line that feeds no LAB_RE drives one element only.
    const int fanout_limit = maker.get_family() == FAMILY::KR ? 1 : dev_element_traits(LAB_LINE).fanout_limit;
    maker.add_lines(busy_inputs + SPARE_LINES, fanout_limit);
}

void add_input(TILE_MAKER& maker, BLOCK_PIN pin, int number, int place)
{
    maker.add_muxed_input(BLOCK_INPUT_HIPI, pin, number, place, LINES_PER_INPUT);
}

void add_clock(TILE_MAKER& maker, int number, int place)
{
    const int pin = maker.add_pin(BLOCK_INPUT_PIN, BLOCK_PIN::CLOCK, number, place);
    // The pin does the work of a LAB's clock mux, and takes as long.
    maker.at(pin).traits.base_delay = dev_element_traits(LAB_RE).base_delay;
    maker.connect(maker.get_taps(), pin);
    maker.connect_lines(LINES_PER_INPUT, pin);
}

void add_io_cell(TILE_MAKER& maker, int cell)
{
    const auto place = [cell](IO_PLACE which) { return io_place(cell, which); };
    for (const DEVICE_ELEMENT kind :
         {IO_PAD_SITE, INPUT_PAD_SITE, OUTPUT_PAD_SITE, INPUT_REGISTER_SITE, OUTPUT_REGISTER_SITE})
        maker.add_places(kind, 1);

    for (const auto& [input, owner] : {std::pair{IO_INPUT::BUFFER_DATA, IO_PLACE::OUTPUT_BUFFER},
                                       {IO_INPUT::BUFFER_ENABLE, IO_PLACE::OUTPUT_BUFFER},
                                       {IO_INPUT::INPUT_REGISTER_DATA, IO_PLACE::INPUT_REGISTER},
                                       {IO_INPUT::OUTPUT_REGISTER_DATA, IO_PLACE::OUTPUT_REGISTER}})
        add_input(maker, BLOCK_PIN::DATA_INPUT, io_input(cell, input), place(owner));
    for (const auto& [output, owner] : {std::pair{IO_OUTPUT::INPUT_BUFFER, IO_PLACE::INPUT_BUFFER},
                                        {IO_OUTPUT::INPUT_REGISTER, IO_PLACE::INPUT_REGISTER},
                                        {IO_OUTPUT::OUTPUT_REGISTER, IO_PLACE::OUTPUT_REGISTER}})
        maker.add_output(BLOCK_PIN::DATA_OUTPUT, io_output(cell, output), place(owner));

    for (const int z : {place(IO_PLACE::INPUT_REGISTER), place(IO_PLACE::OUTPUT_REGISTER)}) {
        add_clock(maker, io_register_control(z), z);
        for (const BLOCK_PIN control : {BLOCK_PIN::ENABLE, BLOCK_PIN::SYNC_CLEAR, BLOCK_PIN::ASYNC_CLEAR})
            add_input(maker, control, io_register_control(z), z);
    }

    const auto add_link = [&](IO_LINK link, IO_PLACE from, IO_PLACE to) {
        const int output =
            maker.add_pin(BLOCK_OUTPUT_PIN, BLOCK_PIN::DEDICATED_OUTPUT, io_link(cell, link), place(from));
        maker.connect(output,
                      maker.add_pin(BLOCK_INPUT_PIN, BLOCK_PIN::DEDICATED_INPUT, io_link(cell, link), place(to)));
    };
    add_link(IO_LINK::PAD_TO_BUFFER, IO_PLACE::PAD, IO_PLACE::INPUT_BUFFER);
    add_link(IO_LINK::BUFFER_TO_PAD, IO_PLACE::OUTPUT_BUFFER, IO_PLACE::PAD);
}

void make_io(TILE_MAKER& maker)
{
    constexpr int BUSY_INPUTS_PER_CELL = 6;
    start_block(maker, IO_BLOCK, IO_CELLS * BUSY_INPUTS_PER_CELL);
    for (int cell = 0; cell < IO_CELLS; ++cell)
        add_io_cell(maker, cell);
}

void make_ram(TILE_MAKER& maker)
{
    start_block(maker, RAM_BLOCK, RAM_DATA_INPUTS);
    maker.add_places(RAM_SLICE, RAM_SLICES);
    for (int z = 0; z < RAM_SLICES; ++z) {
        for (int port = 0; port < RAM_SLICE_PORTS; ++port) {
            add_input(maker, BLOCK_PIN::DATA_INPUT, ram_slice_pin(z, port), z);
            maker.add_output(BLOCK_PIN::DATA_OUTPUT, ram_slice_pin(z, port), z);
        }
    }
    for (int n = 0; n < RAM_SHARED_INPUTS; ++n)
        add_input(maker, BLOCK_PIN::DATA_INPUT, ram_shared_input(n), TILE_ELEMENT::WHOLE_BLOCK);
    for (int n = 0; n < RAM_CLOCKS; ++n)
        add_clock(maker, n, TILE_ELEMENT::WHOLE_BLOCK);
}

/// A block for one atom, but for its outputs.
void start_single_block(TILE_MAKER& maker, DEVICE_ELEMENT kind, DEVICE_ELEMENT site, int inputs, int clocks)
{
    start_block(maker, kind, inputs);
    maker.add_places(site, 1);
    for (int n = 0; n < inputs; ++n)
        add_input(maker, BLOCK_PIN::DATA_INPUT, n, ONLY_PLACE);
    for (int n = 0; n < clocks; ++n)
        add_clock(maker, n, ONLY_PLACE);
}

void make_dsp(TILE_MAKER& maker)
{
    start_single_block(maker, DSP, DSP_SLICE, DSP_DATA_INPUTS, DSP_CLOCKS);
    for (int n = 0; n < DSP_DATA_OUTPUTS; ++n)
        maker.add_output(BLOCK_PIN::DATA_OUTPUT, n, ONLY_PLACE);
    for (int n = 0; n < DSP_SCAN_LINKS + DSP_CASCADE_LINKS; ++n) {
        const int output = maker.add_pin(BLOCK_OUTPUT_PIN, BLOCK_PIN::DEDICATED_OUTPUT, n, ONLY_PLACE);
        const int input = maker.add_pin(BLOCK_INPUT_PIN, BLOCK_PIN::DEDICATED_INPUT, n, ONLY_PLACE);
        maker.at(input).sources.push_back({ORIGIN::PREVIOUS, output});
    }
}

void make_pll(TILE_MAKER& maker)
{
    start_single_block(maker, PLL_BLOCK, PLL_SITE, PLL_DATA_INPUTS, PLL_CLOCKS);
    for (int n = 0; n < PLL_DATA_OUTPUTS; ++n)
        maker.add_output(BLOCK_PIN::DATA_OUTPUT, n, ONLY_PLACE);
}

void make_periphery(TILE_MAKER& maker)
{
    start_single_block(maker, PERIPHERY_BLOCK, PERIPHERY_SITE, PERIPHERY_DATA_INPUTS, PERIPHERY_CLOCKS);
    for (int n = 0; n < PERIPHERY_DATA_OUTPUTS; ++n) {
        const int pin = maker.add_pin(BLOCK_OUTPUT_PIN, BLOCK_PIN::DATA_OUTPUT, n, ONLY_PLACE);
        const int site = maker.add_site(BLOCK_OUTPUT_HIPI, BLOCK_PIN::DATA_OUTPUT, n);
        maker.connect(pin, site);
        maker.drive_wires(site);
        maker.drive_wires(pin);
    }
}

void add_sector_network(TILE_MAKER& maker, int network)
{
    const int input_mux = maker.add_element(SCLKMUX_RE, SECTOR_INPUT_MUX_Z, network);
    maker.at(input_mux).sources.push_back({ORIGIN::ROOT, network});
    for (int gate = 0; gate < CLOCK_GATES; ++gate)
        maker.connect(maker.get_pin(BLOCK_PIN::DATA_OUTPUT, clock_gate_place(gate)), input_mux);

    const int z = clock_pulse_place(network);
    for (const PULSE_INPUT input : {PULSE_INPUT::DIRECT, PULSE_INPUT::DELAY})
        maker.connect(input_mux,
                      maker.add_pin(CLK_PULSE_INPUT, BLOCK_PIN::DEDICATED_INPUT, clock_pulse_input(z, input), z));
    const int pulse = maker.add_pin(CLK_PULSE_OUTPUT, BLOCK_PIN::DEDICATED_OUTPUT, clock_pulse_output(z), z);

    const int upper_mux = maker.add_element(SCLKMUX_RE, SECTOR_INPUT_MUX_Z + 1, network);
    const int output_mux = maker.add_element(SCLKMUX_RE, SECTOR_INPUT_MUX_Z + 2, network);
    const int spine = maker.add_element(CLOCK_SECTOR_MUX, 0, network);
    maker.connect(input_mux, upper_mux);
    maker.connect({upper_mux, pulse}, output_mux);
    maker.connect(output_mux, spine);
    maker.get_tile().spines.push_back(spine);
}

void make_clock(TILE_MAKER& maker)
{
    start_block(maker, CLOCK_BLOCK, 2 * CLOCK_CONTROLS);
    maker.add_places(CLOCK_BUFFER_SITE, CLOCK_BUFFERS);
    maker.add_places(CLOCK_GATE_SITE, CLOCK_GATES);
    maker.add_places(CLOCK_PULSE_SITE, GLOBAL_NETWORKS);
    for (int z = 0; z < CLOCK_CONTROLS; ++z) {
        add_clock(maker, z, z);
        add_input(maker, BLOCK_PIN::DATA_INPUT, z, z);
        maker.add_output(BLOCK_PIN::DATA_OUTPUT, z, z);
    }
    for (int network = 0; network < GLOBAL_NETWORKS; ++network)
        add_sector_network(maker, network);
}

} // namespace

TILE_TEMPLATE dev_make_tile_template(TILE_TYPE type, FAMILY family, const DEV_CHANNEL& channel)
{
    TILE_MAKER maker(family, channel);
    switch (type) {
    case TILE_TYPE::LAB:
    case TILE_TYPE::MLAB: dev_make_lab(maker, type == TILE_TYPE::MLAB); break;
    case TILE_TYPE::RAM: make_ram(maker); break;
    case TILE_TYPE::DSP: make_dsp(maker); break;
    case TILE_TYPE::IO: make_io(maker); break;
    case TILE_TYPE::PLL: make_pll(maker); break;
    case TILE_TYPE::PERIPHERY: make_periphery(maker); break;
    case TILE_TYPE::CLOCK: make_clock(maker); break;
    }
    return std::move(maker.get_tile());
}
