#include "fitter/ftcl/edits/ftcl_eco_names.h"

#include "fitter/ftcl/eco/ftcl_eco_translator.h"
#include "platform/core/internal_error.h"
#include "platform/core/sprintf.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/project/qhd_design.h"

namespace {

std::string next_generated_name(std::string_view base)
{
    static unsigned counter = 0;
    return stl_sprintf("%s_%04u", base, counter++);
}

} // namespace

std::pair<std::string_view, std::string_view> ftcl_eco_split_hier_name(std::string_view name)
{
    const size_t last = name.rfind(HDB_INSTANCE_NAME::SEPARATOR);
    if (last == std::string_view::npos)
        return {{}, name};
    return {name.substr(0, last), name.substr(last + 1)};
}

CDB_ATOM_NETLIST* ftcl_eco_get_netlist_for_name(std::string_view name)
{
    const QHD_DESIGN& design = QHD_DESIGN::current();
    const std::string_view parent_path = ftcl_eco_split_hier_name(name).first;
    const HDB_INSTANCE_NAME* level =
        parent_path.empty() ? design.get_name_root() : ftcl_eco_find_instance_name(parent_path);
    for (; level; level = level->get_parent()) {
        if (const QHD_PARTITION* partition = design.find_partition(level))
            return partition->get_netlist();
    }
    return nullptr;
}

HDB_INSTANCE_NAME* ftcl_eco_make_unique_name(std::string& name, std::string_view base, const CDB_ATOM_NETLIST& netlist)
{
    MSG_ASSERT(!name.empty() || !base.empty());
    if (name.empty())
        name = next_generated_name(base);

    const auto [parent_path, wanted_leaf] = ftcl_eco_split_hier_name(name);
    HDB_INSTANCE_NAME* root = netlist.get_namespace().get_root();
    HDB_INSTANCE_NAME* parent = ftcl_eco_find_instance_name(parent_path);
    if (!parent || !parent->is_at_or_below(root))
        parent = root;

    std::string leaf(wanted_leaf);
    // A leaf stays taken after its atom was removed or undone: a name that exists is never handed to a new atom.
    while (!base.empty() && (leaf.empty() || parent->find_in_children(leaf)))
        leaf = next_generated_name(base);
    return parent->intern(leaf);
}
