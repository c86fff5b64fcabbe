#include "fitter/ftcl/eco/ftcl_eco_translator.h"

#include "fitter/ftcl/eco/ftcl_eco_dispatch.h"
#include "fitter/ftcl/eco/ftcl_eco_state.h"
#include "fitter/ftcl/eco/ftcl_eco_words.h"
#include "fitter/ftcl/frame/debug_print.h"
#include "fitter/ftcl/reports/post.h"
#include "platform/core/internal_error.h"
#include "platform/core/sprintf.h"
#include "platform/core/text.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_observer.h"
#include "platform/routing/cdb_chip_db_entry.h"

#include <fmt/ranges.h>

#include <algorithm>
#include <unordered_map>

namespace {

const CDB_ATOM_NETLIST& top_netlist()
{
    const CDB_CHIP_DB_ENTRY* chip = CDB_CHIP_DB_ENTRY::get();
    const CDB_ATOM_NETLIST* netlist = chip ? chip->get_atom_netlist() : nullptr;
    MSG_ASSERT(netlist);
    return *netlist;
}

/// For each name, every atom and output that has borne it. Entries are never taken out but checked when they are
/// read, so an undo that brings an atom back, or takes one away, needs no work here.
class FTCL_ECO_NAME_LOOKUP : private CDB_OBSERVER {
public:
    CDB_ATOM_NODE* find_node(const HDB_INSTANCE_NAME* name, bool prefer_port)
    {
        build();
        CDB_ATOM_NODE* found = nullptr;
        for (ATOM_ID id : entries_of(m_nodes_by_iname, name)) {
            CDB_ATOM_NODE* node = top_netlist().get_atom_by_id(id);
            if (!node || node->get_instance_name() != name)
                continue;
            if (node->is_port() == prefer_port)
                return node;
            found = found ? found : node;
        }
        return found;
    }

    CDB_ATOM_OTERM* find_oterm(const HDB_INSTANCE_NAME* name)
    {
        build();
        CDB_ATOM_OTERM* found = nullptr;
        for (const CDB_ATOM_LOGICAL_PORT& port : entries_of(m_oterms_by_iname, name)) {
            CDB_ATOM_OTERM* oterm = top_netlist().find_oterm(port);
            if (!oterm || oterm->get_instance_name() != name)
                continue;
            if (!oterm->get_my_node()->is_port())
                return oterm;
            found = found ? found : oterm;
        }
        return found;
    }

    void clear()
    {
        m_is_built = false;
        m_nodes_by_iname.clear();
        m_oterms_by_iname.clear();
    }

private:
    template <class ENTRY>
    using BY_NAME = std::unordered_map<const HDB_INSTANCE_NAME*, std::vector<ENTRY>>;

    template <class ENTRY>
    static std::span<const ENTRY> entries_of(const BY_NAME<ENTRY>& map, const HDB_INSTANCE_NAME* name)
    {
        const auto found = map.find(name);
        return found == map.end() ? std::span<const ENTRY>{} : found->second;
    }

    template <class ENTRY>
    static void enter(std::vector<ENTRY>& entries, const ENTRY& entry)
    {
        if (std::ranges::find(entries, entry) == entries.end())
            entries.push_back(entry);
    }

    void build()
    {
        if (std::exchange(m_is_built, true))
            return;
        for (CDB_ATOM_NODE* node : top_netlist().nodes(CDB_TRAVERSE::HIERARCHICAL))
            add_node(*node);
        ftcl_debug_print("Design has %u nodes and %u oterms with names", m_nodes_by_iname.size(),
                         m_oterms_by_iname.size());
    }

    void add_node(const CDB_ATOM_NODE& node)
    {
        if (!m_is_built)
            return;
        std::vector<ATOM_ID>& bearers = m_nodes_by_iname[node.get_instance_name()];
        if (node.is_port() && !bearers.empty() && bearers.front() != node.get_id() && ftcl_debug_level_enabled())
            ftcl_debug_print("Name shared between node %d and port %d (%s)", bearers.front(), node.get_id(),
                             node.get_string_hpath());
        enter(bearers, node.get_id());
        if (node.is_box())
            return;
        for (const CDB_ATOM_OTERM* oterm : node.oterms())
            enter(m_oterms_by_iname[oterm->get_instance_name()], CDB_ATOM_LOGICAL_PORT(oterm));
    }

