#pragma once

#include "platform/project/qhd_database.h"
#include "platform/project/qhd_project.h"
#include "platform/routing/cdb_chip_db_entry.h"

/// The open project "p" in the working directory, for as long as it lives.
class TEST_PROJECT {
public:
    explicit TEST_PROJECT(std::string_view blif, const DEV_PARAMETERS& device = {});
    ~TEST_PROJECT() { QHD_PROJECT::close(); }
    TEST_PROJECT(const TEST_PROJECT&) = delete;
    TEST_PROJECT& operator=(const TEST_PROJECT&) = delete;

    QHD_PROJECT* operator->() const { return QHD_PROJECT::get(); }

    /// New logic for the next fit.
    static void update(std::string_view blif, const std::vector<std::string>& preserved = {});

    // These work on the loaded design.

    /// Places and routes what is modifiable with the bare engines. Throws when they fail.
    static void place_and_route();
    static void commit(SNAPSHOT snapshot);
    static std::string checksum();
    /// What the checker finds in it as a routed design.
    static std::vector<std::string> faults();
    /// The location of each atom of the top partition, and the wires of each connection inside it.
    static std::vector<GID> layout_of_top();

    /// Loads the synthesized design, places and routes it, and commits it as final. It stays loaded.
    static QHD_DESIGN& fit();
};

/// A top with pin `a`, register r0, a pipeline p1.., register rA, LUT `into`, the instance `c`, LUT `from`, register
/// rB, a pipeline q1.., register rZ and pin `z`, all on `clk`. `into` also feeds the register `side`. In `c`, one LUT
/// with the given cover of `x` and its own register `s` feeds that register.
std::string pipeline_around_child_blif(int stages, std::string_view child_cover);
