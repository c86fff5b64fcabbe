#pragma once

#include <cstdint>
#include <vector>

class CDB_ATOM_NODE;
class RCF_INTERFACE_WRAPPER;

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

/// Slices share a block when they agree on every input but their data.
int fsac_estimate_num_rams_required(const std::vector<CDB_ATOM_NODE*>& slices);
