#include "platform/project/fit_constraints.h"

#include "platform/project/storage/sealed_file.h"

#include <cereal/types/optional.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/vector.hpp>

namespace {

constexpr std::string_view MODEL_NAME = "fit_timing_constraints";

std::string bytes_of(const SDC_CONSTRAINTS& constraints)
{
    QHD_OUTPUT_ARCHIVE archive;
    archive(constraints);
    return archive.bytes();
}

} // namespace

void qhd_record_fit_constraints(QHD_DESIGN& design, const SDC_CONSTRAINTS& constraints)
{
    std::string bytes = bytes_of(constraints);
    if (const std::string* fitted = design.find_model(MODEL_NAME); !fitted || *fitted != bytes)
        design.edit_model(MODEL_NAME, std::move(bytes));
}

bool qhd_was_fitted_under_other_constraints(const QHD_DESIGN& design, const SDC_CONSTRAINTS& constraints)
{
    const std::string* fitted = design.find_model(MODEL_NAME);
    return fitted && *fitted != bytes_of(constraints);
}
