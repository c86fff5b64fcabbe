#include "platform/core/internal_error.h"
#include "platform/core/user_error.h"
#include "platform/device/dev_device.h"
#include "platform/netlist/cdb_atom_blackbox.h"
#include "platform/netlist/cdb_atom_definition.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/project/storage/design_image.h"
#include "platform/routing/cdb_chip_db_entry.h"
#include "platform/timing/tdb_manager.h"

#include <algorithm>

namespace {

using IMAGE = QHD_DESIGN_IMAGE;

class DESIGN_CAPTURE {
public:
    IMAGE capture(const QHD_DESIGN& design)
    {
        const CDB_CHIP_DB_ENTRY& chip = design.get_chip();
        m_image.snapshot = design.get_current_snapshot();
        m_image.device = chip.get_device().get_parameters();
        m_image.next_id = CDB_ATOM_NODE::get_next_id();
        m_image.preserved_slacks = chip.get_preserved_router_slacks().records();
        m_image.regions = chip.get_constraints().get_regions();
        m_image.constraints = chip.get_constraints().all();
        m_image.borrow = TDB_MANAGER::get()->get_borrow_db();
        m_image.models = design.get_models();

        add_names(design.get_name_root());
        m_atom_positions.resize(index_of(m_image.next_id));
        const std::vector<QHD_PARTITION*> partitions = design.partitions();
        for (const QHD_PARTITION* partition : partitions) {
            const auto parent =
                std::ranges::find(partitions, partition->is_top() ? partition : partition->get_parent());
            add_partition(*partition, static_cast<uint32_t>(parent - partitions.begin()));
        }
        add_routing(chip.get_routing());
        return std::move(m_image);
    }

private:
    void add_names(const HDB_INSTANCE_NAME* root)
    {
        std::vector<const HDB_INSTANCE_NAME*> names{root};
        for (uint32_t position = 0; position < names.size(); ++position) {
            const HDB_INSTANCE_NAME* name = names[position];
            m_name_positions[name] = position;
            m_image.names.push_back({m_name_positions.at(name == root ? root : name->get_parent()),
                                     name->get_unit_name(), name->get_flags()});
            for (const auto& child : name->children())
                names.push_back(child.get());
        }
    }

    void add_partition(const QHD_PARTITION& partition, uint32_t parent)
    {
        MSG_ASSERT_TEXT(partition.get_active_state() != PARTITION_STATE::BBIC_DEPOPULATED && partition.has_netlist(),
                        "Only a whole design can be stored");
        const QDB_STATE& state = partition.get_state();
        const std::vector<CDB_ATOM_NODE*> atoms = state.netlist->nodes(CDB_TRAVERSE::LOCAL);
        for (uint32_t position = 0; position < atoms.size(); ++position)
            m_atom_positions[index_of(atoms[position]->get_id())] = position;

        m_image.partitions.push_back({.parent = parent,
                                      .name = m_name_positions.at(partition.get_instance_name()),
                                      .kind = partition.get_kind(),
                                      .snapshot = partition.is_preserved() ? state.snapshot : m_image.snapshot,
                                      .is_read_only = state.is_read_only(),
                                      .atoms = {},
                                      .dangling_wires = state.dangling_wires});
        for (const CDB_ATOM_NODE* atom : atoms)
            m_image.partitions.back().atoms.push_back(image_of(atom));
    }

