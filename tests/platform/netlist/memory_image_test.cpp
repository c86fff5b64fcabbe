#include "platform/netlist/memory_image.h"

#include "platform/core/user_error.h"

#include <gtest/gtest.h>

namespace {

std::string mif(const std::string& settings, const std::string& entries)
{
    return "WIDTH = 4; DEPTH = 8; " + settings + "\nCONTENT BEGIN\n" + entries + "\nEND;";
}

/// The contents of the four slices, or the error.
std::string slices_of(const std::string& text)
{
    try {
        const CDB_MEMORY_IMAGE image =
            text.starts_with(':') ? CDB_MEMORY_IMAGE::parse_hex(text, "f") : CDB_MEMORY_IMAGE::parse_mif(text, "f");
        std::string slices;
        for (size_t bit = 0; bit < 4; ++bit)
            slices += (bit == 0 ? "" : " ") + image.get_slice_contents(bit, 8);
        return slices;
    } catch (const USER_ERROR& error) {
        return error.what();
    }
}

} // namespace

TEST(memory_image, reads_words_or_names_the_fault)
{
    const std::pair<std::string, std::string> cases[] = {
        {mif("", "0 : 1; % block\n% 6 : a 0C; -- line"), "1 40 80 C0"},
        {mif("address_radix = bin; data_radix = dec;", "[0..111] : 1 2; 11 : -8;"), "55 A2 0 8"},
        {mif("DATA_RADIX = OCT;", "1 : 17;"), "2 2 2 2"},
        {mif("", "0 : 10;"), "f:3: expected a word of 4 bits, not \"10\""},
        {mif("DATA_RADIX = DEC;", "0 : -9;"), "f:3: expected a word of 4 bits, not \"-9\""},
        {mif("", "8 : 0;"), "f:3: expected a number from 0 to 7, not \"8\""},
        {mif("", "7 : 0 0;"), "f:3: there are more words than addresses"},
        {"WIDTH = 4; DEPTH = 8; CONTENT BEGIN 0 : 1", "f:1: expected a word of 4 bits, but the file ends"},
        {"CONTENT BEGIN END;", "f:1: WIDTH and DEPTH must come before CONTENT"},
        {":0100000001FE\r\n:010007000CEC\n:00000001FF\n", "1 0 80 80"},
        {":0100000001FF\n", "f:1: the record is malformed, or its checksum is wrong"},
        {":020000040001F9\n:0100000001FE\n", "f:2: no memory has more than 16384 words"},
        {":0100000001FE\n", "f:2: the end record is missing"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(slices_of(text), expected) << text;
}
