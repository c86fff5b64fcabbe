#pragma once

/// The assignments of the current fit that name no instance of the design.
class FITCC_IGNORED_ASSIGNMENTS_REPORT {
public:
    /// Warns of them, and lists them in the fit report's table "Ignored Assignments" if there are any.
    static void flush();
};
