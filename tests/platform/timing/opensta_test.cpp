#include "platform/device/dygr_route_info.h"
#include "platform/timing/tdb_cell_model.h"
#include "tests/platform/timing/timer_fixture.h"

#include <fmt/format.h>

namespace {

using IN = INPUT_PORT;
/// By check and pin, as "setup c12/D".
using ENDPOINT_SLACKS = std::map<std::string, PICOSECONDS>;

/// A library whose delays are all 0, so that every number comes from the SDF.
std::string liberty_text()
{
    const auto timing = [](std::string_view related, std::string_view attribute,
                           std::initializer_list<const char*> tables) {
        std::string text = fmt::format("timing () {{ related_pin : \"{}\"; {}; ", related, attribute);
        for (const char* table : tables)
            text += fmt::format("{} (scalar) {{ values (\"0\"); }} ", table);
        return text + "}\n";
    };
    const auto delay = [&](std::string_view related, std::string_view attribute) {
        return timing(related, attribute, {"cell_rise", "cell_fall", "rise_transition", "fall_transition"});
    };
    const auto pin = [](std::string_view name, std::string_view direction, std::string_view body = "") {
        return fmt::format("pin ({}) {{ direction : {}; {} }}\n", name, direction, body);
    };

    std::string text = "library (generic) { delay_model : table_lookup; time_unit : \"1ns\";\n"
                       "capacitive_load_unit (1, pf);\n";
    for (const char* edge : {"rise", "fall"})
        text += fmt::format("input_threshold_pct_{0} : 50; output_threshold_pct_{0} : 50;\n"
                            "slew_lower_threshold_pct_{0} : 20; slew_upper_threshold_pct_{0} : 80;\n",
                            edge);
    text +=
        "cell (BUF) {" + pin("I0", "input") + pin("O", "output", delay("I0", "timing_sense : positive_unate")) + "}\n";
    text += "cell (LUT) {";
    for (int input = 0; input < 6; ++input)
        text += pin(fmt::format("I{}", input), "input");
    text += pin("O", "output", delay("I0 I1 I2 I3 I4 I5", "timing_sense : non_unate")) + "}\n";
    for (const std::string edge : {"rising", "falling"}) {
        const std::string checks = timing("CK", "timing_type : setup_" + edge, {"rise_constraint", "fall_constraint"}) +
                                   timing("CK", "timing_type : hold_" + edge, {"rise_constraint", "fall_constraint"});
        text += "cell (DFF_" + edge + ") {" + pin("CK", "input", "clock : true;") + pin("D", "input", checks) +
                pin("O", "output", delay("CK", "timing_type : " + edge + "_edge")) + "}\n";
    }
    return text + "}\n";
}

/// The design as Verilog and SDF at one corner. Its shape comes from the netlist and its wire delays from the routing;
/// only the delays inside cells are the timer's.
class DESIGN_EXPORT {
public:
    DESIGN_EXPORT(TEST_CHIP& design, TDB_NETLIST& timer, TDB_CORNER corner)
        : m_routing(design.routing()), m_timer(timer), m_corner(corner)
    {
        for (const CDB_ATOM_NODE* atom : design.top().nodes())
            atom->is_port() ? add_port(*atom) : add_cell(*atom);
    }

    static std::string instance(const CDB_ATOM_NODE& atom) { return fmt::format("c{}", format_as(atom.get_id())); }

    static std::string pin_of(const CDB_ATOM_ITERM& input)
    {
        const CDB_ATOM_NODE& atom = *input.get_my_node();
        return atom.is_port() ? atom.get_string_hpath() : instance(atom) + "/" + pin_name(input);
    }

    std::string verilog() const { return fmt::format("module top ({});\n{}{}endmodule\n", m_ports, m_nets, m_cells); }
    std::string sdf() const
    {
        return fmt::format("(DELAYFILE (SDFVERSION \"3.0\") (DESIGN \"top\") (DIVIDER /) (TIMESCALE 1ps)\n"
                           "(CELL (CELLTYPE \"top\") (INSTANCE) (DELAY (ABSOLUTE\n{})))\n{})\n",
                           m_wires, m_cell_delays);
    }

private:
    static std::string pin_name(const CDB_ATOM_ITERM& input)
    {
        if (!input.get_my_node()->is_ff())
            return fmt::format("I{}", input.get_slot());
        return input.is_used_as(IN::CLK) ? "CK" : "D";
    }

    static std::string net_of(const CDB_ATOM_OTERM& output)
    {
        const CDB_ATOM_NODE* sink = output.has_fanout() ? output.get_first_fanout()->get_my_node() : nullptr;
        if (output.get_my_node()->is_port())
            return output.get_my_node()->get_string_hpath();
        return sink && sink->is_port() ? sink->get_string_hpath() : "net_" + instance(*output.get_my_node());
    }

