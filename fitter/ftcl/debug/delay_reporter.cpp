// fit_report_routing_delays: the files that characterize the wires and LUTs of the device.

#include "fitter/ftcl/debug/command_frame.h"
#include "fitter/ftcl/debug/delay_distribution.h"
#include "fitter/ftcl/debug/descriptions.h"
#include "fitter/ftcl/frame/commands.h"
#include "fitter/ftcl/frame/debug_print.h"
#include "platform/core/files.h"
#include "platform/core/profiler.h"
#include "platform/core/settings.h"
#include "platform/core/text.h"
#include "platform/core/user_error.h"
#include "platform/core/version.h"
#include "platform/device/dev_part.h"
#include "platform/device/pti_routing_annotator.h"
#include "platform/timing/tdb_cell_model.h"

#include <map>
#include <set>

namespace {

constexpr size_t HISTOGRAM_BINS = 8;

struct CELL_SECTION {
    std::string_view title;
    std::string_view label;
    int inputs;
};
constexpr CELL_SECTION CELL_SECTIONS[] = {{"6 LUT mode delays to combout", "6LUT", 6},
                                          {"Fractured LUT mode delays to combout", "5LUT", 5}};

/// Elements that are alike in all that their delay could depend on.
struct FTCL_DELAY_WIRECLASS {
    DEVICE_ELEMENT wire_type;
    size_t pti_wire_class;
    int length;
    size_t fanout;

    auto operator<=>(const FTCL_DELAY_WIRECLASS&) const = default;
};

struct WIRE_TYPE_DELAYS {
    FDI_DELAY sum;
    FTCL_DELAY_DISTRIBUTION distribution;
};

bool is_debug_on()
{
    static const bool is_on = cfg_is_on("process_routing_elements_debug");
    return is_on;
}

const DEV_DEVICE& load_device_data(const std::string& speed_grade)
{
    ftcl_debug_print("FTCL_DELAY_REPORTER::%s", "load_device_data");
    const DEV_DEVICE* device = ftcl_find_device();
    if (!device) {
        ftcl_debug_print("Need to load a device");
        throw USER_ERROR("Need to load a device");
    }
    if (speed_grade != DEV_SPEED_GRADE)
        throw USER_ERROR("There is no speed grade \"{}\"; the part comes in grade {}", speed_grade, DEV_SPEED_GRADE);
    ftcl_debug_print("Loading %s speedgrade as provided by user", speed_grade);
    return *device;
}

class FTCL_DELAY_REPORTER {
public:
    explicit FTCL_DELAY_REPORTER(const std::string& speed_grade) : m_device(load_device_data(speed_grade)) {}

    void process_routing_elements(const FIO_PATH& output_file)
    {
        GEN_STOPWATCH stopwatch;
        const size_t pti_classes = m_annotator.get_num_wire_classes();
        if (is_debug_on())
            ftcl_debug_print("[process_routing_elements] found %d pti wireclasses", pti_classes);
        classify_elements();
        ftcl_debug_print("Finished wire classification. Generated %d classes in %s. Encountered %d PTI classes",
                         m_class_counts.size(), gen_format_elapsed_time(stopwatch.seconds()), pti_classes);

        stopwatch.restart();
        std::string summary = summary_heading();
        for (const auto& [wire_type, delays] : sum_by_type())
            summary += report_wire_type(output_file, ftcl_element_name(wire_type), delays);
        if (is_debug_on())
            ftcl_debug_print("Class-level aggregate generation: %s", gen_format_elapsed_time(stopwatch.seconds()));
        ftcl_debug_print("[generate_vpr_wireclasses] Created %d wireclasses, encountered %d/%d PTI classes.\n"
                         "%d were missing a linear delay",
                         m_class_counts.size(), m_pti_classes_seen.size(), pti_classes, m_missing_linear_delay);
        write_file(output_file, summary);
    }

    // A LUT is as fast in a plain LAB as in an MLAB, for either edge, and whether or not it shares its element.
    void write_cell_delays(const FIO_PATH& output_file)
    {
        const FIO_PATH path = fio_companion_path(
            output_file, FIO_PATH(output_file).replace_filename("cell_" + output_file.filename().string()));
        ftcl_debug_print("Writing cell delays out to %s", path.string());
        std::string text;
        for (const CELL_SECTION& section : CELL_SECTIONS) {
            text += fmt::format("{}\t\t(RiseRise,RiseFall,FallRise,FallFall)\n", section.title);
            text += "Cell Delay Type\tLab/Mlab\tDelay (High Power)\n";
            for (int input = 0; input < section.inputs; ++input) {
                const auto port = static_cast<INPUT_PORT>(enum_number(INPUT_PORT::DATAA) + input);
                for (const std::string_view lab_kind : {"ALL", "LAB", "MLAB"})
                    text += fmt::format("{0}{1:c}\t{2}\t({3},{3},{3},{3})\n", section.label, 'A' + input, lab_kind,
                                        m_model.scale_cell(tdb_lut_input_delay(port)));
            }
        }
        write_file(path, text);
    }

