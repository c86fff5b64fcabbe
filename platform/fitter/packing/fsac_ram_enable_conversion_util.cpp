#include "platform/fitter/packing/fsac_ram_enable_conversion_util.h"

#include "platform/fitter/amm_atom_mod_utility.h"
#include "platform/fitter/cut_dev_hipi_util.h"
#include "platform/fitter/fitcc_env.h"
#include "platform/fitter/fmain_env.h"
#include "platform/netlist/cut_lcell_util.h"
#include "platform/netlist/fitter_marks.h"

#include <algorithm>

namespace {

constexpr INPUT_PORT WRITE_ENABLE = INPUT_PORT::LUTRAM_WRITE_ENABLE;
constexpr INPUT_PORT READ_ENABLE = INPUT_PORT::RAM_READ_ENABLE;
constexpr INPUT_PORT WRITE_CLOCK_ENABLE = INPUT_PORT::RAM_CLOCK_ENABLE_0;
constexpr INPUT_PORT READ_CLOCK_ENABLE = INPUT_PORT::RAM_CLOCK_ENABLE_1;

constexpr CDB_SIGNAL ALWAYS_ON{nullptr, false, true};

CDB_SIGNAL clock_enable_of(const CDB_ATOM_NODE* ram, INPUT_PORT port)
{
    const CDB_ATOM_ITERM* iterm = ram->get_input_term_by_type(port);
    return iterm ? iterm->get_signal() : ALWAYS_ON;
}

bool is_converted(const CDB_ATOM_NODE* ram, INPUT_PORT clock_enable)
{
    const CDB_ATOM_OTERM* source = ram->get_source_of(clock_enable);
    return source && !source->get_my_node()->get_metadata(RAM_ENABLE_CELL_KEY).empty();
}

bool needs_dual_conversion(const CDB_ATOM_NODE* ram)
{
    return ram->get_source_of(WRITE_ENABLE) && ram->get_source_of(READ_ENABLE) &&
           clock_enable_of(ram, WRITE_CLOCK_ENABLE) == clock_enable_of(ram, READ_CLOCK_ENABLE) &&
           !is_converted(ram, WRITE_CLOCK_ENABLE);
}

bool needs_port_conversion(const CDB_ATOM_NODE* ram, INPUT_PORT enable, INPUT_PORT clock_enable)
{
    return ram->get_source_of(enable) && ram->get_source_of(clock_enable) && !is_converted(ram, clock_enable);
}

std::vector<CDB_ATOM_NODE*> rams_to_convert(const FITCC_ENV* env)
{
    if (!is_vh_family(env->get_internal_family_code()))
        return {};
    std::vector<CDB_ATOM_NODE*> rams = env->get_atom_netlist()->modifiable_nodes();
    std::erase_if(rams, [](const CDB_ATOM_NODE* atom) {
        return !atom->is_ram() || atom->is_timing_dont_touch() ||
               !(needs_dual_conversion(atom) || needs_port_conversion(atom, WRITE_ENABLE, WRITE_CLOCK_ENABLE) ||
                 needs_port_conversion(atom, READ_ENABLE, READ_CLOCK_ENABLE));
    });
    return rams;
}

void drive(AMM_ATOM_MOD_UTILITY& amu, CDB_ATOM_OTERM* source, CDB_ATOM_NODE* ram, INPUT_PORT port)
{
    amu.connect(source, ram, port)->clear_invert();
}

} // namespace

FSAC_RAM_ENABLE_CONVERSION_UTIL* FSAC_RAM_ENABLE_CONVERSION_UTIL::s_utility = nullptr;

void FSAC_RAM_ENABLE_CONVERSION_UTIL::destroy_utility()
{
    FMAIN_ENV::set_ram_enable_conversion_util(nullptr);
}

FSAC_RAM_ENABLE_CONVERSION_UTIL::FSAC_RAM_ENABLE_CONVERSION_UTIL()
    : m_env(FITCC_ENV::get_env()), m_design(m_env->get_design())
{
}

FSAC_RAM_ENABLE_CONVERSION_UTIL::~FSAC_RAM_ENABLE_CONVERSION_UTIL()
{
    if (s_utility == this)
        s_utility = nullptr;
}

