#include "platform/project/storage/project_file.h"

#include "platform/project/storage/sealed_file.h"

#include <cereal/types/map.hpp>
#include <cereal/types/optional.hpp>
#include <cereal/types/set.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/tuple.hpp>
#include <cereal/types/utility.hpp>
#include <cereal/types/vector.hpp>

namespace {

constexpr std::string_view FILE_KIND = "project";

/// Option, instance and value.
using ASSIGNMENTS = std::vector<std::tuple<PROJECT_OPTION, std::string, std::string>>;

void serialize_plain_fields(auto& archive, auto& file)
{
    archive(file.device.family, file.device.width, file.device.height, file.device.tracks, file.device.traits,
            file.seed, file.constraints, file.preserved_partitions, file.current_snapshots);
}

} // namespace

static void save(QHD_OUTPUT_ARCHIVE& archive, const QHD_PROJECT_FILE& file)
{
    ASSIGNMENTS assignments;
    for (PROJECT_OPTION option : enum_values<PROJECT_OPTION>())
        for (const auto& [instance, value] : file.assignments.get_all(option))
            assignments.emplace_back(option, instance, value.get_string_value());
    serialize_plain_fields(archive, file);
    archive(assignments);
}

static void load(QHD_INPUT_ARCHIVE& archive, QHD_PROJECT_FILE& file)
{
    ASSIGNMENTS assignments;
    serialize_plain_fields(archive, file);
    archive(assignments);
    try {
        for (const auto& [option, instance, value] : assignments)
            file.assignments.set(option, value, instance);
    } catch (const USER_ERROR& error) {
        throw QHD_DAMAGE(error.what());
    }
    for (const SDC_CLOCK& clock : file.constraints.clocks)
        qhd_expect(clock.period > 0, "a clock has no period");
}

QHD_PROJECT_FILE QHD_PROJECT_FILE::read(const FIO_PATH& path)
{
    QHD_SEALED_FILE<QHD_PROJECT_FILE> sealed = qhd_read_sealed_file<QHD_PROJECT_FILE>(path, FILE_KIND);
    sealed.content.identity = sealed.owner.value_or(QHD_PROJECT_IDENTITY{});
    return std::move(sealed.content);
}

void QHD_PROJECT_FILE::write(const FIO_PATH& path) const
{
    qhd_write_sealed_file(path, FILE_KIND, identity, *this);
}
