#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;

/// The logic of one partition's source, as a short digest for each atom with its inputs. Given the checksum of each
/// atom, it digests a fitted netlist too, such as with the routes that leave each atom.
class QHD_SOURCE_DIGEST {
public:
    using CHECKSUM = std::function<std::string(const CDB_ATOM_NODE*)>;

    explicit QHD_SOURCE_DIGEST(const CDB_ATOM_NETLIST& netlist);
    QHD_SOURCE_DIGEST(const CDB_ATOM_NETLIST& netlist, const CHECKSUM& checksum);

    /// Equal for equal logic, in whatever order it was written.
    std::string get_text() const;
    /// The atoms that the source with that text did not have as they are now.
    std::vector<const CDB_ATOM_NODE*> find_changes_since(std::string_view earlier_text) const;

private:
    /// In order of digest.
    std::vector<std::pair<std::string, const CDB_ATOM_NODE*>> m_atoms;
};
