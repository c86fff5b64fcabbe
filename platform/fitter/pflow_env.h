#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CDB_ATOM_NODE;
class RCF_INTERFACE_WRAPPER;

/// Keeps the routing constraints that the engine's runs read while a fit lasts.
class FMAIN_VPR_DYNAMIC_RCF_UTILITY {
public:
    virtual ~FMAIN_VPR_DYNAMIC_RCF_UTILITY() = default;
    /// Null while none was made.
    virtual RCF_INTERFACE_WRAPPER* get_rcf_wrapper() const = 0;
};

class PFLOW_MAC_MERGE_ESTIMATOR {
public:
    virtual ~PFLOW_MAC_MERGE_ESTIMATOR() = default;
    /// How many DSP blocks these MACs need once they are merged.
    virtual uint64_t estimate(const std::vector<CDB_ATOM_NODE*>& macs) = 0;
};

class PFLOW_RAM_ESTIMATOR {
public:
    virtual ~PFLOW_RAM_ESTIMATOR() = default;
    /// How many memory blocks these slices need.
    virtual int estimate(const std::vector<CDB_ATOM_NODE*>& slices) = 0;
};

/// What the fitter lends to periphery planning. It owns none of it; each is null outside a fit.
class PFLOW_ENV {
public:
    static PFLOW_ENV* get();

    void set_dynamic_router_constraints(RCF_INTERFACE_WRAPPER* constraints) { m_router_constraints = constraints; }
    void set_mac_merge_estimator(PFLOW_MAC_MERGE_ESTIMATOR* estimator) { m_mac_merge_estimator = estimator; }
    void set_ram_estimator(PFLOW_RAM_ESTIMATOR* estimator) { m_ram_estimator = estimator; }

    RCF_INTERFACE_WRAPPER* get_dynamic_router_constraints() const { return m_router_constraints; }
    PFLOW_MAC_MERGE_ESTIMATOR* get_mac_merge_estimator() const { return m_mac_merge_estimator; }
    PFLOW_RAM_ESTIMATOR* get_ram_estimator() const { return m_ram_estimator; }

private:
    RCF_INTERFACE_WRAPPER* m_router_constraints = nullptr;
    PFLOW_MAC_MERGE_ESTIMATOR* m_mac_merge_estimator = nullptr;
    PFLOW_RAM_ESTIMATOR* m_ram_estimator = nullptr;
};

/// The estimate counts by the slices that one memory block of the current device holds, which the first of these reads.
/// Only between them may it be asked; each user calls both.
void fsac_init_ram_estimator();
void fsac_uninit_ram_estimator();
/// Slices share a block when they agree on every input but their data.
int fsac_estimate_num_rams_required(const std::vector<CDB_ATOM_NODE*>& slices);

/// Periphery planning, before anything is placed: whether the MACs and memory slices of each region, of each partition
/// that this fit places and of the whole design fit in the DSP and RAM blocks open to them, as the estimators that the
/// fitter lends count them. Names the first shortage; none when everything fits or no estimator was lent.
std::optional<std::string> pflow_find_block_shortage();
