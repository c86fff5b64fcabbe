#pragma once

#include "platform/core/picoseconds.h"

#include <cstdint>
#include <memory>
#include <span>

class CDB_ATOM_ITERM;
enum class TDB_CORNER : uint8_t;

/// The timer of the placer and the router: setup only, at one corner, the slow hot one unless asked, over flat arrays,
/// with wire delays that the caller supplies. It is a picture of the current design and its constraints as they were
/// when it was made.
///
/// Making one costs as much as a full timing analysis, so an edit of a few cells asks TDB_NETLIST instead.
class STA_QUICK_TIMER {
public:
    static constexpr int NO_INDEX = -1;

    STA_QUICK_TIMER();
    explicit STA_QUICK_TIMER(TDB_CORNER corner);
    ~STA_QUICK_TIMER();

    /// Every driven input of the flattened design, those of fabric registers and ports too. Its position here is its
    /// index.
    std::span<CDB_ATOM_ITERM* const> iterms() const;
    /// NO_INDEX for an input that is not driven.
    int get_index(const CDB_ATOM_ITERM* iterm) const;

    /// The wire delay into an input. It starts as the design has it: routed, estimated or from the table. Clocks keep
    /// the arrival that they had at the start.
    PICOSECONDS get_delay(int index) const;
    void set_delay(int index, PICOSECONDS delay);

    /// Computes all that follows from the delays as they now are.
    void analyze();

    /// TIME_UNSET off every timed path. In a design with nothing constrained, the longest path has slack 0.
    PICOSECONDS get_slack(int index) const;
    /// 1 on the worst path, whether or not that fails, down to 0 with a whole such path's delay to spare.
    float get_criticality(int index) const;
    PICOSECONDS get_worst_slack() const;
    /// From clock edge to setup check along the worst path; 0 when there is no path.
    PICOSECONDS get_critical_path_delay() const;

private:
    struct MODEL;
    std::unique_ptr<MODEL> m_model;
};
