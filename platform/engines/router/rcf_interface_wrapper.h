#pragma once

#include "platform/core/ids.h"
#include "platform/engines/router/delay_budget.h"

class CDB_CHIP_DB_ENTRY;

/// The routing constraints that change while a fit runs, as the router reads them: the elements that no route may take
/// and the order in which connections are served. It is a view of the databases and of the request that hold them,
/// never a copy, so that what the router obeys cannot fall behind them.
class RCF_INTERFACE_WRAPPER {
public:
    /// Those of the hidden part of a black-boxed partition.
    bool is_excluded(const CDB_CHIP_DB_ENTRY& chip, GID element) const;
    /// What the request gives the connection of this real sink; 0 when it gives nothing.
    int32_t get_priority(const VODAZ::ROUTER_PRIORITIES* given, const CDB_ATOM_ITERM* sink) const;
};

/// The wrapper that the router reads through. Until another is made current, one that lives for the process.
RCF_INTERFACE_WRAPPER* rcf_drl_get_rcf_wrapper_ptr();
/// Null makes the one of the process current again.
void rcf_drl_set_rcf_wrapper_ptr(RCF_INTERFACE_WRAPPER* wrapper);
/// A new wrapper, which becomes the current one. The caller owns it.
RCF_INTERFACE_WRAPPER* rcf_drl_rcf_wrapper_factory();
/// Deletes one that the factory made; if it is current, the one of the process takes its place.
void rcf_drl_rcf_wrapper_delete(RCF_INTERFACE_WRAPPER* wrapper);

/// Makes a wrapper current for the life of the scope, if there is one.
class RCF_CURRENT_WRAPPER_SCOPE {
public:
    explicit RCF_CURRENT_WRAPPER_SCOPE(RCF_INTERFACE_WRAPPER* wrapper);
    ~RCF_CURRENT_WRAPPER_SCOPE();
    RCF_CURRENT_WRAPPER_SCOPE(const RCF_CURRENT_WRAPPER_SCOPE&) = delete;
    RCF_CURRENT_WRAPPER_SCOPE& operator=(const RCF_CURRENT_WRAPPER_SCOPE&) = delete;

private:
    RCF_INTERFACE_WRAPPER* m_before;
};
