#pragma once

#include <map>
#include <string>
#include <vector>

class FITCC_ENV;

/// The model of one delay chain of a PLL.
struct FITCC_DELAY_CHAIN_INFO {
    /// A delay in the reference path makes the output later; one in the feedback path makes it earlier.
    enum class PATH { REFERENCE, FEEDBACK };

    PATH path;
    int default_setting;
    /// Of one step, in picoseconds, by the name of the corner.
    std::map<std::string, int> step_delays;
};

/// Sets the delay chains of every PLL, and tells the timer what they add up to in each corner.
class FITCC_PLL_DELAY_CHAINS_OP {
public:
    explicit FITCC_PLL_DELAY_CHAINS_OP(FITCC_ENV* env) : m_env(env) {}
    virtual ~FITCC_PLL_DELAY_CHAINS_OP() = default;

    bool work();

protected:
    virtual std::vector<FITCC_DELAY_CHAIN_INFO> build_iopll_models() const = 0;

    FITCC_ENV* m_env;
};
