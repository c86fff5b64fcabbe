#include "platform/core/text.h"
#include "platform/core/user_error.h"
#include "platform/netlist/blif_reader.h"
#include "platform/netlist/blif_syntax.h"
#include "platform/netlist/cdb_atom_definition.h"
#include "platform/netlist/cdb_lutmask.h"
#include "platform/netlist/fitter_marks.h"
#include "platform/netlist/register_marks.h"
#include "platform/netlist/retimed_mark.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

using WORDS = std::span<const std::string_view>;

// Timing and layout hints, which say nothing about the logic.
constexpr std::string_view l_ignored_keywords[] = {
    ".area",           ".clock_event",         ".cycle",         ".default_input_arrival",
    ".delay",          ".default_input_drive", ".input_arrival", ".default_max_input_load",
    ".input_drive",    ".default_output_load", ".output_load",   ".default_output_required",
    ".max_input_load", ".output_required",     ".wire",          ".wire_load_slope",
};

/// Splits the text into statements: lines joined at a closing backslash, without their comments.
class STATEMENT_READER {
public:
    STATEMENT_READER(std::string_view text, const BLIF_FILE& file) : m_rest(text), m_file(file)
    {
        constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
        if (m_rest.starts_with(BYTE_ORDER_MARK))
            m_rest.remove_prefix(BYTE_ORDER_MARK.size());
    }

    /// No words at the end of the text.
    WORDS next()
    {
        m_words.clear();
        for (bool continued = false; !m_rest.empty() && (continued || m_words.empty());) {
            ++m_lines_read;
            if (m_words.empty())
                m_line = m_lines_read;
            continued = split(take_line());
        }
        return m_words;
    }

    /// Where the last statement began.
    int line() const { return m_line; }

private:
    static constexpr std::string_view BLANKS = " \t\r\f\v";

    std::string_view take_line()
    {
        const std::string_view line = m_rest.substr(0, m_rest.find('\n'));
        m_rest.remove_prefix(std::min(line.size() + 1, m_rest.size()));
        for (const char letter : line)
            if (static_cast<unsigned char>(letter) < ' ' && BLANKS.find(letter) == std::string_view::npos)
                m_file.fail(m_lines_read, "this is not a text file");
        return line.substr(0, line.find('#'));
    }

    /// Adds the words of a line, and tells whether the statement goes on.
    bool split(std::string_view line)
    {
        line = line.substr(0, line.find_last_not_of(BLANKS) + 1);
        const bool continued = line.ends_with('\\');
        line.remove_suffix(continued ? 1 : 0);
        for (size_t start = 0; (start = line.find_first_not_of(BLANKS, start)) != std::string_view::npos;) {
            const std::string_view word = line.substr(start, line.find_first_of(BLANKS, start) - start);
            if (word.size() > BLIF_MAX_NAME_LENGTH && (m_words.empty() || m_words.front() != ".param"))
                m_file.fail(m_lines_read, fmt::format("a word is longer than {} characters", BLIF_MAX_NAME_LENGTH));
            m_words.push_back(word);
            start += word.size();
        }
        return continued;
    }

    std::string_view m_rest;
    const BLIF_FILE& m_file;
    std::vector<std::string_view> m_words;
    int m_lines_read = 0;
    int m_line = 1;
};

class PARSER {
public:
    PARSER(std::string_view text, BLIF_FILE& file) : m_reader(text, file), m_file(file) {}

    void parse()
    {
        for (WORDS words = m_reader.next(); !words.empty(); words = m_reader.next()) {
            if (words.front().starts_with('.'))
                read_statement(words.front(), words.subspan(1));
            else
                read_cover_row(words);
        }
        if (m_model)
            fail("the file ends before the .end of model \"{}\"", m_model->name);
        if (m_file.models.empty())
            fail("the file holds no model");
    }

private:
    struct STATEMENT {
        std::string_view keyword;
        size_t min_words;
        size_t max_words;
        std::string_view usage;
        void (PARSER::*read)(WORDS);
    };

    /// The rows of the `.names` that is being read.
    struct COVER {
        uint64_t listed = 0;
        char output = 0;
    };

