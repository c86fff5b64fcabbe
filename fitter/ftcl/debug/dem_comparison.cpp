// fit_rpt_dem_cmp: how the estimated delays compare with the best that the routing graph allows.

#include "fitter/ftcl/debug/dem_wrapper.h"
#include "fitter/ftcl/debug/optdly.h"
#include "fitter/ftcl/frame/commands.h"
#include "platform/core/text.h"
#include "platform/core/user_error.h"
#include "platform/device/lab_layout.h"

namespace {

/// The comparison is written for a test design in which this LUT has all six inputs.
constexpr std::string_view PROBE_ATOM = "reduce_and_0";

struct PROBED_INPUT {
    std::string_view lab_port;
    std::string_view terminal;
};
constexpr PROBED_INPUT PROBED_INPUTS[] = {{"leima[", "DATAA"},  {"leimb[", "DATAB"}, {"leimc0[", "DATAC"},
                                          {"leimd0[", "DATAD"}, {"leime[", "DATAE"}, {"leimf[", "DATAF"}};

constexpr std::string_view TOP_OUTPUTS = "laboutt[";
constexpr std::string_view BOTTOM_OUTPUTS = "laboutb[";
constexpr std::array OUTPUT_Z{1, 2, 4, 5, 7, 8, 10, 11, 13, 14, 16, 17, 19, 20, 22, 23, 25, 26, 28, 29};
constexpr int BOTTOM_Z_OFFSET = LAB_LOGIC_PLACES / 2;

constexpr int DEFAULT_WINDOW = 4;
constexpr size_t LAST_BIN = 200;

/// The n of "name[n]", if the port has that name.
std::optional<size_t> port_number(std::string_view port, std::string_view prefix)
{
    if (!port.starts_with(prefix))
        return std::nullopt;
    return gen_parse_number<size_t>(port.substr(prefix.size(), port.find(']') - prefix.size()));
}

class FTCL_DEM_CMP {
public:
    struct SCOPE {
        unsigned x1, x2, y1, y2;
        int wx, wy;
        bool print_each;
    };

    explicit FTCL_DEM_CMP(const SCOPE& scope) : m_scope(scope)
    {
        for (const PROBED_INPUT& input : PROBED_INPUTS)
            if (!m_estimator.find_iterm(PROBE_ATOM, input.terminal))
                throw USER_ERROR("The comparison needs an atom {} with the input {}", PROBE_ATOM, input.terminal);
    }

    void compare()
    {
        const BBOX grid = m_device.get_bounds();
        for (unsigned x = m_scope.x1; x <= std::min(m_scope.x2, static_cast<unsigned>(grid.x_max)); ++x) {
            for (unsigned y = m_scope.y1; y <= std::min(m_scope.y2, static_cast<unsigned>(grid.y_max)); ++y) {
                const XY tile{static_cast<int>(x), static_cast<int>(y)};
                for (const GID source : getCompBlkOuts(tile))
                    compare_from(source, tile);
            }
        }
        for (size_t bin = 0; bin <= LAST_BIN; ++bin)
            ftcl_print("{} {}", bin, m_histogram[bin]);
    }

private:
    GID find_lab_block(XY tile) const
    {
        const GID block = m_device.get_place_info().get_top_level_gid(tile);
        return m_device.get_element_enum(block) == DEVICE_ELEMENT::LAB ? block : GID::NONE;
    }

    /// Empty unless the element is a pin of a LAB, or that pin's mux.
    std::string lab_port_name(GID gid) const
    {
        const std::optional<DYGR_BLOCK_PORT> port = m_graph.decode_port_name(gid);
        return port && m_device.get_element_enum(port->block) == DEVICE_ELEMENT::LAB ? port->name : "";
    }

    std::vector<GID> getCompBlkOuts(XY tile) const
    {
        const GID lab = find_lab_block(tile);
        ftcl_print("getCompBlkOuts blkId {} {}", lab, lab == GID::NONE ? "NULL" : m_device.get_location_name(lab));
        if (lab == GID::NONE)
            ftcl_print("getCompBlkOuts failed to find blk at ({},{})", tile.x, tile.y);
        std::vector<GID> sources = m_graph.get_block_pins(lab);
        std::erase_if(sources, [this](GID pin) { return !lab_port_name(pin).starts_with(TOP_OUTPUTS); });
        return sources;
    }

