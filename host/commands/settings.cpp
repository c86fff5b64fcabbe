#include "host/commands/settings.h"

#include "platform/core/messages.h"
#include "platform/core/settings.h"
#include "platform/core/text.h"
#include "platform/tcl/package.h"

#include <fmt/ranges.h>

#include <set>
#include <string>

namespace {

std::set<std::string, std::less<>>& given_keys()
{
    static std::set<std::string, std::less<>> keys;
    return keys;
}

int set_setting(ATCL_ARGS& args)
{
    host_give_setting(args.get_one_arg_option("key"), args.get_one_arg_option("value"));
    return args.ok();
}

const ATCL_GLOBAL_COMMANDS l_commands({
    {"set_setting",
     set_setting,
     "Sets a developer setting. One that a library reads as it loads can only be changed with --set.",
     {atcl_text("key", "Name of the setting").positional(),
      atcl_text("value", "New value; empty unsets it").free_text()}},
});

} // namespace

void host_give_setting(std::string_view key, std::string_view value)
{
    cfg_set_value(key, value);
    given_keys().emplace(key);
}

// Only at the end is it known that nothing reads a setting: many are read as a stage or a command begins. A key that
// exists, but that this run had no use for, is no typing error.
void host_warn_of_unread_settings()
{
    if (given_keys().empty())
        return;
    std::set<std::string, std::less<>> known(cfg_source_keys().begin(), cfg_source_keys().end());
    for (std::string& key : cfg_read_keys())
        known.insert(std::move(key));
    const std::vector<std::string> keys(known.begin(), known.end());
    for (const std::string& key : given_keys()) {
        if (cfg_was_read(key))
            continue;
        const std::vector<std::string> closest =
            known.contains(key) ? std::vector<std::string>{} : gen_closest_words(key, keys, 1);
        msg_warning("Nothing read the setting {}{}", gen_printable(key),
                    closest.empty() ? "" : fmt::format(": the closest setting is {}", closest.front()));
    }
    given_keys().clear();
}
