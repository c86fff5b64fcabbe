// Registers that serve a LUTRAM or a periphery block must sit on the fabric location nearest to it, counted in hops of
// the routing graph.
#include "fitter/fdrgn/debug_print.h"
#include "fitter/fdrgn/stages/fdrgn_expert.h"
#include "platform/core/internal_error.h"
#include "platform/core/settings.h"
#include "platform/fitter/fitcc_device.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cut_atom_util.h"
#include "platform/netlist/register_marks.h"
#include "platform/placement/port_map.h"

#include <queue>
#include <unordered_set>

namespace {

// Breadth-first from a pin. It yields fabric locations and never passes through one.
class HIPI_SEARCH {
public:
    enum class WAY { UPSTREAM, DOWNSTREAM };

    struct FIND {
        GID site;
        GID reached_from;
    };

    HIPI_SEARCH(const DEV_DEVICE& device, GID pin, WAY way) : m_device(device), m_way(way), m_visited{pin}
    {
        MSG_ASSERT_TEXT(pin != GID::NONE, "std::distance(ihc_bcm_port_ids.begin(), ihc_bcm_port_ids.end()) == 1");
        m_queue.push({pin, GID{0}});
    }

    FIND next()
    {
        const DYGR_ROUTE_INFO& graph = m_device.get_route_info();
        for (;;) {
            MSG_ASSERT_TEXT(!m_queue.empty(), "found");
            const FIND front = m_queue.front();
            m_queue.pop();
            if (m_device.is_hipi_gid(front.site))
                return front;
            for (const GID onward :
                 m_way == WAY::UPSTREAM ? graph.fanin_gids(front.site) : graph.fanout_gids(front.site))
                if (m_visited.insert(onward).second)
                    m_queue.push({onward, front.site});
        }
    }

private:
    const DEV_DEVICE& m_device;
    WAY m_way;
    std::unordered_set<GID> m_visited;
    std::queue<FIND> m_queue;
};

GID closest_hipi_before(const DEV_DEVICE& device, const CDB_ATOM_ITERM* iterm)
{
    return HIPI_SEARCH(device, U2B2_PORT_MAP_DB::get_pin(iterm), HIPI_SEARCH::WAY::UPSTREAM).next().site;
}

uint32_t id_of(const CDB_ATOM_NODE* atom)
{
    return index_of(atom->get_id());
}

std::string id_and_path(const CDB_ATOM_NODE* atom)
{
    return stl_sprintf("%d - %s", id_of(atom), atom->get_string_hpath());
}

bool is_p2c_verbose()
{
    static const bool is_verbose = cfg_is_on("p2c_hipi_debug_verbose");
    return is_verbose;
}

void check_lutram_data_register(const DEV_DEVICE& device, const CDB_ATOM_ITERM* data, const CDB_ATOM_NODE* reg)
{
    const CDB_ATOM_NODE* lutram = data->get_my_node();
    const GID site = reg->get_location_index();
    const auto failure = [&](std::string_view kind, const std::string& fault) {
        return stl_sprintf("Final check failed: data in %s %s of lutram %s %s", kind, id_and_path(reg),
                           id_and_path(lutram), fault);
    };
    MSG_ASSERT_TEXT(CUT_ATOM_UTIL::is_hipi_marked_reg(reg), failure("ff", "is not hipi"));
    MSG_ASSERT_TEXT(reg->is_placed(), "dev_desc != NULL");
    MSG_ASSERT_TEXT(device.get_element_enum(site) == DEVICE_ELEMENT::LAB_RE,
                    failure("ff", stl_sprintf("is placed on %u which is not LEIM hipi", format_as(site))));

    const GID closest = closest_hipi_before(device, data);
    MSG_ASSERT_TEXT(closest == site,
                    failure("hipi", stl_sprintf("is not placed in the closest leim hipi %u, but placed at %u",
                                                format_as(closest), format_as(site))));
    if (cfg_is_on("lutram_hipi_debug_verbose"))
        fdrgn_debug_print("Final check: verified data in hipi %d of lutram %d is placed in the closest leim hipi %u",
                          id_of(reg), id_of(lutram), format_as(closest));
}

// A location that shares its driver with the closest one is as close.
void check_p2c_register(const DEV_DEVICE& device, const CDB_ATOM_NODE* reg)
{
    MSG_ASSERT_TEXT(CUT_ATOM_UTIL::is_hipi_marked_reg(reg),
                    stl_sprintf("Final check failed: p2c ff %s is not hipi", id_and_path(reg)));
    const CDB_ATOM_ITERM* din_iterm = reg->get_input_term_by_type(INPUT_PORT::D);
    MSG_ASSERT(din_iterm);
    const CDB_ATOM_OTERM* periphery_oterm = din_iterm->get_source();
    MSG_ASSERT(periphery_oterm);

    HIPI_SEARCH search(device, U2B2_PORT_MAP_DB::get_pin(periphery_oterm), HIPI_SEARCH::WAY::DOWNSTREAM);
    fdrgn_debug_print("working on p2c node %d", id_of(reg));
    const auto next = [&search] {
        const HIPI_SEARCH::FIND find = search.next();
        fdrgn_debug_print("found hipi %u", format_as(find.site));
        return find;
    };
    const GID site = reg->get_location_index();
    const HIPI_SEARCH::FIND closest = next();
    if (closest.site == site) {
        if (is_p2c_verbose())
            fdrgn_debug_print("Final check: verified p2c hipi %d is placed in the closesthipi %u", id_of(reg),
                              format_as(site));
        return;
    }

    fdrgn_debug_print(" %u is driven by %u", format_as(closest.site), format_as(closest.reached_from));
    HIPI_SEARCH::FIND own = next();
    while (own.site != site)
        own = next();
    fdrgn_debug_print(" -- %u is driven by %u", format_as(site), format_as(own.reached_from));
    MSG_ASSERT_TEXT(own.reached_from == closest.reached_from,
                    stl_sprintf("Final check failed: p2c hipi %d is not placed in the closest hipi, but placed at %u",
                                id_of(reg), format_as(site)));
    if (is_p2c_verbose())
        fdrgn_debug_print("Final check: verified p2c hipi %d is placed in the closest hipi %u", id_of(reg),
                          format_as(site));
}

void check_c2p_register(const DEV_DEVICE& device, const CDB_ATOM_NODE* reg)
{
    MSG_ASSERT_TEXT(CUT_ATOM_UTIL::is_hipi_marked_reg(reg),
                    stl_sprintf("Final check failed: c2p ff %s is not hipi", id_and_path(reg)));
    const CDB_ATOM_OTERM* dout_oterm = reg->get_output_term_by_type(OUTPUT_PORT::Q);
    MSG_ASSERT(dout_oterm);
    MSG_ASSERT_TEXT(dout_oterm->has_fanout(), "periphery_iterm");

    const GID site = reg->get_location_index();
    const GID closest = closest_hipi_before(device, dout_oterm->get_only_fanout_or_die());
    MSG_ASSERT_TEXT(
        closest == site,
        stl_sprintf("Final check failed: c2p hipi %s is not placed in the closest hipi %u, but placed at %u",
                    id_and_path(reg), format_as(closest), format_as(site)));
    if (is_p2c_verbose())
        fdrgn_debug_print("Final check: verified c2p hipi %d is placed in the closest hipi %u", id_of(reg),
                          format_as(site));
}

} // namespace

