#include "platform/placement/chains.h"

#include "platform/netlist/cdb_atom_node.h"
#include "platform/placement/logic_element.h"

#include <unordered_map>
#include <unordered_set>

namespace {

bool is_chain_link(const CDB_ATOM_ITERM* sink)
{
    const bool is_dsp_link = sink->is_used_as(INPUT_PORT::DSP_SCAN_IN) || sink->is_used_as(INPUT_PORT::DSP_CASCADE_IN);
    const CDB_ATOM_OTERM* source = is_dsp_link || lab_chain_of(sink) ? sink->get_source() : nullptr;
    return source && (is_dsp_link ? source->get_my_node()->is_mac() : lab_chain_of(source) == lab_chain_of(sink));
}

} // namespace

CDB_ATOM_NODE* place_chain_predecessor(const CDB_ATOM_NODE* atom)
{
    for (const CDB_ATOM_ITERM* iterm : atom->iterms())
        if (is_chain_link(iterm))
            return iterm->get_source()->get_my_node();
    return nullptr;
}

std::vector<std::vector<CDB_ATOM_NODE*>> place_find_chains(std::span<CDB_ATOM_NODE* const> atoms)
{
    std::unordered_map<const CDB_ATOM_NODE*, CDB_ATOM_NODE*> successor;
    for (CDB_ATOM_NODE* atom : atoms)
        if (const CDB_ATOM_NODE* before = place_chain_predecessor(atom))
            successor.emplace(before, atom);

    std::unordered_set<const CDB_ATOM_NODE*> followers;
    for (const CDB_ATOM_NODE* atom : atoms)
        if (const auto next = successor.find(atom); next != successor.end())
            followers.insert(next->second);

    std::vector<std::vector<CDB_ATOM_NODE*>> chains;
    const auto follow = [&](CDB_ATOM_NODE* start) {
        std::vector<CDB_ATOM_NODE*> chain{start};
        while (auto link = successor.extract(chain.back()))
            if (link.mapped() != start)
                chain.push_back(link.mapped());
        if (chain.size() > 1)
            chains.push_back(std::move(chain));
    };
    for (CDB_ATOM_NODE* atom : atoms)
        if (successor.contains(atom) && !followers.contains(atom))
            follow(atom);
    for (CDB_ATOM_NODE* atom : atoms)
        if (successor.contains(atom))
            follow(atom);
    return chains;
}
