#pragma once

#include "platform/netlist/cdb_observer.h"
#include "platform/placement/block_legality.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <unordered_map>

class CDB_ATOM_NETLIST;
class CDB_CHIP_DB_ENTRY;

/// The atom-to-cell mapping: groups of atoms that belong into one LAB, each on a given place. An atom is in one
/// cluster at most. The mapping starts empty, and is emptied when an atom of it goes or the design does.
class A2C_INTERFACE : private CDB_OBSERVER {
public:
    struct ENTRY {
        size_t cluster;
        int z;
    };

    /// Null while no design is loaded.
    static A2C_INTERFACE* get_or_create_instance();

    /// Maps the carry and share chains anew. A chain is cut wherever a LAB is full; general routing joins the pieces.
    void process_carry_chains(const CDB_CHIP_DB_ENTRY& chip);

    /// By z.
    const std::vector<PLACED_ATOM>& get_cluster_of_atoms(size_t cluster) const { return m_clusters[cluster]; }
    std::optional<ENTRY> find(const CDB_ATOM_NODE* atom) const;

    /// The ports of the cell that serve a terminal: the block port of the pin that the port map gives it. Empty
    /// for a terminal without a pin, such as one fed inside its block.
    static std::vector<std::string> get_atom_mapping(const CDB_ATOM_ITERM* iterm);
    static std::vector<std::string> get_atom_mapping(const CDB_ATOM_OTERM* oterm);

    /// A line for each atom that has a cluster, and for each of its marks.
    void debug_dump(const CDB_ATOM_NETLIST& netlist, std::ostream& out) const;

private:
    void add_chain(const std::vector<CDB_ATOM_NODE*>& chain);
    void add_cluster(const std::vector<PLACED_ATOM>& atoms);
    void clear();
    void on_atom_removed(CDB_ATOM_NODE& atom) override;
    void on_design_replaced() override { clear(); }

    std::vector<std::vector<PLACED_ATOM>> m_clusters;
    std::unordered_map<ATOM_ID, ENTRY> m_entries;
};
