#pragma once

#include "fitter/ftcl/debug/command_frame.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_observer.h"

#include <optional>

/// A view of the loaded design that is kept from one command to the next, and made anew once the design was replaced.
class FTCL_DESIGN_WRAPPER : private CDB_OBSERVER {
public:
    /// The first terminal of that port, and of that index if one is given, on an atom with exactly that path.
    const CDB_ATOM_ITERM* find_iterm(std::string_view path, std::string_view port, std::optional<int> index = {}) const;
    const CDB_ATOM_OTERM* find_oterm(std::string_view path, std::string_view port, std::optional<int> index = {}) const;

protected:
    explicit FTCL_DESIGN_WRAPPER(const CDB_CHIP_DB_ENTRY& chip) : m_chip(chip) {}

    template <typename WRAPPER>
    static WRAPPER& instance()
    {
        static std::optional<WRAPPER> wrapper;
        const CDB_CHIP_DB_ENTRY& chip = ftcl_project_chip();
        if (!wrapper || wrapper->m_is_stale)
            wrapper.emplace(chip);
        return *wrapper;
    }

    const CDB_CHIP_DB_ENTRY& get_chip() const { return m_chip; }
    /// Boxes and the atoms behind them too.
    std::vector<CDB_ATOM_NODE*> get_atoms() const;

private:
    void on_design_replaced() override { m_is_stale = true; }
    std::vector<CDB_ATOM_NODE*> find_atoms(std::string_view path) const;

    const CDB_CHIP_DB_ENTRY& m_chip;
    bool m_is_stale = false;
};
