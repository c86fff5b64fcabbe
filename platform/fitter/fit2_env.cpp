#include "platform/fitter/fit2_env.h"

#include <utility>

namespace {

constexpr std::pair<FIT2_ENV::STAGE, std::string_view> STAGE_NAMES[] = {
    {FIT2_ENV::STAGE::PLAN, "plan"},     {FIT2_ENV::STAGE::PLACE, "place"},       {FIT2_ENV::STAGE::ROUTE, "route"},
    {FIT2_ENV::STAGE::RETIME, "retime"}, {FIT2_ENV::STAGE::FINALIZE, "finalize"},
};

} // namespace

FIT2_ENV* FIT2_ENV::get()
{
    static FIT2_ENV env;
    return &env;
}

std::string_view FIT2_ENV::stage_name(STAGE stage)
{
    for (const auto& [value, name] : STAGE_NAMES)
        if (value == stage)
            return name;
    return {};
}

std::optional<FIT2_ENV::STAGE> FIT2_ENV::parse_stage_name(std::string_view name)
{
    for (const auto& [value, text] : STAGE_NAMES)
        if (text == name)
            return value;
    return std::nullopt;
}