bool FDRGN_EXPERT::check_lutram_data_hipis() const
{
    if (cfg_is_on("fdrgn_skip_final_lutarm_check") || family() != FAMILY::KR)
        return true;
    for (const CDB_ATOM_NODE* atom : m_env->get_atom_netlist()->nodes()) {
        const CDB_ATOM_OTERM* source = atom->is_lutram() ? atom->get_source_of(INPUT_PORT::PORTADATAIN) : nullptr;
        if (!source || !CUT_HIPI_UTIL::is_ff_atom_a_simple_ff(source->get_my_node()))
            continue;
        // Depopulation leaves a register without a data input where it is.
        const CDB_ATOM_ITERM* register_input = source->get_my_node()->get_input_term_by_type(INPUT_PORT::D);
        if (register_input && register_input->is_connected())
            check_lutram_data_register(m_env->get_device()->get_dev_device(),
                                       atom->get_input_term_by_type(INPUT_PORT::PORTADATAIN), source->get_my_node());
    }
    return true;
}

bool FDRGN_EXPERT::check_p2c2p_hipis() const
{
    if (!cfg_is_on("fdrgn_run_p2c2p_hipi_check", true))
        return true;
    const DEV_DEVICE& device = m_env->get_device()->get_dev_device();
    for (const CDB_ATOM_NODE* atom : m_env->get_atom_netlist()->nodes()) {
        const std::string_view transfer = atom->get_metadata(P2C_HIPI::KEY);
        if (transfer == P2C_HIPI::P2C)
            check_p2c_register(device, atom);
        else if (transfer == P2C_HIPI::C2P || transfer == P2C_HIPI::UIB_ESRAM_C2P)
            check_c2p_register(device, atom);
    }
    return true;
}
