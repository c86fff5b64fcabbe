#pragma once

#include "fitter/fdrgn/export.h"

#include <memory>

class QHD_DESIGN;

/// While it lives, the design shows the full netlist of every partition, read-only, so that reports describe all of it.
/// Scopes may nest. The setting fdrgn_bbic_reporting, off, makes it do nothing.
class FDRGN_EXPORT FDRGN_BBIC_REPORT {
public:
    explicit FDRGN_BBIC_REPORT(QHD_DESIGN& design);
    ~FDRGN_BBIC_REPORT();
    FDRGN_BBIC_REPORT(const FDRGN_BBIC_REPORT&) = delete;
    FDRGN_BBIC_REPORT& operator=(const FDRGN_BBIC_REPORT&) = delete;

private:
    class FDRGN_BBIC_REPORT_DETAILS;
    std::unique_ptr<FDRGN_BBIC_REPORT_DETAILS> m_details;
};
