#include "tests/fitter/fdrgn/dsp/dsp_design.h"

#include <sstream>

namespace {

constexpr int BUS_BITS = 12;
constexpr int OPERAND_BITS = 4;
constexpr int RESULT_BITS = 10;

} // namespace

DSP_DESIGN& DSP_DESIGN::add(std::string_view model, std::string_view settings, std::string_view operands)
{
    const int number = m_count++;
    m_cells += fmt::format(".subckt {}", model);
    for (const char operand : operands)
        for (int bit = 0; bit < OPERAND_BITS; ++bit)
            m_cells +=
                fmt::format(" A{}[{}]=d[{}]", operand, bit, (number + (operand - 'X') * OPERAND_BITS + bit) % BUS_BITS);
    for (int bit = 0; bit < RESULT_BITS; ++bit) {
        m_cells += fmt::format(" RESULTA[{0}]=m{1}_p[{0}]", bit, number);
        m_outputs += fmt::format(" m{}_p[{}]", number, bit);
    }

    std::string parameters;
    std::istringstream words{std::string(settings)};
    for (std::string word; words >> word;) {
        if (const size_t colon = word.find(':'); colon != std::string::npos)
            parameters +=
                fmt::format(".param {}{}\n", word.starts_with("CGA") ? "" : "DSP_", word.replace(colon, 1, " "));
        else if (word.find("REG[") != std::string::npos)
            observe(word);
        else
            m_cells += " " + word;
    }
    m_cells += fmt::format("\n.cname m{}\n{}", number, parameters);
    return *this;
}

void DSP_DESIGN::observe(const std::string& pin)
{
    m_cells += " " + pin;
    m_outputs += " " + pin.substr(pin.find('=') + 1);
}

DSP_DESIGN& DSP_DESIGN::mac(std::string_view settings, std::string_view operands)
{
    return add("mac", settings, operands);
}

DSP_DESIGN& DSP_DESIGN::macs(int count)
{
    while (count-- > 0)
        mac();
    return *this;
}

DSP_DESIGN& DSP_DESIGN::prime()
{
    return add("dsp_prime", "CLK=clk", "XY");
}

DSP_DESIGN& DSP_DESIGN::tap(int tap, int taps, std::string_view settings)
{
    std::string all = fmt::format("CLK[0]=clk AY_CLOCK:1 MULT0_USES_SCAN:{} {}", int{tap > 0}, settings);
    for (int bit = 0; bit < OPERAND_BITS; ++bit) {
        if (tap > 0)
            all += fmt::format(" SCANIN[{0}]=s{1}_{0}", bit, tap - 1);
        if (tap + 1 < taps)
            all += fmt::format(" SCANOUT[{0}]=s{1}_{0}", bit, tap);
    }
    return mac(all, tap > 0 ? "X" : "XY");
}

DSP_DESIGN& DSP_DESIGN::cascade(int length)
{
    for (int link = 0; link < length; ++link)
        mac(fmt::format("CLK[0]=clk CHAINOUT[0]=c{} {}", link,
                        link > 0 ? fmt::format("CHAININ[0]=c{}", link - 1) : ""));
    return *this;
}

std::string DSP_DESIGN::text() const
{
    std::string inputs = "clk clk2 e f r";
    for (int bit = 0; bit < BUS_BITS; ++bit)
        inputs += fmt::format(" d[{}]", bit);
    return fmt::format(".model top\n.inputs {}\n.outputs q{}\n.latch e q re clk 0\n{}.end\n", inputs, m_outputs,
                       m_cells);
}

DSP_FIT::DSP_FIT(const DSP_DESIGN& design, FAMILY family)
    : TEST_FIT(design.text(), {.family = family, .width = DEVICE_SIZE, .height = DEVICE_SIZE})
{
    begin();
}

std::vector<std::string> DSP_FIT::dsp_names()
{
    std::vector<std::string> names;
    for (const CDB_ATOM_NODE* atom : top().nodes())
        if (atom->is_mac() || atom->is(ATOM_TYPE::DSP_PRIME))
            names.push_back(atom->get_string_hpath());
    return names;
}

void DSP_FIT::lock(std::string_view name, BBOX box)
{
    chip().get_constraints().lock(atom(name)->get_id(), CONSTRAINT_SOURCE::USER_LOCATION, {box});
}

void DSP_FIT::confine(const std::vector<std::string>& names, FMAIN_XACTO_REGION region)
{
    const size_t id = chip().get_constraints().add_region(std::move(region));
    for (const std::string& name : names)
        chip().get_constraints().set(atom(name)->get_id(), {.locked = {}, .region = id});
}
