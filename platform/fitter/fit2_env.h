#pragma once

#include <optional>
#include <string_view>

/// The host's state between `create_fitter_netlist` and `delete_fitter_netlist`.
class FIT2_ENV {
public:
    enum class STAGE { NONE = 0, PLAN = 1, PLACE = 4, ROUTE = 6, RETIME = 7, FINALIZE = 9 };

    /// Never null.
    static FIT2_ENV* get();

    /// "plan", "place", "route", "retime", "finalize"; empty for NONE.
    static std::string_view stage_name(STAGE stage);
    static std::optional<STAGE> parse_stage_name(std::string_view name);

    /// NONE while no stage is loaded.
    STAGE get_stage() const { return m_stage; }
    void set_stage(STAGE stage) { m_stage = stage; }

    /// Set by a caller that has done the stage's work itself.
    bool get_commit_flag() const { return m_commit_flag; }
    void set_commit_flag(bool flag) { m_commit_flag = flag; }

private:
    STAGE m_stage = STAGE::NONE;
    bool m_commit_flag = false;
};