bool FSAC_RAM_ENABLE_CONVERSION_UTIL::do_any_block_rams_need_netlist_updates() const
{
    return !rams_to_convert(m_env).empty();
}

void FSAC_RAM_ENABLE_CONVERSION_UTIL::perform_ram_enable_conversion()
{
    for (CDB_ATOM_NODE* ram : rams_to_convert(m_env)) {
        if (needs_dual_conversion(ram))
            do_dual_conversion(ram);
        do_wren_conversion(ram);
        do_rden_conversion(ram);
    }
    m_cells.clear();
    m_rdb_table.flush();
}

void FSAC_RAM_ENABLE_CONVERSION_UTIL::do_wren_conversion(CDB_ATOM_NODE* ram)
{
    fold_into_clock_enable(ram, WRITE_ENABLE, WRITE_CLOCK_ENABLE);
}

void FSAC_RAM_ENABLE_CONVERSION_UTIL::do_rden_conversion(CDB_ATOM_NODE* ram)
{
    fold_into_clock_enable(ram, READ_ENABLE, READ_CLOCK_ENABLE);
}

void FSAC_RAM_ENABLE_CONVERSION_UTIL::do_dual_conversion(CDB_ATOM_NODE* ram)
{
    CDB_ATOM_OTERM* in_use = clock_enable_of(ram, WRITE_CLOCK_ENABLE) == ALWAYS_ON
                                 ? find_or_make_cell(&FSAC_RAM_ENABLE_CONVERSION_UTIL::create_ram_enable_or_cell, ram,
                                                     {WRITE_ENABLE, READ_ENABLE})
                                 : find_or_make_cell(&FSAC_RAM_ENABLE_CONVERSION_UTIL::create_ram_enable_dual_cell, ram,
                                                     {WRITE_ENABLE, READ_ENABLE, WRITE_CLOCK_ENABLE});
    for (const INPUT_PORT port : {WRITE_CLOCK_ENABLE, READ_CLOCK_ENABLE})
        drive(*m_env->get_algorithm_independent_amu(), in_use, ram, port);
}

void FSAC_RAM_ENABLE_CONVERSION_UTIL::fold_into_clock_enable(CDB_ATOM_NODE* ram, INPUT_PORT enable,
                                                             INPUT_PORT clock_enable)
{
    if (!needs_port_conversion(ram, enable, clock_enable))
        return;
    AMM_ATOM_MOD_UTILITY& amu = *m_env->get_algorithm_independent_amu();
    const HOOK hook = &FSAC_RAM_ENABLE_CONVERSION_UTIL::create_ram_enable_and_cell;
    drive(amu, find_or_make_cell(hook, ram, {enable, clock_enable}), ram, clock_enable);
    amu.disconnect_iterm(ram->get_input_term_by_type(enable), CONNECT_STATE::VCC);
}

CDB_ATOM_OTERM* FSAC_RAM_ENABLE_CONVERSION_UTIL::find_or_make_cell(HOOK hook, CDB_ATOM_NODE* ram,
                                                                   const std::vector<INPUT_PORT>& ports)
{
    std::vector<CDB_SIGNAL> inputs;
    for (const INPUT_PORT port : ports)
        inputs.push_back(ram->get_input_term_by_type(port)->get_signal());
    const auto found = std::ranges::find_if(m_cells, [&](const ENABLE_CELL& made) {
        return made.hook == hook && made.inputs == inputs &&
               made.cell->get_parent_netlist() == ram->get_parent_netlist();
    });
    if (found != m_cells.end())
        return found->cell->get_single_oterm();

    CDB_ATOM_NODE* cell = (this->*hook)(ram);
    cell->set_metadata(RAM_ENABLE_CELL_KEY, "1");
    for (size_t n = 0; n < ports.size(); ++n)
        m_env->get_algorithm_independent_amu()->copy_connection(ram->get_input_term_by_type(ports[n]), cell,
                                                                lcell_data_port(static_cast<int>(n)));
    m_cells.push_back({hook, std::move(inputs), cell});
    return cell->get_single_oterm();
}
