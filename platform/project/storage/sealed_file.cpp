#include "platform/project/storage/sealed_file.h"

#include "platform/core/md5.h"

namespace {

constexpr int FORMAT_VERSION = 1;

std::string title_of(std::string_view kind)
{
    return fmt::format("Vormlin {}\n", kind);
}

std::string version_line()
{
    return fmt::format("version {}\n", FORMAT_VERSION);
}

bool consume(std::string_view& text, std::string_view prefix)
{
    const bool is_there = text.starts_with(prefix);
    if (is_there)
        text.remove_prefix(prefix.size());
    return is_there;
}

} // namespace

void qhd_write_sealed_bytes(const FIO_PATH& path, std::string_view kind, std::string_view payload)
{
    fio_write_file_durably(path,
                           fmt::format("{}{}{}\n{}", title_of(kind), version_line(), QTL_MD5::of(payload), payload));
}

std::string qhd_read_sealed_bytes(const FIO_PATH& path, std::string_view kind)
{
    const std::string content = fio_read_file(path);
    std::string_view rest = content;
    if (!consume(rest, title_of(kind)))
        throw USER_ERROR("{} is not a {} file", path.string(), kind);
    if (!consume(rest, version_line()))
        throw USER_ERROR("{} was written by another version of the fitter", path.string());

    const size_t digest_end = rest.find('\n');
    if (digest_end == std::string_view::npos || rest.substr(0, digest_end) != QTL_MD5::of(rest.substr(digest_end + 1)))
        QHD_DAMAGE("its checksum is wrong").report(path);
    return std::string(rest.substr(digest_end + 1));
}