    void on_atom_added(CDB_ATOM_NODE& node) override { add_node(node); }
    void on_atom_changed(CDB_ATOM_NODE& node) override { add_node(node); }
    void on_design_replaced() override { clear(); }

    bool m_is_built = false;
    BY_NAME<ATOM_ID> m_nodes_by_iname;
    BY_NAME<CDB_ATOM_LOGICAL_PORT> m_oterms_by_iname;
};

FTCL_ECO_NAME_LOOKUP& name_lookup()
{
    static FTCL_ECO_NAME_LOOKUP l_name_lookup;
    return l_name_lookup;
}

bool is_port_text(std::string_view text)
{
    const auto is_name_character = [](unsigned char character) { return std::isalnum(character) || character == '_'; };
    const size_t name_length = static_cast<size_t>(std::ranges::find_if_not(text, is_name_character) - text.begin());
    return name_length > 0 && text.find_first_not_of("[]0123456789", name_length) == std::string_view::npos;
}

CDB_ATOM_ITERM* find_named_iterm(const CDB_ATOM_NODE& node, std::string_view port_text)
{
    const FTCL_ECO_PORT_TEXT port = ftcl_eco_split_port_text(port_text);
    const std::string name = gen_toupper(port.name);
    for (CDB_ATOM_ITERM* iterm : node.iterms()) {
        if (iterm->get_literal_index() == port.index && gen_toupper(iterm->get_wysiwyg_port_name()) == name)
            return iterm;
    }
    return nullptr;
}

CDB_ATOM_ITERM* find_default_iterm(const CDB_ATOM_NODE& node)
{
    if (CDB_ATOM_ITERM* data = node.is_ff() ? node.get_input_term_by_type(INPUT_PORT::D) : nullptr)
        return data;
    return node.iterms().size() == 1 ? node.iterms().front() : nullptr;
}

CDB_ATOM_ITERM* find_iterm(const CDB_ATOM_NODE* node, std::string_view port_text)
{
    if (!node)
        return nullptr;
    return port_text.empty() ? find_default_iterm(*node) : find_named_iterm(*node, port_text);
}

} // namespace

void ftcl_eco_name_lookup_rebuild()
{
    name_lookup().clear();
}

HDB_INSTANCE_NAME* ftcl_eco_find_instance_name(std::string_view text)
{
    return top_netlist().get_namespace().get_instance_name(text);
}

CDB_ATOM_NODE* ftcl_eco_lookup_node(const HDB_INSTANCE_NAME* name)
{
    return name_lookup().find_node(name, false);
}

CDB_ATOM_OTERM* ftcl_eco_lookup_oterm(const HDB_INSTANCE_NAME* name)
{
    return name_lookup().find_oterm(name);
}

CDB_ATOM_NODE* ftcl_eco_get_node_by_name(std::string_view text)
{
    if (const HDB_INSTANCE_NAME* name = ftcl_eco_find_instance_name(text))
        return ftcl_eco_lookup_node(name);
    const std::optional<int32_t> id = ftcl_eco_read_int(text);
    return id && *id > 0 ? top_netlist().get_atom_by_id(static_cast<ATOM_ID>(*id)) : nullptr;
}

CDB_ATOM_NODE* ftcl_eco_get_pin_or_node_by_name(std::string_view text)
{
    const HDB_INSTANCE_NAME* name = ftcl_eco_find_instance_name(text);
    return name ? name_lookup().find_node(name, true) : ftcl_eco_get_node_by_name(text);
}

CDB_ATOM_OTERM* ftcl_eco_get_oterm_by_name(std::string_view text)
{
    const HDB_INSTANCE_NAME* name = ftcl_eco_find_instance_name(text);
    if (const size_t slash = text.find('/'); !name && slash != std::string_view::npos)
        name = ftcl_eco_find_instance_name(text.substr(0, slash));
    return name ? ftcl_eco_lookup_oterm(name) : nullptr;
}