    IMAGE::ATOM image_of(const CDB_ATOM_NODE* atom) const
    {
        if (!qhd_uses_only_known_ports(atom))
            throw USER_ERROR("Cannot store the design: {} uses a port that its kind lacks", atom->get_string_hpath());
        IMAGE::ATOM image{.id = atom->get_id(),
                          .type = atom->get_type(),
                          .name = m_name_positions.at(atom->get_instance_name()),
                          .bits = atom->get_bits(),
                          .location = atom->get_location_index(),
                          .early_location = atom->get_eplace_location(),
                          .parameters = {atom->parameters().begin(), atom->parameters().end()},
                          .metadata = {atom->metadata().begin(), atom->metadata().end()},
                          .inputs = {},
                          .outputs = {},
                          .port_names = {}};
        for (const CDB_ATOM_ITERM* iterm : atom->iterms()) {
            image.inputs.push_back(image_of(iterm));
            if (atom->is_box())
                image.port_names.emplace_back(atom->as_box()->get_port_name(iterm));
        }
        for (const CDB_ATOM_OTERM* oterm : atom->oterms()) {
            image.outputs.push_back(image_of(oterm));
            if (atom->is_box())
                image.port_names.emplace_back(atom->as_box()->get_port_name(oterm));
        }
        return image;
    }

    static IMAGE::INPUT image_of(const CDB_ATOM_ITERM* iterm)
    {
        const IMAGE::TIE level = iterm->is_vcc() ? IMAGE::TIE::VCC : IMAGE::TIE::GND;
        return {iterm->get_port_type(), static_cast<uint16_t>(iterm->get_literal_index()),
                iterm->is_vcc_or_gnd() ? level : IMAGE::TIE::NONE, iterm->is_inverted(), iterm->get_global()};
    }

    IMAGE::OUTPUT image_of(const CDB_ATOM_OTERM* oterm) const
    {
        IMAGE::OUTPUT image{oterm->get_port_type(),
                            static_cast<uint16_t>(oterm->get_literal_index()),
                            m_name_positions.at(oterm->get_instance_name()),
                            {}};
        for (const CDB_ATOM_ITERM* sink : oterm->fanout(CDB_TRAVERSE::LOCAL))
            image.fanout.push_back(
                {m_atom_positions[index_of(sink->get_my_node()->get_id())], static_cast<uint16_t>(sink->get_slot())});
        return image;
    }

    void add_routing(const CDB_RE_ROUTING& routing)
    {
        IMAGE::ROUTING& image = m_image.routing;
        std::vector<int32_t> positions(routing.capacity());
        for (RECORD_ID root : routing.roots()) {
            for (RECORD_ID id : routing.subtree(root)) {
                positions[index_of(id)] = static_cast<int32_t>(image.values.size());
                image.parents.push_back(id == root ? IMAGE::ROUTING::NO_PARENT
                                                   : positions[index_of(routing.get_parent(id))]);
                image.values.push_back(routing.is_port(id) ? static_cast<int32_t>(image.ports.size())
                                                           : routing.get_value(id));
                if (routing.is_port(id))
                    image.ports.push_back(routing.get_port(id));
            }
        }
    }

    IMAGE m_image;
    std::unordered_map<const HDB_INSTANCE_NAME*, uint32_t> m_name_positions;
    std::vector<uint32_t> m_atom_positions; ///< By id, within the atom's partition.
};

} // namespace

bool qhd_uses_only_known_ports(const CDB_ATOM_NODE* atom)
{
    const CDB_ATOM_DEFINITION& kind = CDB_ATOM_DEFINITION::of(atom->get_type());
    const auto has_bit = [](const auto* port, const auto* terminal) {
        return port && terminal->get_literal_index() < port->width;
    };
    const auto is_sound_input = [&](const CDB_ATOM_ITERM* iterm) {
        return !iterm->get_source(CDB_TRAVERSE::LOCAL) || has_bit(kind.find_input_port(iterm->get_port_type()), iterm);
    };
    const auto is_sound_output = [&](const CDB_ATOM_OTERM* oterm) {
        return !oterm->has_fanout(CDB_TRAVERSE::LOCAL) || has_bit(kind.find_output_port(oterm->get_port_type()), oterm);
    };
    return atom->is_box() || (std::ranges::all_of(atom->iterms(), is_sound_input) &&
                              std::ranges::all_of(atom->oterms(), is_sound_output));
}

QHD_DESIGN_IMAGE qhd_capture_design(const QHD_DESIGN& design)
{
    return DESIGN_CAPTURE().capture(design);
}
