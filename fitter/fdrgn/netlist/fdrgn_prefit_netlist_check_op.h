#pragma once

class FITCC_ENV;

/// Checks that the netlist is consistent before placement. It changes nothing.
class FDRGN_PREFIT_NETLIST_CHECK_OP {
public:
    explicit FDRGN_PREFIT_NETLIST_CHECK_OP(const FITCC_ENV* env);
    bool work() const;

private:
    const FITCC_ENV* m_env;
};
