#include "platform/project/storage/sealed_file.h"

#include "platform/core/md5.h"
#include "platform/core/text.h"

namespace {

constexpr int FORMAT_VERSION = 2;
constexpr int FIRST_VERSION = 1;
/// Room for every line before the payload.
constexpr size_t MAX_HEADER_BYTES = 256;

std::string title_of(std::string_view kind)
{
    return fmt::format("Vormlin {}\n", kind);
}

std::string version_line(int version)
{
    return fmt::format("version {}\n", version);
}

bool consume(std::string_view& text, std::string_view prefix)
{
    const bool is_there = text.starts_with(prefix);
    if (is_there)
        text.remove_prefix(prefix.size());
    return is_there;
}

std::string_view take_line(std::string_view& text)
{
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    return line;
}

/// How long the file must be, by the length of its payload; `rest` begins at the length and ends up at the digest.
size_t stated_size(const FIO_PATH& path, std::string_view whole, std::string_view& rest, size_t actual)
{
    constexpr std::string_view LENGTH = "bytes ";
    const size_t digest_line = QTL_MD5::of("").size() + 1;
    std::string_view line = take_line(rest);
    const std::optional<size_t> payload = consume(line, LENGTH) ? gen_parse_number<size_t>(line) : std::nullopt;
    if (!payload)
        QHD_DAMAGE("its header gives no length").report(path);
    return *payload > actual ? actual + 1 : static_cast<size_t>(rest.data() - whole.data()) + digest_line + *payload;
}

} // namespace

void qhd_write_sealed_bytes(const FIO_PATH& path, std::string_view kind, std::string_view payload)
{
    fio_write_file_durably(path, fmt::format("{}{}bytes {}\n{}\n{}", title_of(kind), version_line(FORMAT_VERSION),
                                             payload.size(), QTL_MD5::of(payload), payload));
}

QHD_SEALED_BYTES qhd_read_sealed_bytes(const FIO_PATH& path, std::string_view kind)
{
    FIO_INPUT_FILE file(path);
    std::string content = file.read(MAX_HEADER_BYTES);
    std::string_view rest = content;
    if (!consume(rest, title_of(kind)))
        throw USER_ERROR("{} is not a {} file", path.string(), kind);
    int version = FORMAT_VERSION;
    while (version >= FIRST_VERSION && !consume(rest, version_line(version)))
        --version;
    if (version < FIRST_VERSION)
        throw USER_ERROR("{} was written by another version of the fitter", path.string());

    // A file of the first version is as long as it is, and only its digest tells whether it is whole.
    if (version > FIRST_VERSION) {
        const size_t size = stated_size(path, content, rest, file.size());
        if (file.size() > size)
            QHD_DAMAGE(fmt::format("it has {} bytes, more than its header says ({})", file.size(), size)).report(path);
    }
    const size_t header = static_cast<size_t>(rest.data() - content.data());
    content += file.read(file.size());
    rest = std::string_view(content).substr(header);

    const size_t digest_end = rest.find('\n');
    if (digest_end == std::string_view::npos || rest.substr(0, digest_end) != QTL_MD5::of(rest.substr(digest_end + 1)))
        QHD_DAMAGE("its checksum is wrong").report(path);
    return {version, std::string(rest.substr(digest_end + 1))};
}
