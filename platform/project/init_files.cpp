#include "platform/project/init_files.h"

#include "platform/core/md5.h"
#include "platform/core/text.h"
#include "platform/core/user_error.h"
#include "platform/netlist/cdb_atom_definition.h"
#include "platform/netlist/cdb_atom_netlist.h"
#include "platform/netlist/memory_image.h"
#include "platform/project/qhd_design.h"

#include <ctime>

namespace {

size_t depth_of(const CDB_ATOM_NODE* slice)
{
    const int64_t address_bits =
        slice->is_ram()
            ? slice->get_parameter(ATOM_PARAMETER::RAM_ADDRESS_WIDTH)
            : CDB_ATOM_DEFINITION::of(slice->get_type()).find_input_port(INPUT_PORT::RAM_READ_ADDRESS)->width;
    return size_t{1} << address_bits;
}

CDB_MEMORY_IMAGE parse(const QHD_INIT_FILE& file, std::string_view text)
{
    const std::string extension = gen_tolower(file.path.extension().string());
    if (extension == ".mif")
        return CDB_MEMORY_IMAGE::parse_mif(text, file.name);
    if (extension == ".hex")
        return CDB_MEMORY_IMAGE::parse_hex(text, file.name);
    throw USER_ERROR("{} is neither a .mif nor a .hex file", file.name);
}

} // namespace

std::vector<QHD_INIT_FILE> qhd_find_init_files(const QHD_DESIGN& design, const FIO_PATH& project_directory)
{
    std::map<std::string, QHD_INIT_FILE> by_path;
    for (CDB_ATOM_NODE* atom : design.get_top_netlist()->nodes()) {
        const std::string_view name = atom->is_ram() || atom->is_lutram() ? atom->get_metadata(QHD_INIT_FILE_KEY) : "";
        if (name.empty())
            continue;
        const FIO_PATH path = (project_directory / name).lexically_normal();
        by_path.try_emplace(path.string(), QHD_INIT_FILE{std::string(name), path}).first->second.slices.push_back(atom);
    }
    std::vector<QHD_INIT_FILE> files;
    for (auto& entry : by_path)
        files.push_back(std::move(entry.second));
    return files;
}

void qhd_load_init_file(QHD_DESIGN& design, const QHD_INIT_FILE& file)
{
    size_t depth = 1;
    for (const CDB_ATOM_NODE* slice : file.slices)
        depth = std::max(depth, depth_of(slice));
    const std::string text = fio_read_file(file.path, CDB_MEMORY_IMAGE::max_file_size(depth),
                                           fmt::format("a memory of {} words can need", depth));
    const CDB_MEMORY_IMAGE image = parse(file, text);
    for (CDB_ATOM_NODE* slice : file.slices) {
        const auto bit = static_cast<size_t>(slice->get_parameter(ATOM_PARAMETER::RAM_FIRST_BIT));
        slice->set_metadata(CDB_CONTENTS_KEY, image.get_slice_contents(bit, depth_of(slice)));
    }
    design.edit_model("init_file:" + file.name, fmt::format("{} {}", QTL_MD5::of(text), std::time(nullptr)));
}
