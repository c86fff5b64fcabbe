#include "platform/project/source_digest.h"

#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/project/design_checksum.h"

#include <algorithm>
#include <unordered_set>

namespace {

constexpr size_t DIGITS = 16;

} // namespace

QHD_SOURCE_DIGEST::QHD_SOURCE_DIGEST(const CDB_ATOM_NETLIST& netlist) : QHD_SOURCE_DIGEST(netlist, qhd_atom_checksum) {}

QHD_SOURCE_DIGEST::QHD_SOURCE_DIGEST(const CDB_ATOM_NETLIST& netlist, const CHECKSUM& checksum)
{
    for (const CDB_ATOM_NODE* atom : netlist.nodes(CDB_TRAVERSE::LOCAL))
        m_atoms.emplace_back(checksum(atom).substr(0, DIGITS), atom);
    std::sort(m_atoms.begin(), m_atoms.end());
}

std::string QHD_SOURCE_DIGEST::get_text() const
{
    std::string text;
    for (const auto& [digest, atom] : m_atoms)
        text += digest;
    return text;
}

std::vector<const CDB_ATOM_NODE*> QHD_SOURCE_DIGEST::find_changes_since(std::string_view earlier_text) const
{
    std::unordered_set<std::string_view> earlier;
    for (size_t start = 0; start < earlier_text.size(); start += DIGITS)
        earlier.insert(earlier_text.substr(start, DIGITS));
    std::vector<const CDB_ATOM_NODE*> changed;
    for (const auto& [digest, atom] : m_atoms) {
        if (!earlier.contains(digest))
            changed.push_back(atom);
    }
    return changed;
}
