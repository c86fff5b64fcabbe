// The check of periphery planning that MACs and memory slices have room, before the placer is asked to find it. A slice
// that can still become a LUTRAM needs no block, so only a shortage that nothing will mend stops the fit.
#include "platform/device/dev_device.h"
#include "platform/fitter/packing/frams.h"
#include "platform/fitter/pflow_env.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/placement/location_constraints.h"
#include "platform/project/qhd_design.h"
#include "platform/routing/cdb_chip_db_entry.h"

#include <fmt/format.h>
#include <set>

namespace {

/// The atoms of one group, and the blocks open to them.
struct DEMAND {
    std::string owner; ///< "Region x", "Partition y", "The design".
    std::vector<CDB_ATOM_NODE*> macs;
    std::vector<CDB_ATOM_NODE*> slices;
    int dsp_blocks = 0;
    int ram_blocks = 0;
};

std::string blocks(int count, std::string_view kind)
{
    return fmt::format("{} {} block{}", count, kind, count == 1 ? "" : "s");
}

bool takes_dsp_block(const CDB_ATOM_NODE* atom)
{
    return atom->is_mac() || atom->is(ATOM_TYPE::DSP_PRIME);
}

void add_atom(DEMAND& demand, CDB_ATOM_NODE* atom)
{
    if (takes_dsp_block(atom))
        demand.macs.push_back(atom);
    else if (atom->is_ram() && !frams_can_become_lutram(atom))
        demand.slices.push_back(atom);
}

/// The blocks of the kind whose base tile passes the test.
template <class TEST>
int count_blocks(const DEV_DEVICE& device, DEVICE_ELEMENT kind, TEST is_open)
{
    const DYGR_PLACE_INFO& places = device.get_place_info();
    int count = 0;
    for (const GID block : places.get_locations(kind))
        count += is_open(block) ? 1 : 0;
    return count;
}

class PLANNER {
public:
    explicit PLANNER(const CDB_CHIP_DB_ENTRY& chip) : m_chip(chip), m_device(chip.get_device()) {}

    std::vector<DEMAND> collect() const
    {
        std::vector<DEMAND> demands;
        add_regions(demands);
        add_partitions(demands);
        add_design(demands);
        return demands;
    }

private:
    void add_regions(std::vector<DEMAND>& demands) const
    {
        const PLACE_CONSTRAINTS& constraints = m_chip.get_constraints();
        const std::vector<FMAIN_XACTO_REGION>& regions = constraints.get_regions();
        std::vector<DEMAND> by_region(regions.size());
        for (size_t index = 0; index < regions.size(); ++index) {
            const FMAIN_XACTO_REGION& region = regions[index];
            const auto inside = [&](GID block) { return region.contains(*m_device.get_xy(block)); };
            by_region[index] = {.owner = fmt::format("Region {}", region.name),
                                .dsp_blocks = count_blocks(m_device, DEVICE_ELEMENT::DSP, inside),
                                .ram_blocks = count_blocks(m_device, DEVICE_ELEMENT::RAM_BLOCK, inside)};
        }
        for (const auto& [id, constraint] : constraints.all())
            if (CDB_ATOM_NODE* atom = constraint.region ? m_chip.get_atom_netlist()->get_atom_by_id(id) : nullptr)
                add_atom(by_region[*constraint.region], atom);
        demands.insert(demands.end(), by_region.begin(), by_region.end());
    }

    // What a partition that this fit leaves alone stands on is closed to the others.
    void add_partitions(std::vector<DEMAND>& demands) const
    {
        const QHD_DESIGN* design = QHD_DESIGN::get();
        if (!design || design->partitions().size() < 2)
            return;
        std::set<GID> taken;
        for (const CDB_ATOM_NODE* atom : m_chip.get_atom_netlist()->nodes())
            if (atom->is_placed() && !design->get_partition_of(atom).is_modifiable())
                taken.insert(m_device.get_place_info().get_top_level_gid(atom->get_location_index()));
        const auto is_free = [&taken](GID block) { return !taken.contains(block); };
        const int dsp_blocks = count_blocks(m_device, DEVICE_ELEMENT::DSP, is_free);
        const int ram_blocks = count_blocks(m_device, DEVICE_ELEMENT::RAM_BLOCK, is_free);

        for (const QHD_PARTITION* partition : design->partitions()) {
            if (!partition->is_modifiable())
                continue;
            DEMAND demand{.owner = fmt::format("Partition {}", partition->get_name()),
                          .dsp_blocks = dsp_blocks,
                          .ram_blocks = ram_blocks};
            for (CDB_ATOM_NODE* atom : partition->get_netlist()->nodes(CDB_TRAVERSE::LOCAL))
                add_atom(demand, atom);
            demands.push_back(std::move(demand));
        }
    }

    void add_design(std::vector<DEMAND>& demands) const
    {
        DEMAND demand{.owner = "The design",
                      .dsp_blocks = count_blocks(m_device, DEVICE_ELEMENT::DSP, [](GID) { return true; }),
                      .ram_blocks = count_blocks(m_device, DEVICE_ELEMENT::RAM_BLOCK, [](GID) { return true; })};
        for (CDB_ATOM_NODE* atom : m_chip.get_atom_netlist()->nodes())
            add_atom(demand, atom);
        demands.push_back(std::move(demand));
    }

    const CDB_CHIP_DB_ENTRY& m_chip;
    const DEV_DEVICE& m_device;
};

} // namespace

std::optional<std::string> pflow_find_block_shortage()
{
    const PFLOW_ENV* flow = PFLOW_ENV::get();
    PFLOW_MAC_MERGE_ESTIMATOR* macs = flow->get_mac_merge_estimator();
    PFLOW_RAM_ESTIMATOR* rams = flow->get_ram_estimator();
    const CDB_CHIP_DB_ENTRY* chip = CDB_CHIP_DB_ENTRY::get();
    if (!macs || !rams || !chip)
        return std::nullopt;

    for (const DEMAND& demand : PLANNER(*chip).collect()) {
        if (!demand.macs.empty()) {
            const uint64_t needed = macs->estimate(demand.macs);
            if (needed > static_cast<uint64_t>(demand.dsp_blocks))
                return fmt::format("{} has room for {}, but its MAC atoms need {}", demand.owner,
                                   blocks(demand.dsp_blocks, "DSP"), needed);
        }
        if (!demand.slices.empty()) {
            const int needed = rams->estimate(demand.slices);
            if (needed > demand.ram_blocks)
                return fmt::format("{} has room for {}, but its memory slices need {}", demand.owner,
                                   blocks(demand.ram_blocks, "RAM"), needed);
        }
    }
    return std::nullopt;
}