    std::optional<int> getLaboutZ(GID gid) const
    {
        const std::string name = lab_port_name(gid);
        const bool is_bottom = name.starts_with(BOTTOM_OUTPUTS);
        const std::optional<size_t> number = port_number(name, is_bottom ? BOTTOM_OUTPUTS : TOP_OUTPUTS);
        if (!number || *number >= OUTPUT_Z.size())
            return std::nullopt;
        const int z = OUTPUT_Z[*number] + (is_bottom ? BOTTOM_Z_OFFSET : 0);
        ftcl_print("getLaboutZ {} z: {}", name, z);
        return z;
    }

    /// The z of the logic element behind an input mux; none unless a terminal of the probe stands for that mux.
    std::optional<size_t> get_leim_z(GID gid) const
    {
        const std::string name = lab_port_name(gid);
        for (const PROBED_INPUT& input : PROBED_INPUTS)
            if (const std::optional<size_t> element = port_number(name, input.lab_port))
                return *element * ALE_PLACES;
        return std::nullopt;
    }

    void compare_from(GID source, XY from)
    {
        const std::optional<int> source_z = getLaboutZ(source);
        if (!source_z)
            return;
        // The best path to the rim of the window may leave it for a tile.
        m_search.start(source, int64_t{m_scope.wx} + 1, int64_t{m_scope.wy} + 1);
        while (const std::optional<FTCL_OPTDLY_STEP> reached = m_search.next_reached()) {
            const XY to = m_graph.get_element(reached->gid).get_xy();
            if (std::abs(from.x - to.x) > m_scope.wx || std::abs(from.y - to.y) > m_scope.wy)
                continue;
            const std::optional<size_t> z = get_leim_z(reached->gid);
            const std::optional<FDI_DELAY> estimate = z ? m_estimator.getEstDly(from, to) : std::nullopt;
            if (!estimate)
                continue;
            const float estimated = std::max(estimate->max_rise, estimate->max_fall);
            const float optimal = std::max(reached->rise, reached->fall);
            if (count_ratio(estimated, optimal) && m_scope.print_each)
                ftcl_print("{0} {1} ({2},{3},{4}) -> ({5},{6},{7}) optW {8:g} demW {9:g} {1}", source, reached->gid,
                           from.x, from.y, *source_z, to.x, to.y, *z, optimal, estimated);
        }
    }

    /// False when the two have no ratio that a bin could hold.
    bool count_ratio(double estimated, double optimal)
    {
        if (!(optimal > 0 && estimated >= 0))
            return false;
        ++m_histogram[static_cast<size_t>(std::min(estimated * 100 / optimal, double{LAST_BIN}))];
        return true;
    }

    SCOPE m_scope;
    const DEV_DEVICE& m_device = ftcl_project_device();
    const DYGR_ROUTE_INFO& m_graph = m_device.get_route_info();
    const FTCL_DEM_WRAPPER& m_estimator = FTCL_DEM_WRAPPER::get();
    FTCL_OPTDLY& m_search = FTCL_OPTDLY::get(FTCL_OPTDLY::MODE::TIMING_DRIVEN);
    std::array<size_t, LAST_BIN + 1> m_histogram{}; ///< By the estimate in percent of the optimum.
};

} // namespace

int fit_rpt_dem_cmp(ATCL_ARGS& args)
{
    ftcl_require_project();
    FTCL_DEM_CMP({*args.get_uint_arg_option("x1"), *args.get_uint_arg_option("x2"), *args.get_uint_arg_option("y1"),
                  *args.get_uint_arg_option("y2"), args.get_int_arg_option("wx").value_or(DEFAULT_WINDOW),
                  args.get_int_arg_option("wy").value_or(DEFAULT_WINDOW), args.get_no_arg_option("dbg")})
        .compare();
    return args.ok();
}