    /// The elements from the pin up to the driver, which may be a register on the route.
    PICOSECONDS wire_delay(const CDB_ATOM_ITERM& input) const
    {
        const RECORD_ID start = m_routing.find_through_register(input.get_source());
        PICOSECONDS delay = 0;
        for (RECORD_ID record = m_routing.find_through_register(&input); record != RECORD_ID::NONE && record != start;
             record = m_routing.get_parent(record)) {
            if (m_routing.is_element(record))
                delay += fdi_element_delay(m_routing.get_dygr_route_info().get_element(m_routing.get_gid(record)),
                                           m_routing.get_child_count(record));
        }
        return FDI_TIMING_MODEL::get_timing_model(m_corner).scale_wire(delay);
    }

    void add_wire(const CDB_ATOM_ITERM& input)
    {
        const CDB_ATOM_NODE& source = *input.get_source()->get_my_node();
        m_wires += fmt::format("(INTERCONNECT {} {} ({}))\n",
                               source.is_port() ? source.get_string_hpath() : instance(source) + "/O", pin_of(input),
                               wire_delay(input));
    }

    void add_port(const CDB_ATOM_NODE& port)
    {
        m_ports += (m_ports.empty() ? "" : ", ") + port.get_string_hpath();
        m_nets += fmt::format("{} {};\n", port.is_output_port() ? "output" : "input", port.get_string_hpath());
    }

    PICOSECONDS delay_after(const TDB_NODE* node) const { return (*node->fanout())->get_delay(m_corner); }

    void add_cell(const CDB_ATOM_NODE& atom)
    {
        std::string pins = fmt::format(".O({})", net_of(*atom.get_single_oterm()));
        std::string type = atom.is_lcell() ? "LUT" : "BUF";
        std::string delays;
        std::string checks;
        for (const CDB_ATOM_ITERM* input : atom.iterms()) {
            if (!input->get_source())
                continue;
            add_wire(*input);
            pins += fmt::format(", .{}({})", pin_name(*input), net_of(*input->get_source()));
            if (!atom.is_ff())
                delays += fmt::format("(IOPATH {} O ({}))", pin_name(*input),
                                      delay_after(m_timer.get_tdb_node_from_iterm(input)));
        }
        if (atom.is_ff()) {
            const bool is_falling = atom.get_input_term_by_type(IN::CLK)->is_inverted();
            const std::string edge = is_falling ? "(negedge CK)" : "(posedge CK)";
            type = is_falling ? "DFF_falling" : "DFF_rising";
            delays = fmt::format("(IOPATH {} O ({}))", edge, delay_after(m_timer.get_keeper(&atom)));
            checks = fmt::format("(TIMINGCHECK (SETUP D {0} ({1})) (HOLD D {0} ({2})))", edge,
                                 delay_after(m_timer.get_tdb_node_from_iterm(atom.get_input_term_by_type(IN::D))),
                                 tdb_hold_time(atom)[index_of(m_corner)]);
        }
        m_cells += fmt::format("{} {} ({});\n", type, instance(atom), pins);
        m_cell_delays += fmt::format("(CELL (CELLTYPE \"{}\") (INSTANCE {}) (DELAY (ABSOLUTE {})) {})\n", type,
                                     instance(atom), delays, checks);
    }

    const CDB_RE_ROUTING& m_routing;
    TDB_NETLIST& m_timer;
    TDB_CORNER m_corner;
    std::string m_ports;
    std::string m_nets;
    std::string m_cells;
    std::string m_wires;
    std::string m_cell_delays;
};

ENDPOINT_SLACKS ask_opensta(const DESIGN_EXPORT& design, std::string_view sdc, bool is_hold_only)
{
    fio_write_file("generic.lib", liberty_text());
    fio_write_file("top.v", design.verilog());
    fio_write_file("top.sdf", design.sdf());
    fio_write_file("run.tcl", fmt::format(R"(
        read_liberty generic.lib
        read_verilog top.v
        link_design top
        {}
        set_propagated_clock [all_clocks]
        set_operating_conditions -analysis_type on_chip_variation
        read_sdf -analysis_type on_chip_variation top.sdf
        set sta_crpr_enabled 0
        foreach {{check bound}} {{hold min {}}} {{
            foreach end [find_timing_paths -path_delay $bound -group_count 1000000 -endpoint_count 1] {{
                puts "SLACK $check [get_full_name [[$end vertex] pin]] [expr {{round([$end slack] * 1e12)}}]"
            }}
        }})",
                                          sdc, is_hold_only ? "" : "setup max"));
    EXPECT_EQ(std::system("sta -no_splash -no_init -exit run.tcl </dev/null >sta.txt 2>&1"), 0);

