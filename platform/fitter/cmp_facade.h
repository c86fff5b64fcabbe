#pragma once

#include "platform/core/enums/family.h"
#include "platform/core/files.h"

class DEV_DEVICE;

/// The fit's modules, as the compilation report's flow status names them.
inline constexpr char FSTR_FLOW_APP_NAME_FIT_PLAN[] = "Fitter (Plan)";
inline constexpr char FSTR_FLOW_APP_NAME_FIT_PLACE[] = "Fitter (Place)";
inline constexpr char FSTR_FLOW_APP_NAME_FIT_ROUTE[] = "Fitter (Route)";
inline constexpr char FSTR_FLOW_APP_NAME_FIT_RETIME[] = "Fitter (Retime)";
inline constexpr char FSTR_FLOW_APP_NAME_FIT_FINALIZE[] = "Fitter (Finalize)";
/// The table of the compilation report that lists each module that ran, with how it ended.
inline constexpr char RDB_FLOW_STATUS_TABLE[] = "Flow Status";

/// What the compiler tells the fitter about the compilation: the open project and the device of its loaded design.
/// Project options are read with HDB_OPTION.
class CMP_FACADE {
public:
    /// Null while no design is loaded.
    static CMP_FACADE* get();

    const DEV_DEVICE& get_device() const;
    FAMILY get_family() const;
    /// The family as users know it.
    std::string get_family_name() const;
    /// Reports and dump files are named after it.
    std::string get_revision_name() const;
    FIO_PATH get_project_directory() const;
    uint64_t get_seed() const;

    /// A module has begun: its row in the flow status reads "In progress" until it ends.
    void start_module(std::string_view module) const;
    void end_module(std::string_view module, bool succeeded) const;

private:
    CMP_FACADE() = default;
};
