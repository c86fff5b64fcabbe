#pragma once

class FITCC_ENV;

/// Converts small memories into LUTRAMs at the plan stage, unless that is left to the place stage.
class FDRGN_LUTRAM_CONVERSION_OP {
public:
    explicit FDRGN_LUTRAM_CONVERSION_OP(FITCC_ENV* env);
    bool work() const;

private:
    template <class FLOW>
    bool run_flow() const;

    FITCC_ENV* m_env;
    bool m_convert_at_plan;
};
