#include "fitter/ftcl/queries/ftcl_eco_info.h"

#include "fitter/ftcl/edits/ftcl_eco_operands.h"
#include "fitter/ftcl/reports/post.h"
#include "platform/core/files.h"
#include "platform/core/internal_error.h"
#include "platform/core/user_error.h"

#include <unordered_map>

namespace {

std::unordered_map<std::string_view, FTCL_ECO_INFO_KEY>& known_keys()
{
    static std::unordered_map<std::string_view, FTCL_ECO_INFO_KEY> keys;
    return keys;
}

bool ftcl_eco_vcm_get_info(ATCL_ARGS& args)
{
    const auto key = known_keys().find(ftcl_eco_arg(args, 1));
    if (key == known_keys().end())
        return ftcl_eco_refuse("Unsupported key %s", ftcl_eco_arg(args, 1));
    return key->second.handler(args);
}

const FTCL_ECO_SUBCOMMANDS l_subcommands{{"get_info", FTCL_ECO_KIND::QUERY, ftcl_eco_vcm_get_info}};

} // namespace

FTCL_ECO_INFO_KEYS::FTCL_ECO_INFO_KEYS(std::initializer_list<FTCL_ECO_INFO_KEY> keys)
{
    for (const FTCL_ECO_INFO_KEY& key : keys) {
        const bool is_new = known_keys().emplace(key.name, key).second;
        MSG_ASSERT(is_new);
    }
}

bool ftcl_eco_answer(const ATCL_ARGS& args, std::string_view text)
{
    args.ok(text);
    return true;
}

bool ftcl_eco_answer(const ATCL_ARGS& args, long long number)
{
    args.ok(number);
    return true;
}

bool ftcl_eco_write_query_file(std::string_view path, std::string_view content)
{
    // Written as a report is, so that a pipe without a reader cannot keep the command waiting; into a folder that is.
    const FIO_PATH file(path);
    try {
        std::error_code ignored;
        if (file.has_parent_path() && !std::filesystem::is_directory(file.parent_path(), ignored))
            throw USER_ERROR("Cannot write {}: there is no folder {}", path, file.parent_path().string());
        fio_write_file(file, content);
        return true;
    } catch (const USER_ERROR& error) {
        ftcl_eco_post_error("ECO: %s", error.what());
    }
    return ftcl_eco_refuse("Error: cannot write file %s", path);
}
