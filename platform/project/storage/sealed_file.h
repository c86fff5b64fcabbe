#pragma once

#include "platform/core/files.h"
#include "platform/core/user_error.h"

#include <cereal/cereal.hpp>
#include <cereal/types/string.hpp>

#include <cstring>
#include <optional>

// The binary files of a project: a header with the kind of file, the format's version, the length and a digest, then
// a cereal archive of the project that the file belongs to and of the contents. The digest finds accidents. It does
// not make the contents trustworthy, so the reader checks every size.
//
// Files of version 1 have neither the length nor the project.

/// Which project a file belongs to. The key tells apart projects of the same name; a project made before files named
/// their project has none.
struct QHD_PROJECT_IDENTITY {
    std::string name;
    std::string key;

    bool operator==(const QHD_PROJECT_IDENTITY&) const = default;
};

/// Replaces the file atomically and durably.
void qhd_write_sealed_bytes(const FIO_PATH& path, std::string_view kind, std::string_view payload);

struct QHD_SEALED_BYTES {
    int version;
    std::string payload;
};
/// Throws a USER_ERROR that names the file unless it is whole and of that kind and a known version.
QHD_SEALED_BYTES qhd_read_sealed_bytes(const FIO_PATH& path, std::string_view kind);

/// A fault in the contents of a file. Whoever knows the file's name reports it.
struct QHD_DAMAGE : std::runtime_error {
    using std::runtime_error::runtime_error;

    [[noreturn]] void report(const FIO_PATH& path) const
    {
        throw USER_ERROR("{} is damaged: {}", path.string(), what());
    }
};

inline void qhd_expect(bool is_sound, const char* fault)
{
    if (!is_sound)
        throw QHD_DAMAGE(fault);
}

class QHD_OUTPUT_ARCHIVE : public cereal::OutputArchive<QHD_OUTPUT_ARCHIVE, cereal::AllowEmptyClassElision> {
public:
    QHD_OUTPUT_ARCHIVE() : OutputArchive(this) {}

    void write(const void* data, size_t size) { m_bytes.append(static_cast<const char*>(data), size); }
    const std::string& bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

/// Unlike cereal's own binary archive, it refuses a length that the remaining bytes cannot hold before allocating it.
class QHD_INPUT_ARCHIVE : public cereal::InputArchive<QHD_INPUT_ARCHIVE, cereal::AllowEmptyClassElision> {
public:
    explicit QHD_INPUT_ARCHIVE(std::string_view bytes) : InputArchive(this), m_rest(bytes) {}

    size_t remaining() const { return m_rest.size(); }
    void read(void* data, size_t size)
    {
        qhd_expect(size <= remaining(), "it ends too early");
        if (size > 0)
            std::memcpy(data, m_rest.data(), size);
        m_rest.remove_prefix(size);
    }

private:
    std::string_view m_rest;
};

template <class NUMBER>
requires std::is_arithmetic_v<NUMBER>
void save(QHD_OUTPUT_ARCHIVE& archive, const NUMBER& number)
{
    archive.write(&number, sizeof number);
}

template <class NUMBER>
requires std::is_arithmetic_v<NUMBER>
void load(QHD_INPUT_ARCHIVE& archive, NUMBER& number)
{
    std::conditional_t<std::is_same_v<NUMBER, bool>, uint8_t, NUMBER> stored{};
    archive.read(&stored, sizeof stored);
    number = static_cast<NUMBER>(stored);
}

template <class SIZE>
void save(QHD_OUTPUT_ARCHIVE& archive, const cereal::SizeTag<SIZE>& tag)
{
    archive(static_cast<uint32_t>(tag.size));
}

template <class SIZE>
void load(QHD_INPUT_ARCHIVE& archive, cereal::SizeTag<SIZE>& tag)
{
    uint32_t size = 0;
    archive(size);
    qhd_expect(size <= archive.remaining(), "a list is longer than the file");
    tag.size = size;
}

template <class DATA>
void save(QHD_OUTPUT_ARCHIVE& archive, const cereal::BinaryData<DATA>& block)
{
    archive.write(block.data, block.size);
}

template <class DATA>
void load(QHD_INPUT_ARCHIVE& archive, cereal::BinaryData<DATA>& block)
{
    archive.read(block.data, block.size);
}

template <class VALUE>
void save(QHD_OUTPUT_ARCHIVE& archive, const cereal::NameValuePair<VALUE>& pair)
{
    archive(pair.value);
}

template <class VALUE>
void load(QHD_INPUT_ARCHIVE& archive, cereal::NameValuePair<VALUE>& pair)
{
    archive(pair.value);
}

CEREAL_SETUP_ARCHIVE_TRAITS(QHD_INPUT_ARCHIVE, QHD_OUTPUT_ARCHIVE)

template <class ARCHIVE>
void serialize(ARCHIVE& archive, QHD_PROJECT_IDENTITY& identity)
{
    archive(identity.name, identity.key);
}

template <class CONTENT>
void qhd_write_sealed_file(const FIO_PATH& path, std::string_view kind, const QHD_PROJECT_IDENTITY& owner,
                           const CONTENT& content)
{
    QHD_OUTPUT_ARCHIVE archive;
    archive(owner, content);
    qhd_write_sealed_bytes(path, kind, archive.bytes());
}

template <class CONTENT>
struct QHD_SEALED_FILE {
    /// None in a file of version 1.
    std::optional<QHD_PROJECT_IDENTITY> owner;
    CONTENT content;
};

template <class CONTENT>
QHD_SEALED_FILE<CONTENT> qhd_read_sealed_file(const FIO_PATH& path, std::string_view kind)
{
    const QHD_SEALED_BYTES sealed = qhd_read_sealed_bytes(path, kind);
    try {
        QHD_SEALED_FILE<CONTENT> file;
        QHD_INPUT_ARCHIVE archive(sealed.payload);
        if (sealed.version > 1)
            archive(file.owner.emplace());
        archive(file.content);
        qhd_expect(archive.remaining() == 0, "it goes on past its end");
        return file;
    } catch (const QHD_DAMAGE& damage) {
        damage.report(path);
    }
}
