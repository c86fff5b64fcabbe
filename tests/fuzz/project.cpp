// Two checks of the project file, on each input.
//
// Read as a whole file, the input is either refused as damaged, or gives settings that are written and read back the
// same. Its digest is made right, or no change would get past it.
//
// Taken as the fields of a project, the input makes one, which must be written and read back field by field as it was
// made. A field that the writer or the reader loses the same way every time passes the first check: what was read
// without it is written and read again without it.
#include "platform/project/qhd_partition.h"
#include "platform/project/storage/project_file.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

constexpr int HEADER_LINES = 4;

std::string_view without_header(std::string_view file)
{
    for (int line = 0; line < HEADER_LINES; ++line)
        file.remove_prefix(file.find('\n') + 1);
    return file;
}

std::string bytes_of(const FIO_PATH& path)
{
    std::ifstream stream(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

FIO_PATH scratch(std::string_view name)
{
    return std::filesystem::temp_directory_path() / fmt::format("vormlin_fuzz_{}.{}", getpid(), name);
}

void expect_stable_rewrite(std::string_view input_bytes)
{
    const FIO_PATH input = scratch("project");
    const FIO_PATH first = scratch("first");
    const FIO_PATH second = scratch("second");
    qhd_write_sealed_bytes(input, "project", without_header(input_bytes));
    try {
        QHD_PROJECT_FILE::read(input).write(first);
        QHD_PROJECT_FILE::read(first).write(second);
        if (bytes_of(first) != bytes_of(second))
            __builtin_trap();
    } catch (const USER_ERROR&) {
    }
    for (const FIO_PATH& path : {input, first, second})
        std::filesystem::remove(path);
}

// Takes the values of fields from the bytes of the input, in turn. Past the end, every value is zero.
class FIELDS {
public:
    explicit FIELDS(std::string_view bytes) : m_rest(bytes) {}

    template <class NUMBER>
    NUMBER number()
    {
        NUMBER value{};
        const size_t size = std::min(sizeof value, m_rest.size());
        std::memcpy(&value, m_rest.data(), size);
        m_rest.remove_prefix(size);
        return value;
    }

    size_t below(size_t bound) { return number<uint8_t>() % bound; }
    bool flag() { return number<uint8_t>() % 2 == 1; }

    std::string text()
    {
        const std::string_view text = m_rest.substr(0, below(24));
        m_rest.remove_prefix(text.size());
        return std::string(text);
    }

    template <class E>
    E one_of()
    {
        const std::vector<E> values = enum_values<E>();
        return values[number<uint16_t>() % values.size()];
    }

    std::optional<PICOSECONDS> maybe_time() { return flag() ? std::optional(number<PICOSECONDS>()) : std::nullopt; }

    SDC_OBJECTS objects()
    {
        SDC_OBJECTS objects(below(3));
        for (SDC_OBJECT& object : objects)
            object = {.pattern = text(), .kind = static_cast<SDC_OBJECT::KIND>(below(4))};
        return objects;
    }

    // Most are refused by most options: those that are kept are what an option takes.
    std::string assignment_value()
    {
        switch (below(8)) {
        case 0: return std::string(enum_name(one_of<OPTION_VALUE>()));
        case 1: return std::string(enum_name(one_of<FAMILY>()));
        case 2: return std::string(enum_name(one_of<PARTITION_KIND>()));
        case 3: return std::to_string(number<int8_t>());
        case 4: return fmt::format("X{}_Y{}", below(30), below(30));
        case 5: return fmt::format("X{} Y{} X{} Y{}", below(8), below(8), 8 + below(8), 8 + below(8));
        default: return text();
        }
    }

private:
    std::string_view m_rest;
};

template <class VALUE>
std::vector<VALUE> some(FIELDS& fields, size_t limit, auto make)
{
    std::vector<VALUE> values;
    for (size_t count = fields.below(limit + 1); count > 0; --count)
        values.push_back(make());
    return values;
}

SDC_CONSTRAINTS constraints_from(FIELDS& in)
{
    const auto port_delay = [&in] {
        return SDC_PORT_DELAY{.ports = in.objects(),
                              .clock = in.text(),
                              .min = in.maybe_time(),
                              .max = in.maybe_time(),
                              .clock_fall = in.flag(),
                              .add_delay = in.flag()};
    };
    SDC_CONSTRAINTS constraints;
    // A clock without a period is refused as damage.
    constraints.clocks = some<SDC_CLOCK>(in, 3, [&in] {
        return SDC_CLOCK{.name = in.text(),
                         .period = PICOSECONDS{1} + in.number<uint16_t>(),
                         .sources = in.objects(),
                         .rise = in.number<PICOSECONDS>(),
                         .fall = in.maybe_time()};
    });
    constraints.latencies = some<SDC_LATENCY>(
        in, 2, [&in] { return SDC_LATENCY{.objects = in.objects(), .latency = in.number<PICOSECONDS>()}; });
    constraints.uncertainties = some<SDC_UNCERTAINTY>(in, 2, [&in] {
        return SDC_UNCERTAINTY{
            .from = in.objects(), .to = in.objects(), .setup = in.maybe_time(), .hold = in.maybe_time()};
    });
    constraints.input_delays = some<SDC_PORT_DELAY>(in, 2, port_delay);
    constraints.output_delays = some<SDC_PORT_DELAY>(in, 2, port_delay);
    constraints.exceptions = some<SDC_EXCEPTION>(in, 2, [&in] {
        return SDC_EXCEPTION{.from = in.objects(),
                             .to = in.objects(),
                             .through = in.objects(),
                             .min_delay = in.maybe_time(),
                             .cuts_setup = in.flag(),
                             .cuts_hold = in.flag()};
    });
    return constraints;
}

QHD_PROJECT_FILE project_from(FIELDS& in)
{
    QHD_PROJECT_FILE project;
    project.identity = {.name = in.text(), .key = in.text()};
    project.device.family = in.one_of<FAMILY>();
    project.device.width = in.number<int>();
    project.device.height = in.number<int>();
    project.device.tracks = in.number<int>();
    for (size_t count = in.below(4); count > 0; --count)
        project.device.traits[{static_cast<TRAIT_KIND>(in.below(3)), in.number<int>()}] = in.flag();
    project.seed = in.number<uint64_t>();
    for (size_t count = in.below(16); count > 0; --count) {
        const PROJECT_OPTION option = in.one_of<PROJECT_OPTION>();
        const std::string value = in.assignment_value();
        const std::string instance = in.flag() ? in.text() : "";
        try {
            project.assignments.set(option, value, instance);
        } catch (const USER_ERROR&) {
        }
    }
    project.constraints = constraints_from(in);
    project.preserved_partitions = some<std::string>(in, 3, [&in] { return in.text(); });
    for (size_t count = in.below(4); count > 0; --count)
        project.current_snapshots.insert(in.one_of<SNAPSHOT>());
    return project;
}

bool same_assignments(const ACF_MANAGER& left, const ACF_MANAGER& right)
{
    const auto value_of = [](const auto& assignment) {
        return std::pair(assignment.first, assignment.second.get_string_value());
    };
    return std::ranges::all_of(enum_values<PROJECT_OPTION>(), [&](PROJECT_OPTION option) {
        return std::ranges::equal(left.get_all(option), right.get_all(option), {}, value_of, value_of);
    });
}

void expect_kept(bool is_kept, const char* field)
{
    if (!is_kept) {
        std::fprintf(stderr, "The project file does not keep the %s that was written\n", field);
        __builtin_trap();
    }
}

void expect_made_project_read_back(std::string_view input_bytes)
{
    FIELDS fields(input_bytes);
    const QHD_PROJECT_FILE made = project_from(fields);
    const FIO_PATH path = scratch("made");
    made.write(path);
    QHD_PROJECT_FILE read;
    try {
        read = QHD_PROJECT_FILE::read(path);
    } catch (const USER_ERROR& error) {
        std::fprintf(stderr, "A project file as it was written is refused: %s\n", error.what());
        __builtin_trap();
    }
    std::filesystem::remove(path);
    expect_kept(read.identity == made.identity, "project's identity");
    expect_kept(read.device == made.device, "device");
    expect_kept(read.seed == made.seed, "seed");
    expect_kept(same_assignments(read.assignments, made.assignments), "assignments");
    expect_kept(read.constraints == made.constraints, "timing constraints");
    expect_kept(read.preserved_partitions == made.preserved_partitions, "preserved partitions");
    expect_kept(read.current_snapshots == made.current_snapshots, "current snapshots");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    expect_stable_rewrite(input);
    expect_made_project_read_back(input);
    return 0;
}
