// Any snapshot is either refused as damaged, or gives a design. The input is a whole file, but its digest is made
// right, or no change would get past it.
#include "platform/project/design_checksum.h"
#include "platform/project/storage/design_image.h"
#include "platform/project/storage/sealed_file.h"

#include <unistd.h>

namespace {

constexpr int HEADER_LINES = 4;
// Making the device takes nearly all of the time of an input, in proportion to its size, so only a device not much
// larger than that of the seeds is made. A larger one is sound, and only slow to make.
constexpr int64_t MAX_TILE_TRACKS = 16 * 16 * 16;

std::string_view without_header(std::string_view file)
{
    for (int line = 0; line < HEADER_LINES; ++line)
        file.remove_prefix(file.find('\n') + 1);
    return file;
}

bool is_slow_to_make(const DEV_PARAMETERS& device)
{
    try {
        dev_check_parameters(device);
    } catch (const USER_ERROR&) {
        return false;
    }
    return int64_t{device.width} * device.height * device.tracks > MAX_TILE_TRACKS;
}

} // namespace

// In place of the project's database, which would bring the rest of the platform with it.
QHD_DESIGN* QHD_DESIGN::get()
{
    return nullptr;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FIO_PATH path = std::filesystem::temp_directory_path() / fmt::format("vormlin_fuzz_{}.snapshot", getpid());
    qhd_write_sealed_bytes(path, "snapshot", without_header({reinterpret_cast<const char*>(data), size}));
    try {
        const QHD_DESIGN_IMAGE image = qhd_read_image(path).content;
        if (!is_slow_to_make(image.device))
            qhd_design_checksum(qhd_restore_design(image)->get_chip());
    } catch (const USER_ERROR&) {
    } catch (const QHD_DAMAGE&) {
    }
    std::filesystem::remove(path);
    return 0;
}
