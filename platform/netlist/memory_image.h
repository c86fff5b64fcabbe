#pragma once

#include <string>
#include <string_view>
#include <vector>

/// The words of a memory initialization file. Words and bits that the file does not give are 0.
class CDB_MEMORY_IMAGE {
public:
    /// No memory has more words.
    static constexpr size_t MAX_DEPTH = size_t{1} << 14;
    /// Nor wider words.
    static constexpr size_t MAX_WIDTH = 4096;

    /// The longest file that a memory of `depth` words can need: each word at its widest, in binary, with room to
    /// spare for its address, the settings and comments.
    static size_t max_file_size(size_t depth);

    /// These throw a USER_ERROR that names the file and the line.
    static CDB_MEMORY_IMAGE parse_mif(std::string_view text, std::string_view file);
    /// Each data record holds one word, and its address counts words.
    static CDB_MEMORY_IMAGE parse_hex(std::string_view text, std::string_view file);

    /// One bit of the first `depth` words, in the form of a slice's CONTENTS.
    std::string get_slice_contents(size_t bit, size_t depth) const;

private:
    /// By address, each with its lowest bit first.
    std::vector<std::vector<bool>> m_words;
};