    ENDPOINT_SLACKS slacks;
    std::istringstream output(fio_read_file("sta.txt"));
    for (std::string line; std::getline(output, line);) {
        std::string word, check, pin;
        PICOSECONDS slack = 0;
        if (std::istringstream(line) >> word >> check >> pin >> slack && word == "SLACK") {
            PICOSECONDS& worst = slacks.try_emplace(check + " " + pin, slack).first->second;
            worst = std::min(worst, slack);
        } else {
            ADD_FAILURE() << "OpenSTA says: " << line;
        }
    }
    return slacks;
}

ENDPOINT_SLACKS ask_timer(TDB_NETLIST& timer, TDB_CORNER corner)
{
    ENDPOINT_SLACKS slacks;
    for (const TDB_NODE* keeper : timer.endpoints()) {
        const std::string pin = DESIGN_EXPORT::pin_of(*(*keeper->fanin())->get_src_node()->get_iterm());
        if (const auto slack = STA_SLACK_CALCULATOR(timer).get_worst_slack(keeper, STA_SCOPE::setup(corner)))
            slacks["setup " + pin] = *slack;
        if (const auto slack = STA_SLACK_CALCULATOR(timer).get_worst_slack(keeper, STA_SCOPE::hold(corner)))
            slacks["hold " + pin] = *slack;
    }
    return slacks;
}

using OPENSTA = TIMER_FIXTURE;

TEST_F(OPENSTA, finds_the_same_slack_at_every_endpoint_of_a_fitted_design)
{
    if (std::system("command -v sta >/dev/null") != 0)
        GTEST_SKIP() << "OpenSTA is not installed";

    TEST_CHIP design(two_clock_blif({.inputs = 10, .outputs = 10, .luts = 400, .registers = 120}));
    for (const char* name : {"r10", "r11", "r12"})
        design.iterm(name, IN::CLK)->set_invert(true);
    for (const char* name : {"r20", "r21", "r22"})
        design.atom(name)->set_mode(ATOM_MODE::DEV_PHYS_IMPL_HIPI);
    design.fit();

    constrain({.clocks = {{"clk", 4000, port("clk")}, {"clkb", 6000, port("clkb"), 500, 2500}},
               .latencies = {{clock("clkb"), 170}},
               .uncertainties = {{{}, clock("clk"), 30, 20}, {clock("clkb"), clock("clk"), 90, 45}},
               .input_delays = {{port("i*"), "clk", 900, 1400}, {port("i1"), "clkb", {}, 300, true, true}},
               .output_delays = {{port("o*"), "clkb", -200, 600}},
               .exceptions = {{.from = cell("r1"), .to = clock("clkb")},
                              {.through = cell("n50"), .cuts_hold = false},
                              {.to = cell("r7"), .min_delay = 1500}}});
    const auto instance = [&](const char* name) { return DESIGN_EXPORT::instance(*design.atom(name)); };
    const std::string sdc = fmt::format(R"(
        create_clock -name clk -period 4 [get_ports clk]
        create_clock -name clkb -period 6 -waveform {{0.5 2.5}} [get_ports clkb]
        set_clock_latency -source 0.17 [get_clocks clkb]
        set_clock_uncertainty -setup 0.03 [get_clocks clk]
        set_clock_uncertainty -hold 0.02 [get_clocks clk]
        set_clock_uncertainty -setup 0.09 -from clkb -to clk
        set_clock_uncertainty -hold 0.045 -from clkb -to clk
        set_input_delay -clock clk -min 0.9 [get_ports i*]
        set_input_delay -clock clk -max 1.4 [get_ports i*]
        set_input_delay -clock clkb -clock_fall -add_delay -max 0.3 [get_ports i1]
        set_output_delay -clock clkb -min -0.2 [get_ports o*]
        set_output_delay -clock clkb -max 0.6 [get_ports o*]
        set_false_path -from [get_pins {}/CK] -to [get_clocks clkb]
        set_false_path -setup -through [get_pins {}/O]
        set_min_delay 1.5 -to [get_pins {}/D])",
                                        instance("r1"), instance("n50"), instance("r7"));

    for (const TDB_CORNER corner : TDB_CORNERS) {
        const bool is_hold_only = FDI_TIMING_MODEL::get_timing_model(corner).is_hold_only;
        const ENDPOINT_SLACKS ours = ask_timer(timer(), corner);
        EXPECT_GT(ours.size(), is_hold_only ? 125 : 250);
        EXPECT_THAT(ours, testing::ContainerEq(ask_opensta({design, timer(), corner}, sdc, is_hold_only)));
    }
}

} // namespace