    void read_statement(std::string_view keyword, WORDS words)
    {
        constexpr size_t ANY = SIZE_MAX;
        static constexpr STATEMENT STATEMENTS[] = {
            {".names", 1, ANY, "[INPUT...] OUTPUT", &PARSER::read_names},
            {".latch", 2, 5, "INPUT OUTPUT [re|fe CLOCK] [INIT]", &PARSER::read_latch},
            {".subckt", 1, ANY, "MODEL [PORT=NET...]", &PARSER::read_subckt},
            {".conn", 2, 2, "FROM TO", &PARSER::read_conn},
            {".cname", 1, 1, "NAME", &PARSER::read_cname},
            {".param", 2, 2, "NAME VALUE", &PARSER::read_param},
            {".attr", 2, ANY, "NAME VALUE", &PARSER::read_attr},
            {".model", 0, 1, "NAME", &PARSER::read_model},
            {".inputs", 0, ANY, "", &PARSER::read_inputs},
            {".outputs", 0, ANY, "", &PARSER::read_outputs},
            {".clock", 0, ANY, "", &PARSER::read_clock},
            {".blackbox", 0, 0, "", &PARSER::read_blackbox},
            {".exdc", 0, 0, "", &PARSER::skip_dont_cares},
            {".end", 0, 0, "", &PARSER::read_end},
        };

        m_cover.reset();
        for (const STATEMENT& statement : STATEMENTS) {
            if (statement.keyword != keyword)
                continue;
            if (words.size() < statement.min_words || words.size() > statement.max_words)
                fail("expected {} {}", keyword, statement.usage);
            (this->*statement.read)(words);
            return;
        }
        if (std::count(std::begin(l_ignored_keywords), std::end(l_ignored_keywords), keyword) == 0)
            fail("{:.40} is not supported", keyword);
    }

    void read_model(WORDS words)
    {
        m_model = &m_file.models.emplace_back();
        m_model->line = line();
        m_model->name = words.empty() ? "top" : words[0];
    }

    void read_end(WORDS)
    {
        model();
        m_model = nullptr;
    }

    void read_blackbox(WORDS) { model().is_blackbox = true; }

    // Any implementation is right where the logic does not care, the one given included.
    void skip_dont_cares(WORDS)
    {
        WORDS words = m_reader.next();
        while (!words.empty() && words.front() != ".end")
            words = m_reader.next();
        if (!words.empty())
            read_end(words);
    }

    void read_inputs(WORDS words) { list_ports(words, model().inputs, &BLIF_NET::is_input); }
    void read_outputs(WORDS words) { list_ports(words, model().outputs, &BLIF_NET::is_output); }

    void list_ports(WORDS names, std::vector<BLIF_NET_ID>& ports, bool BLIF_NET::*is_listed)
    {
        for (const std::string_view name : names) {
            const BLIF_NET_ID port = ports.emplace_back(net(name));
            if (std::exchange(model().nets[port].*is_listed, true))
                fail("port \"{}\" is listed twice", name);
        }
    }

    void read_clock(WORDS words)
    {
        for (const std::string_view name : words)
            model().declared_clocks.push_back(net(name));
    }

    void read_names(WORDS words)
    {
        static constexpr std::array<std::string_view, CDB_LUTMASK::MAX_INPUTS> DATA_PORTS = {"DATAA", "DATAB", "DATAC",
                                                                                             "DATAD", "DATAE", "DATAF"};
        const size_t inputs = words.size() - 1;
        if (inputs > DATA_PORTS.size())
            fail("LUT \"{}\" has {} inputs; at most {} fit", words.back(), inputs, DATA_PORTS.size());

        add_cell("lcell").parameters.emplace_back(ATOM_PARAMETER::LUT_MASK, 0);
        for (size_t input = 0; input < inputs; ++input)
            add_pin(DATA_PORTS[input], words[input]);
        add_pin("COMBOUT", words.back());
        m_cover = COVER{};
    }

    void read_conn(WORDS words)
    {
        read_names(words);
        cell().parameters.front().second = CDB_LUTMASK::input_mask(0);
        m_cover.reset();
    }

    void read_cover_row(WORDS words)
    {
        if (!m_cover)
            fail("expected a statement such as .model or .names, found \"{:.40}\"", gen_printable(words.front()));
        const size_t inputs = cell().pins.size() - 1;
        const std::string_view cube = words.size() == 2 ? words.front() : std::string_view();
        if (words.size() > 2 || cube.size() != inputs || cube.find_first_not_of("01-") != std::string_view::npos ||
            (words.back() != "0" && words.back() != "1"))
            fail("expected a cover row: {} of 0, 1 or -, then the output 0 or 1", inputs);

        const char output = words.back().front();
        if (std::exchange(m_cover->output, output) == (output == '1' ? '0' : '1'))
            fail("the cover lists both where the output is 1 and where it is 0");
        m_cover->listed |= mask_of(cube);
        cell().parameters.front().second = static_cast<int64_t>(output == '1' ? m_cover->listed : ~m_cover->listed);
    }

    static uint64_t mask_of(std::string_view cube)
    {
        uint64_t mask = ~uint64_t{0};
        for (int input = 0; input < std::ssize(cube); ++input)
            if (cube[input] != '-')
                mask &= cube[input] == '1' ? CDB_LUTMASK::input_mask(input) : ~CDB_LUTMASK::input_mask(input);
        return mask;
    }

