#include "platform/project/fit_constraints.h"

#include "platform/core/md5.h"
#include "platform/project/design_checksum.h"
#include "platform/project/storage/sealed_file.h"

#include <charconv>

#include <cereal/types/optional.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/vector.hpp>

namespace {

constexpr std::string_view MODEL_NAME = "fit_timing_constraints";
// The design's checksum, the digest of the constraints and the slack, one a line; the slack's line is empty where
// nothing is constrained.
constexpr std::string_view SLACK_MODEL = "worst_setup_slack";

std::string bytes_of(const SDC_CONSTRAINTS& constraints)
{
    QHD_OUTPUT_ARCHIVE archive;
    archive(constraints);
    return archive.bytes();
}

struct SLACK_RECORD {
    std::string checksum;
    std::string constraints;
    std::optional<PICOSECONDS> slack;
};

std::optional<SLACK_RECORD> slack_record_of(const QHD_DESIGN& design)
{
    const std::string* model = design.find_model(SLACK_MODEL);
    if (!model)
        return std::nullopt;
    const size_t first = model->find('\n');
    const size_t second = first == std::string::npos ? first : model->find('\n', first + 1);
    if (second == std::string::npos)
        return std::nullopt;
    SLACK_RECORD record{model->substr(0, first), model->substr(first + 1, second - first - 1), std::nullopt};
    const std::string_view slack = std::string_view(*model).substr(second + 1);
    if (slack.empty())
        return record;
    PICOSECONDS value = 0;
    const auto [end, error] = std::from_chars(slack.data(), slack.data() + slack.size(), value);
    if (error != std::errc() || end != slack.data() + slack.size())
        return std::nullopt;
    record.slack = value;
    return record;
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

void qhd_record_worst_setup_slack(QHD_DESIGN& design, const SDC_CONSTRAINTS& constraints,
                                  std::optional<PICOSECONDS> slack)
{
    design.set_model(SLACK_MODEL, qhd_design_checksum_as_journaled(design.get_chip()) + '\n' +
                                      QTL_MD5::of(bytes_of(constraints)) + '\n' +
                                      (slack ? std::to_string(*slack) : std::string()));
}

std::optional<std::optional<PICOSECONDS>> qhd_recorded_worst_setup_slack(const QHD_DESIGN& design,
                                                                         const SDC_CONSTRAINTS& constraints)
{
    const std::optional<SLACK_RECORD> record = slack_record_of(design);
    if (!record || record->constraints != QTL_MD5::of(bytes_of(constraints)))
        return std::nullopt;
    return record->slack;
}

void qhd_drop_stale_worst_setup_slack(QHD_DESIGN& design)
{
    const std::optional<SLACK_RECORD> record = slack_record_of(design);
    if (design.find_model(SLACK_MODEL) &&
        (!record || record->checksum != qhd_design_checksum_as_journaled(design.get_chip())))
        design.remove_model(SLACK_MODEL);
}
