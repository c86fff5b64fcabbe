#pragma once

#include "fitter/fdrgn/export.h"
#include "platform/core/enums/input_port.h"
#include "platform/core/enums/mac_mode.h"
#include "platform/fitter/fitcc_msgr.h"

#include <map>
#include <memory>

class AMM_ATOM_MOD_UTILITY;
class CDB_ATOM_ITERM;
class CDB_ATOM_NODE;
class FITCC_ENV;

/// Copies the sign of each narrow signed MAC operand onto the upper bits that the multiplier reads, and gives a wide
/// multiplier its coefficient select on both ports. A second run changes nothing.
class FDRGN_EXPORT FDRGN_MAC_SIGN_EXTENSION {
public:
    explicit FDRGN_MAC_SIGN_EXTENSION(FITCC_ENV* env);
    ~FDRGN_MAC_SIGN_EXTENSION();

    /// Stops, with an error, at the first MAC whose connections forbid it.
    bool work();

private:
    struct COUNTS {
        int macs = 0;
        int extended_ports = 0;
    };

    bool perform_sign_extension(CDB_ATOM_NODE* mac);
    bool sign_extend_port(CDB_ATOM_NODE* mac, INPUT_PORT port, int natural_width);
    bool feeds_scan_output(const CDB_ATOM_NODE* mac, INPUT_PORT port) const;
    void widen_scan_chain(CDB_ATOM_NODE* mac, int first_bit, int width);
    bool perform_duplication_coeff_select(CDB_ATOM_NODE* mac);
    bool match_coeff_select_clocks(CDB_ATOM_NODE* mac);
    void copy_bit(const CDB_ATOM_ITERM* from, CDB_ATOM_NODE* mac, INPUT_PORT port, int bit, const char* tag);
    void trace_width(const char* what, int width, const CDB_ATOM_NODE* mac, int port) const;
    void print_summary() const;

    FITCC_ENV* m_env;
    std::unique_ptr<AMM_ATOM_MOD_UTILITY> m_atom_mod_utility;
    FITCC_MSGR m_messenger;
    std::map<MAC_MODE, COUNTS> m_counts;
    bool m_debug;
};