    /// A line for each file that could not be written.
    const std::string& get_failures() const { return m_failures; }

private:
    void classify_elements()
    {
        const DYGR_ROUTE_INFO& graph = m_device.get_route_info();
        for (size_t index = 0; index < graph.size(); ++index) {
            const GID gid = routing_gid(index);
            const std::optional<size_t> pti_class = m_annotator.get_wire_class(gid);
            if (!pti_class)
                continue;
            const FTCL_DELAY_WIRECLASS key{m_annotator.get_wire_class_type(*pti_class), *pti_class,
                                           graph.get_element(gid).get_length(), graph.fanout_gids(gid).size()};
            if (++m_class_counts[key] > 1)
                continue;
            m_pti_classes_seen.insert(*pti_class);
            if (is_debug_on())
                ftcl_debug_print("[process_routing_elements] Created new wireclass %d for pwc %d, %s Length %d",
                                 m_class_counts.size() - 1, *pti_class, ftcl_element_name(key.wire_type), key.length);
        }
    }

    /// None unless some fanout costs time.
    std::optional<FDI_DELAY> worst_fanout_delay(const FTCL_DELAY_WIRECLASS& wire_class) const
    {
        const FDI_DELAY delay = m_annotator.get_wire_class_fanout_delay(wire_class.pti_wire_class);
        const bool costs_time = wire_class.fanout > 0 && FDI_DELAY::to_picoseconds(delay.max_rise) > 0;
        return costs_time ? std::optional(delay) : std::nullopt;
    }

    std::map<DEVICE_ELEMENT, WIRE_TYPE_DELAYS> sum_by_type()
    {
        std::map<DEVICE_ELEMENT, WIRE_TYPE_DELAYS> types;
        for (const auto& [wire_class, count] : m_class_counts) {
            const std::optional<FDI_DELAY> wire_delay = worst_fanout_delay(wire_class);
            m_missing_linear_delay += wire_delay ? 0 : 1;
            const FDI_DELAY total =
                wire_delay.value_or(FDI_DELAY()) + m_annotator.get_avg_driver_delay(wire_class.pti_wire_class);
            const FDI_DELAY picoseconds = total * FDI_DELAY::PICOSECONDS_PER_SECOND;

            WIRE_TYPE_DELAYS& type = types[wire_class.wire_type];
            type.sum = type.sum + total * static_cast<float>(count);
            type.distribution.add((picoseconds.max_rise + picoseconds.max_fall) / 2, count);
        }
        return types;
    }

    std::string summary_heading() const
    {
        return fmt::format("Build, {} {}\nPart, {}\nCorner, {}\n"
                           "Wire Type, MaxRise MaxFall MinRise MinFall, 25pctl, 50pctl, 75pctl\n",
                           ver_get_version_with_minor(), ver_get_build_number_string(),
                           dev_part_debug_string(m_device.get_parameters()), corner_name());
    }

    /// Writes the type's histogram beside the summary, and answers its row of the summary.
    std::string report_wire_type(const FIO_PATH& output_file, std::string_view name, const WIRE_TYPE_DELAYS& delays)
    {
        const std::string average = (delays.sum * (1 / static_cast<float>(delays.distribution.size()))).to_string();
        ftcl_debug_print("Average delay of %s is %s", name, average);
        const std::vector<float> quartiles = delays.distribution.compute_percentiles({25, 50, 75});
        const std::string histogram = fmt::format("{}_{}.csv", name, corner_name());
        write_file(fio_companion_path(output_file, FIO_PATH(output_file).replace_filename(histogram)),
                   delays.distribution.write_histogram(name, HISTOGRAM_BINS));
        return fmt::format("*{}*,\"{}\",{:g}\n", name, average, fmt::join(quartiles, ","));
    }

    std::string corner_name() const
    {
        return dev_base_device_debug_string(m_device.get_parameters()) + "_" + gen_tolower(m_model.name);
    }

    // One file that cannot be written does not cost the user the others.
    void write_file(const FIO_PATH& path, std::string_view text)
    {
        try {
            fio_write_file(path, text);
        } catch (const USER_ERROR& error) {
            m_failures.append(m_failures.empty() ? "" : "\n").append(error.what());
        }
    }

    const DEV_DEVICE& m_device;
    const FDI_TIMING_MODEL& m_model = FDI_TIMING_MODEL::get_timing_model(TDB_CORNER::SLOW_HOT);
    const PTI_ROUTING_ANNOTATOR m_annotator{m_device.get_route_info(), m_model};
    std::map<FTCL_DELAY_WIRECLASS, size_t> m_class_counts;
    std::set<size_t> m_pti_classes_seen;
    int m_missing_linear_delay = 0;
    std::string m_failures;
};

} // namespace

int fit_report_routing_delays(ATCL_ARGS& args)
{
    const FIO_PATH output_file = args.get_one_arg_option("output_file");
    FTCL_DELAY_REPORTER reporter(args.get_one_arg_option("speedgrade"));
    reporter.process_routing_elements(output_file);
    reporter.write_cell_delays(output_file);
    return reporter.get_failures().empty() ? args.ok() : args.error(reporter.get_failures());
}