CDB_ATOM_ITERM* get_iterm_by_name(std::string_view text)
{
    const size_t separator = text.find_last_of(":/");
    const bool has_port =
        separator != std::string_view::npos && separator > 0 && is_port_text(text.substr(separator + 1));
    const std::string_view node_text = has_port ? text.substr(0, separator) : text;
    const std::string_view port_text = has_port ? text.substr(separator + 1) : "";
    ftcl_debug_print("get_iterm_by_name( %s, %s )", node_text, port_text);
    return ftcl_eco_get_iterm_of_node(node_text, port_text);
}

CDB_ATOM_ITERM* ftcl_eco_get_iterm_of_node(std::string_view node_text, std::string_view port_text)
{
    const CDB_ATOM_NODE* node = ftcl_eco_get_node_by_name(node_text);
    if (!node) {
        ftcl_eco_note_refusal(stl_sprintf("Failed to find node: %s", node_text));
        return nullptr;
    }
    CDB_ATOM_ITERM* iterm = find_iterm(node, port_text);
    if (!iterm)
        iterm = find_iterm(ftcl_eco_get_pin_or_node_by_name(node_text), port_text);
    if (!iterm)
        ftcl_eco_note_refusal(stl_sprintf("Cannot find port \"%s\" in node %s", port_text, node_text));
    return iterm;
}

CDB_ATOM_ITERM* ftcl_eco_find_iterm(std::string_view text, bool quiet)
{
    CDB_ATOM_ITERM* iterm =
        text.empty() || text == "-" ? top_netlist().find_iterm(l_eco_state.last_iterm) : get_iterm_by_name(text);
    if (!iterm && !quiet) {
        ftcl_eco_post_error("Failed to find iterm: \"%s\"", text);
        ftcl_debug_print("Failed to find iterm! %s", text);
    }
    return iterm;
}

std::string ftcl_eco_closest_node_phrase(std::string_view text)
{
    std::vector<std::string> names;
    for (const CDB_ATOM_NODE* node : top_netlist().nodes(CDB_TRAVERSE::HIERARCHICAL))
        names.push_back(node->get_string_hpath());
    const std::vector<std::string> closest = gen_closest_words(text, names, 1);
    return closest.empty() ? std::string() : gen_closest_phrase(closest, "The closest", "node");
}

std::string ftcl_eco_inputs_phrase(const CDB_ATOM_NODE& node)
{
    std::vector<std::string> inputs;
    for (const CDB_ATOM_ITERM* iterm : node.iterms()) {
        std::string name(iterm->get_wysiwyg_port_name());
        if (iterm->get_literal_index() != 0)
            name += fmt::format("[{}]", iterm->get_literal_index());
        inputs.push_back(std::move(name));
    }
    return inputs.empty() ? std::string("It has no inputs") : fmt::format("Its inputs are {}", fmt::join(inputs, ", "));
}

FTCL_ECO_PORT_TEXT ftcl_eco_split_port_text(std::string_view text)
{
    const size_t open = text.find('[');
    const size_t close = text.find(']', open);
    if (close == std::string_view::npos)
        return {text};
    const std::optional<uint16_t> index = gen_parse_number<uint16_t>(text.substr(open + 1, close - open - 1));
    return {text.substr(0, open), index ? *index : -1};
}

std::string ftcl_eco_iterm_name(const CDB_ATOM_ITERM* iterm)
{
    return iterm ? stl_sprintf("%s/%s[%d]", iterm->get_my_node()->get_string_hpath(), iterm->get_wysiwyg_port_name(),
                               iterm->get_literal_index())
                 : "nullptr";
}

std::string ftcl_eco_oterm_name(const CDB_ATOM_OTERM* oterm)
{
    return oterm ? stl_sprintf("%s/%s[%d]", oterm->get_string_hpath(), oterm->get_wysiwyg_port_name(),
                               oterm->get_literal_index())
                 : "nullptr";
}
