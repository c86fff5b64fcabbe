#include "platform/core/md5.h"

#include <sys/types.h>

#include <md5.h>

#include <algorithm>

QTL_MD5::QTL_MD5() : m_context(std::make_unique<MD5_CTX>())
{
    MD5Init(m_context.get());
}

QTL_MD5::~QTL_MD5() = default;

QTL_MD5& QTL_MD5::add(std::string_view bytes)
{
    MD5Update(m_context.get(), reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return *this;
}

std::string QTL_MD5::hex_digest() const
{
    MD5_CTX copy = *m_context;
    char digest[MD5_DIGEST_STRING_LENGTH];
    return MD5End(&copy, digest);
}

std::string QTL_MD5::of_unordered(std::vector<std::string> texts)
{
    std::sort(texts.begin(), texts.end());
    QTL_MD5 digest;
    for (const std::string& text : texts)
        digest.add_value(text.size()).add(text);
    return digest.hex_digest();
}
