#include "fitter/fdrgn/hold/fdrgn_spar_graphml.h"

#include "fitter/fdrgn/hold/fdrgn_spar_arcs.h"
#include "fitter/fdrgn/hold/fdrgn_spar_component.h"
#include "platform/core/files.h"
#include "platform/timing/tdb_node.h"

#include <set>
#include <sstream>

namespace {

using ATTRIBUTES = std::vector<std::pair<std::string_view, std::string>>;

std::string escaped(std::string_view text)
{
    std::string result;
    for (const char character : text) {
        switch (character) {
        case '&': result += "&amp;"; break;
        case '<': result += "&lt;"; break;
        case '>': result += "&gt;"; break;
        case '"': result += "&quot;"; break;
        default: result += character;
        }
    }
    return result;
}

std::string truth(bool value)
{
    return value ? "true" : "false";
}

ATTRIBUTES node_graphml_attributes(const SLACK_ALLOC_COMPONENT& component, int id)
{
    const TDB_NODE& node = *component.node(id).timing_node;
    const char* type = node.is_keeper()   ? "keeper"
                       : node.get_iterm() ? "iterm"
                       : node.get_oterm() ? "oterm"
                                          : "internal";
    return {{"id", std::to_string(id)}, {"node", node.get_string_name()}, {"type", type}};
}

ATTRIBUTES edge_graphml_attributes(const SLACK_ALLOC_COMPONENT& component, int id)
{
    const SLACK_ALLOC_EDGE& edge = component.edge(id);
    const PICOSECONDS hold = edge.initial[HOLD_SIDE];
    const PICOSECONDS setup = edge.initial[SETUP_SIDE];
    ATTRIBUTES attributes{
        {"id", std::to_string(id)},
        {"internal", truth(!edge.iterm)},
        {"filtered", truth(edge.is_filtered)},
        {"hold", std::to_string(hold)},
        {"setup", std::to_string(setup)},
        {"delta_hold", std::to_string(edge.delta[HOLD_SIDE])},
        {"delta_setup", std::to_string(edge.delta[SETUP_SIDE])},
        {"hold_locked", truth(edge.is_locked[HOLD_SIDE])},
        {"setup_locked", truth(edge.is_locked[SETUP_SIDE])},
        {"fail", setup < 0 ? (hold < 0 ? "both" : "setup") : (hold < 0 ? "hold" : "none")},
        {"label", stl_sprintf(" H: %d S: %d", hold, setup)},
    };
    if (edge.iterm)
        attributes.emplace(attributes.begin(), "iterm", iterm_debug_name(edge.iterm));
    return attributes;
}

/// The attributes of all nodes, or of all edges.
class KEY_SET {
public:
    KEY_SET(std::string_view element, std::string_view prefix) : m_element(element), m_prefix(prefix) {}

    void write_data(std::ostream& out, const ATTRIBUTES& attributes)
    {
        for (const auto& [name, value] : attributes) {
            out << "<data key=\"" << m_prefix << name << "\">" << escaped(value) << "</data>\n";
            m_names.insert(name);
        }
    }

    void write_declarations(std::ostream& out) const
    {
        for (const std::string_view name : m_names)
            out << "<key id=\"" << m_prefix << name << "\" for=\"" << m_element << "\" attr.name=\"" << name
                << "\" attr.type=\"string\"/>\n";
    }

private:
    std::string_view m_element;
    std::string_view m_prefix;
    std::set<std::string_view> m_names;
};

void write_graphml(std::ostream& out, const SLACK_ALLOC_COMPONENT& component)
{
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<graphml xmlns=\"http://graphml.graphdrawing.org/xmlns\">\n"
           "<graph edgedefault=\"directed\" parse.nodeids=\"canonical\" parse.edgeids=\"canonical\" "
           "parse.order=\"nodesfirst\">\n";
    KEY_SET node_keys("node", "n.");
    for (int id = 0; id < component.node_count(); ++id) {
        out << "<node id=\"" << id << "\">\n";
        node_keys.write_data(out, node_graphml_attributes(component, id));
        out << "</node>\n";
    }
    KEY_SET edge_keys("edge", "e.");
    for (int id = 0; id < component.edge_count(); ++id) {
        out << "<edge id=\"" << id << "\" source=\"" << component.edge(id).source << "\" target=\""
            << component.edge(id).destination << "\">\n";
        edge_keys.write_data(out, edge_graphml_attributes(component, id));
        out << "</edge>\n";
    }
    out << "</graph>\n";
    node_keys.write_declarations(out);
    edge_keys.write_declarations(out);
    out << "</graphml>\n";
}

} // namespace

void write_component_graphml(const SLACK_ALLOC_COMPONENT& component, const FIO_PATH& path)
{
    std::ostringstream out;
    write_graphml(out, component);
    fio_write_file(path, out.view());
}