    void read_latch(WORDS words)
    {
        const std::string_view power_up = words.size() % 2 == 1 ? words.back() : "0";
        const std::string_view edge = words.size() >= 4 ? words[2] : "re";
        const std::string_view clock = words.size() >= 4 ? words[3] : "NIL";
        if (power_up.size() != 1 || power_up[0] < '0' || power_up[0] > '3')
            fail("the power-up value of \"{}\" must be 0, 1, 2 or 3", words[1]);
        if (edge != "re" && edge != "fe")
            fail("latch \"{}\" is of type {}; only the edge-triggered re and fe are supported", words[1], edge);

        add_cell("dff").needs_implicit_clock = clock == "NIL";
        add_pin("D", words[0]);
        add_pin("Q", words[1]);
        // The linker puts the implicit clock on the last pin.
        add_pin(edge == "re" ? "CLK" : "!CLK", clock == "NIL" ? words[1] : clock);
        if (power_up == "1")
            cell().parameters.emplace_back(ATOM_PARAMETER::POWERS_UP_HIGH, 1);
    }

    void read_subckt(WORDS words)
    {
        add_cell(words.front()).is_subckt = true;
        for (const std::string_view word : words.subspan(1)) {
            const size_t sign = word.find('=');
            if (sign == 0 || sign == std::string_view::npos || sign + 1 == word.size())
                fail("expected PORT=NET, found \"{}\"", word);
            add_pin(word.substr(0, sign), word.substr(sign + 1));
        }
    }

    // A LUT or latch is named after its net, and what other tools note about it means nothing here.
    void read_cname(WORDS words)
    {
        if (cell().is_subckt)
            cell().name = checked_name(words[0]);
    }

    void read_attr(WORDS words)
    {
        // The fitter's passes would take such a mark for one that they set themselves.
        constexpr std::array FITTER_MARKS{P2C_HIPI::KEY,      RETIMED_KEY,           BLIF_CLOCK_KEY,
                                          CDB_CONTENTS_KEY,   SECTOR_GATE_GROUP_KEY, SECTOR_GATE_ROLE_KEY,
                                          RAM_ENABLE_CELL_KEY};
        if (!cell().is_subckt)
            return;
        if (std::ranges::find(FITTER_MARKS, words[0]) != FITTER_MARKS.end() || words[0].starts_with(PORT_PIN_KEY))
            fail("{} is a mark that only the fitter sets", words[0]);
        cell().attributes.push_back({line(), words[0], words[1]});
    }

    void read_param(WORDS words) { cell().parameter_texts.push_back({line(), words[0], words[1]}); }

    /// The first model needs no `.model`.
    BLIF_MODEL& model()
    {
        if (m_file.models.empty())
            read_model({});
        if (!m_model)
            fail("expected .model");
        return *m_model;
    }

    BLIF_CELL& cell()
    {
        if (model().cells.empty())
            fail("there is no cell for this statement to describe");
        return model().cells.back();
    }

    BLIF_CELL& add_cell(std::string_view model_name)
    {
        BLIF_CELL& added = model().cells.emplace_back();
        added.line = line();
        added.model_name = model_name;
        return added;
    }

    void add_pin(std::string_view formal, std::string_view net_name) { cell().pins.push_back({formal, net(net_name)}); }
    std::string_view checked_name(std::string_view name) const
    {
        if (name.starts_with('|') || name.ends_with('|') || name.find("||") != std::string_view::npos)
            fail("\"{}\" has an empty level: | joins the levels of a name", name);
        return name;
    }

    BLIF_NET_ID net(std::string_view name) { return model().use_net(checked_name(name), line()); }
    int line() const { return m_reader.line(); }

    template <class... ARGS>
    [[noreturn]] void fail(fmt::format_string<const ARGS&...> format, const ARGS&... arguments) const
    {
        m_file.fail(line(), fmt::vformat(format, fmt::make_format_args(arguments...)));
    }

    STATEMENT_READER m_reader;
    BLIF_FILE& m_file;
    BLIF_MODEL* m_model = nullptr;
    std::optional<COVER> m_cover;
};

} // namespace

BLIF_NET_ID BLIF_MODEL::use_net(std::string_view net_name, int at_line)
{
    const auto [entry, is_new] = net_by_name.try_emplace(net_name, static_cast<BLIF_NET_ID>(nets.size()));
    if (is_new) {
        nets.emplace_back().name = net_name;
        nets.back().first_line = at_line;
    }
    return entry->second;
}

void BLIF_FILE::fail(int line, std::string_view fault) const
{
    throw USER_ERROR("{}:{}: {}", file_name, line, fault);
}

BLIF_FILE blif_parse(std::string_view text, std::string_view file_name)
{
    BLIF_FILE file;
    file.file_name = file_name;
    PARSER(text, file).parse();
    return file;
}
