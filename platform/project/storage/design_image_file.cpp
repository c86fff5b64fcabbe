#include "platform/project/storage/design_image.h"
#include "platform/project/storage/sealed_file.h"
#include "platform/project/store_record.h"

#include <cereal/types/array.hpp>
#include <cereal/types/map.hpp>
#include <cereal/types/optional.hpp>
#include <cereal/types/set.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/utility.hpp>
#include <cereal/types/vector.hpp>

// The layout of a snapshot file. Any change here needs a new FORMAT_VERSION.
#define STORED_FIELDS(TYPE, ...)                                                                                       \
    template <class ARCHIVE>                                                                                           \
    static void serialize(ARCHIVE& archive, TYPE& x)                                                                   \
    {                                                                                                                  \
        archive(__VA_ARGS__);                                                                                          \
    }                                                                                                                  \
    static_assert(true)

STORED_FIELDS(BBOX, x.x_min, x.y_min, x.x_max, x.y_max);
STORED_FIELDS(DEV_PARAMETERS, x.family, x.width, x.height, x.tracks, x.traits);
STORED_FIELDS(CDB_EPLACE_LOCATION, x.x, x.y);
STORED_FIELDS(CDB_ATOM_LOGICAL_PORT, x.atom, x.is_output, x.port, x.index);
STORED_FIELDS(CDB_RE_PRESSLACK, x.gid, x.setup_slack, x.hold_slack);
STORED_FIELDS(FMAIN_XACTO_REGION, x.name, x.boxes);
STORED_FIELDS(FMAIN_LOCKED_CONSTRAINT, x.box, x.site);
STORED_FIELDS(FMAIN_LOCATION_CONSTRAINT, x.locked, x.region);
STORED_FIELDS(QHD_DESIGN_IMAGE::NAME, x.parent, x.unit, x.flags);
STORED_FIELDS(QHD_DESIGN_IMAGE::INPUT, x.port, x.index, x.tie, x.is_inverted, x.global);
STORED_FIELDS(QHD_DESIGN_IMAGE::SINK, x.atom, x.slot);
STORED_FIELDS(QHD_DESIGN_IMAGE::OUTPUT, x.port, x.index, x.name, x.fanout);
STORED_FIELDS(QHD_DESIGN_IMAGE::ATOM, x.id, x.type, x.name, x.bits, x.location, x.early_location, x.parameters,
              x.metadata, x.inputs, x.outputs, x.port_names);
STORED_FIELDS(QHD_DESIGN_IMAGE::PARTITION, x.parent, x.name, x.kind, x.snapshot, x.is_read_only, x.atoms,
              x.dangling_wires);
STORED_FIELDS(QHD_DESIGN_IMAGE::ROUTING, x.parents, x.values, x.ports);
STORED_FIELDS(QHD_DESIGN_IMAGE, x.snapshot, x.device, x.next_id, x.names, x.partitions, x.routing, x.preserved_slacks,
              x.regions, x.constraints, x.borrow, x.models);

namespace {

constexpr std::string_view FILE_KIND = "snapshot";

} // namespace

void qhd_write_image(const FIO_PATH& path, const QHD_PROJECT_IDENTITY& owner, const QHD_DESIGN_IMAGE& image)
{
    qhd_write_sealed_file(path, FILE_KIND, owner, image);
    qhd_record_store(owner, path, image.snapshot);
}

QHD_SEALED_FILE<QHD_DESIGN_IMAGE> qhd_read_image(const FIO_PATH& path)
{
    return qhd_read_sealed_file<QHD_DESIGN_IMAGE>(path, FILE_KIND);
}
