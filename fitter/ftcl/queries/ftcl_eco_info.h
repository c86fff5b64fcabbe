#pragma once

#include <initializer_list>
#include <string_view>

class ATCL_ARGS;

/// A question of `eco get_info`. The key is the first word, so the handler's own words begin with the second. It sets
/// the result, or leaves it alone and answers false.
struct FTCL_ECO_INFO_KEY {
    std::string_view name;
    bool (*handler)(const ATCL_ARGS& args);
};

/// A file declares the keys that it answers with one of these at file scope.
struct FTCL_ECO_INFO_KEYS {
    FTCL_ECO_INFO_KEYS(std::initializer_list<FTCL_ECO_INFO_KEY> keys);
};

/// Sets the result and answers true: `return ftcl_eco_answer(args, name);`.
bool ftcl_eco_answer(const ATCL_ARGS& args, std::string_view text);
bool ftcl_eco_answer(const ATCL_ARGS& args, long long number);

/// Replaces the file. A failure is traced.
bool ftcl_eco_write_query_file(std::string_view path, std::string_view content);
