#pragma once

#include "fitter/ftcl/reports/change_tables.h"

#include <string>

class CDB_ATOM_ITERM;
class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;
struct CDB_LUTMASK;

enum class FTCL_ECO_DELAY_CHAIN { INPUT, OUTPUT, OE, IO_12_LANE_INPUT_DATA, IO_12_LANE_INPUT_STROBE };

/// The primitives behind the `__legacy_` subcommands. Unlike other edits, each legalizes by itself and records its
/// change rows. One that answers false may have done half its work: the dispatcher takes that back, rows and all.
class FTCL_ECO_BASIC {
public:
    static bool connect(const std::string& source, const std::string& node, const std::string& port);
    static bool tie_off(bool vcc, const std::string& node, const std::string& port);
    static bool disconnect(const std::string& source, const std::string& node, const std::string& port);

    static bool modify_current_strength(const std::string& pin, const std::string& value);
    static bool modify_delay_chain(const std::string& pin, int value, FTCL_ECO_DELAY_CHAIN kind);
    static bool modify_slew_rate(const std::string& pin, int value);
    /// The equation, if the mask came from one, is for the change report.
    static bool modify_lutmask(const std::string& node, const CDB_LUTMASK& mask, const std::string& equation);
    /// Reloads the memories from their initialization files.
    static void update_mif_files();

    /// True also when legalization waits for nodes to be placed.
    static bool legalize();

    // These tell the user of a name that they cannot find.

    static CDB_ATOM_NODE* find_atom(const std::string& name);
    /// An output pin comes before the cell that it shares its name with.
    static CDB_ATOM_NODE* find_pin_or_atom(const std::string& name);
    /// A logic cell or logic module.
    static CDB_ATOM_NODE* find_lut(const std::string& name);
    /// An input pin stands for its buffer.
    static CDB_ATOM_OTERM* find_oterm(const std::string& name);
    /// An output pin stands for its buffer. An unplaced LUT or register gets the input if it lacks it.
    static CDB_ATOM_ITERM* find_iterm(const std::string& node, const std::string& port);

    /// Tells the user when the node is read-only.
    static bool check_modifiable(const CDB_ATOM_NODE* node);
    /// A LUT or register without a location.
    static bool is_unplaced_cell(const CDB_ATOM_NODE* node);
    /// Whether general routing serves the terminal, and not a fixed link.
    static bool iterm_connection_modifiable(const CDB_ATOM_ITERM* iterm);
    static bool oterm_connection_modifiable(const CDB_ATOM_OTERM* oterm);
};

/// The signal of that name where logic can take it: behind the buffer of an input pin, outside the partition of a
/// boundary port. Null when there is none.
CDB_ATOM_OTERM* ftcl_eco_get_signal_by_name(std::string_view name);

/// Takes a pin or the pad itself. Null for anything else, and for a pin without a pad.
CDB_ATOM_NODE* ftcl_eco_get_pad(CDB_ATOM_NODE* node);

/// Registers a change row, and shows it at once to a graphical front end.
void ftcl_eco_record(FTCL_ECO_REPORT_ROW change);
/// The checkpoint number for a change row.
int ftcl_eco_depth();
