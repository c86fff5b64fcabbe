#pragma once

#include "fitter/fdrgn/export.h"
#include "platform/fitter/fitcc_msgr.h"

class FITCC_ENV;

enum class DELAY_CHAIN_STEP {
    READ_USER_INFO = 0,
    READ_USER_INFO_POST_FPP = 1,
    VALIDATE_CHAIN_INFO = 2,
    VALIDATE_TO_OTHER_ASSIGNMENTS = 3,
    AUTO_DELAY_CHAINS = 7,
};

/// The delay chains of the I/O pins. Settings live on the pads, so each caller makes an operation of its own.
class FDRGN_EXPORT FDRGN_DELAY_CHAIN_OP {
public:
    explicit FDRGN_DELAY_CHAIN_OP(FITCC_ENV* env);

    /// False for a user setting that cannot be made, which has been reported.
    bool work(DELAY_CHAIN_STEP step);

private:
    bool run_step(DELAY_CHAIN_STEP step);
    void read_user_settings() const;
    bool validate_user_settings();

    FITCC_ENV* m_env;
    FITCC_MSGR m_messages;
    [[maybe_unused]] bool m_auto_pll_delay_chain;
    [[maybe_unused]] bool m_auto_pll_phase_shift;
    bool m_print_debug;
};

/// Gives each chain that the user has not set, on a pin that fails timing, the setting whose worse slack of setup and
/// hold is best over all corners.
class FDRGN_EXPORT FDRGN_AUTO_DELAY_CHAIN_OP {
public:
    explicit FDRGN_AUTO_DELAY_CHAIN_OP(FITCC_ENV* env) : m_env(env) {}
    bool work() const;

private:
    FITCC_ENV* m_env;
};

FDRGN_EXPORT bool fdrgn_auto_delay_chain_work(FITCC_ENV* env);
