#pragma once

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class CDB_ATOM_NODE;

/// A port that is to show a signal of the design.
struct SPAM_TAP {
    CDB_ATOM_NODE* port;
    std::string source;
};

/// The tap manager: it knows which signals the logic analyzer wants to see, and is told which of them it got.
class SPAM_FACADE_IF {
public:
    using OUTCOMES = std::vector<std::pair<const CDB_ATOM_NODE*, bool>>;

    virtual ~SPAM_FACADE_IF() = default;

    /// None unless `enabled`. A request that cannot be understood posts an error and clears `success`.
    virtual std::vector<SPAM_TAP> get_connections(const std::vector<CDB_ATOM_NODE*>& ports, bool enabled,
                                                  bool* success) = 0;
    /// Whether each port is connected to its source.
    virtual void report(const OUTCOMES& outcomes) = 0;
};

/// The taps of a project are listed in the file that SLK_FILE names: a port and its source on each line.
class SPAM_FACTORY {
public:
    /// The table of the fit report that lists the outcomes.
    static constexpr const char* REPORT_TITLE = "Post-Fit Taps";

    static bool is_spam_needed();
    static bool scopelink_or_multitap_enabled() { return is_spam_needed(); }
    /// The signals that the file names, for a fit to keep as they are. Its faults are left for the tap flow to report.
    static std::set<std::string> get_requested_sources();
    static std::unique_ptr<SPAM_FACADE_IF> create_facade();
};
