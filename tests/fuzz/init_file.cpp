// Any memory initialization file is either refused with a USER_ERROR that quotes no more than a line of it, or gives
// the contents of every slice.
#include "platform/core/user_error.h"
#include "platform/netlist/memory_image.h"

#include <cstdlib>

namespace {

constexpr size_t DEPTH = 64;

void check_message(const USER_ERROR& error)
{
    if (std::string_view(error.what()).find_first_of("\n\r") != std::string_view::npos)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte chooses the reader.
    if (size == 0)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
        const CDB_MEMORY_IMAGE image = data[0] % 2 == 0 ? CDB_MEMORY_IMAGE::parse_mif(text, "input.mif")
                                                        : CDB_MEMORY_IMAGE::parse_hex(text, "input.hex");
        for (size_t bit = 0; bit < 3; ++bit)
            image.get_slice_contents(bit * 7, DEPTH);
    } catch (const USER_ERROR& error) {
        check_message(error);
    }
    return 0;
}
