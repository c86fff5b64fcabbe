#pragma once

#include "platform/core/files.h"
#include "platform/device/dev_parameters.h"
#include "platform/netlist/cdb_atom_node.h"
#include "platform/placement/location_constraints.h"
#include "platform/project/qhd_design.h"
#include "platform/project/storage/sealed_file.h"
#include "platform/routing/preserved_slacks.h"
#include "platform/timing/tdb_netlist.h"

/// A design as plain data: what a snapshot file holds. Things refer to each other by their position in these lists, and
/// a parent stands before its children.
struct QHD_DESIGN_IMAGE {
    /// The first is the root, and its own parent.
    struct NAME {
        uint32_t parent;
        std::string unit;
        uint32_t flags;
    };

    enum class TIE : uint8_t { NONE, VCC, GND };

    struct INPUT {
        INPUT_PORT port;
        uint16_t index;
        TIE tie;
        bool is_inverted;
        GLOBAL_TYPE global;
    };

    /// An input of an atom of the same partition.
    struct SINK {
        uint32_t atom;
        uint16_t slot;
    };

    struct OUTPUT {
        OUTPUT_PORT port;
        uint16_t index;
        uint32_t name;
        std::vector<SINK> fanout;
    };

    struct ATOM {
        ATOM_ID id;
        ATOM_TYPE type;
        uint32_t name;
        uint64_t bits;
        GID location;
        CDB_EPLACE_LOCATION early_location;
        std::vector<CDB_ATOM_NODE::PARAMETER> parameters;
        std::vector<CDB_ATOM_NODE::METADATA> metadata;
        std::vector<INPUT> inputs;
        std::vector<OUTPUT> outputs;
        /// Of a box: the port of each input, then of each output.
        std::vector<std::string> port_names;
    };

    /// The first is the top, and its own parent.
    struct PARTITION {
        uint32_t parent;
        uint32_t name;
        PARTITION_KIND kind;
        SNAPSHOT snapshot;
        bool is_read_only;
        std::vector<ATOM> atoms;
        std::set<GID> dangling_wires;
    };

    /// Two numbers for each record, so that the bulk of the file is read in one piece.
    struct ROUTING {
        static constexpr int32_t NO_PARENT = -1;
        static constexpr int32_t VIRTUAL = -1;

        std::vector<int32_t> parents;
        /// A routing gid, VIRTUAL, or a position in `ports`.
        std::vector<int32_t> values;
        std::vector<CDB_ATOM_LOGICAL_PORT> ports;
    };

    SNAPSHOT snapshot = SNAPSHOT::NONE;
    DEV_PARAMETERS device;
    ATOM_ID next_id = ATOM_ID::NONE;
    std::vector<NAME> names;
    std::vector<PARTITION> partitions;
    ROUTING routing;
    std::vector<CDB_RE_PRESSLACK> preserved_slacks;
    std::vector<FMAIN_XACTO_REGION> regions;
    std::map<ATOM_ID, FMAIN_LOCATION_CONSTRAINT> constraints;
    TDB_BORROW_DB borrow;
    QHD_DESIGN::MODELS models;
};

/// What the reader insists on. The writer does too, so that no commit replaces a snapshot by one that will not load.
bool qhd_uses_only_known_ports(const CDB_ATOM_NODE* atom);

QHD_DESIGN_IMAGE qhd_capture_design(const QHD_DESIGN& design);
/// Makes the device too, so no other design may exist. Trusts nothing in the image, and throws QHD_DAMAGE.
std::unique_ptr<QHD_DESIGN> qhd_restore_design(const QHD_DESIGN_IMAGE& image);

void qhd_write_image(const FIO_PATH& path, const QHD_PROJECT_IDENTITY& owner, const QHD_DESIGN_IMAGE& image);
QHD_SEALED_FILE<QHD_DESIGN_IMAGE> qhd_read_image(const FIO_PATH& path);
