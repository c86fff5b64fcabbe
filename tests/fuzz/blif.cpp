// Any text is either refused with a USER_ERROR, or gives netlists that can be written out again.
#include "platform/core/user_error.h"
#include "platform/netlist/blif_reader.h"
#include "platform/netlist/blif_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CDB_ATOM_NODE::reset_next_id(ATOM_ID{1});
    HDB_INSTANCE_NAME root;
    try {
        const BLIF_DESIGN design = blif_read_text(text, "input.blif", &root, {"u", "u|v"});
        blif_write_text(*design.top);
    } catch (const USER_ERROR&) {
    }
    return 0;
}
