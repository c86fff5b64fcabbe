// The keys of `eco get_info` that read the records of the chip's routing.

#include "fitter/ftcl/edits/ftcl_eco_operands.h"
#include "fitter/ftcl/queries/ftcl_eco_info.h"
#include "fitter/ftcl/reports/post.h"

#include <algorithm>

namespace {

/// Turns a question about a record into a handler that reads its id first.
template <bool (*ANSWER)(const ATCL_ARGS&, const CDB_RE_ROUTING&, RECORD_ID)>
bool about_record(const ATCL_ARGS& args)
{
    const CDB_RE_ROUTING& routing = ftcl_eco_get_routing();
    const RECORD_ID id{ftcl_eco_read_int(ftcl_eco_arg(args, 2)).value_or(-1)};
    return routing.is_live(id) ? ANSWER(args, routing, id) : ftcl_eco_refuse("Invalid routing id %d", id);
}

bool answer_records(const ATCL_ARGS& args, const std::vector<RECORD_ID>& records)
{
    std::vector<std::string> ids;
    ids.reserve(records.size());
    for (const RECORD_ID record : records)
        ids.push_back(std::to_string(format_as(record)));
    args.ok_list(ids);
    return true;
}

/// From the root down; empty when it has no route.
std::vector<RECORD_ID> path_to(const CDB_ATOM_ITERM* iterm)
{
    const RECORD_ID leaf = ftcl_eco_get_routing().find(iterm);
    return leaf == RECORD_ID::NONE ? std::vector<RECORD_ID>{} : ftcl_eco_get_routing().path_to(leaf);
}

bool get_routing_id(const ATCL_ARGS& args)
{
    const std::string& name = ftcl_eco_arg(args, 2);
    if (const CDB_ATOM_ITERM* iterm = ftcl_eco_find_iterm(name, true))
        return ftcl_eco_answer(args, format_as(ftcl_eco_get_routing().find(iterm)));
    if (const CDB_ATOM_OTERM* oterm = ftcl_eco_get_oterm_by_name(name))
        return ftcl_eco_answer(args, format_as(ftcl_eco_get_routing().find(oterm)));
    return ftcl_eco_refuse("Failed to find term %s", name);
}

bool get_routing_path(const ATCL_ARGS& args)
{
    const CDB_ATOM_ITERM* iterm = ftcl_eco_iterm_operand(ftcl_eco_arg(args, 2));
    return iterm && answer_records(args, path_to(iterm));
}

bool get_routing_fanin(const ATCL_ARGS& args, const CDB_RE_ROUTING& routing, RECORD_ID id)
{
    return ftcl_eco_answer(args, format_as(routing.get_parent(id)));
}

bool get_routing_fanout(const ATCL_ARGS& args, const CDB_RE_ROUTING& routing, RECORD_ID id)
{
    return answer_records(args, routing.children(id));
}

bool get_routing_dests(const ATCL_ARGS& args, const CDB_RE_ROUTING& routing, RECORD_ID id)
{
    return answer_records(args, routing.leaves(id));
}

std::string describe(const CDB_RE_ROUTING& routing, RECORD_ID id)
{
    if (routing.is_virtual(id))
        return "virtual";
    if (routing.is_element(id))
        return std::to_string(format_as(routing.get_gid(id)));
    return routing.is_sink(id) ? ftcl_eco_iterm_name(routing.get_iterm(id))
                               : ftcl_eco_oterm_name(routing.get_oterm(id));
}

bool describe_routing_id(const ATCL_ARGS& args, const CDB_RE_ROUTING& routing, RECORD_ID id)
{
    const std::string text = describe(routing, id);
    if (ftcl_eco_arg(args, 3) != "quiet")
        ftcl_eco_post_message_text("info", text);
    return ftcl_eco_answer(args, text);
}

/// The last element that the routes to two inputs have in common.
bool get_common_wire(const ATCL_ARGS& args)
{
    const std::string& first_name = ftcl_eco_arg(args, 2);
    const std::string& second_name = ftcl_eco_arg(args, 3);
    const CDB_ATOM_ITERM* first = get_iterm_by_name(first_name);
    const CDB_ATOM_ITERM* second = get_iterm_by_name(second_name);
    if (!first || !second)
        return ftcl_eco_refuse("Error: specify two iterms! %s %s", first_name, second_name);

    const CDB_RE_ROUTING& routing = ftcl_eco_get_routing();
    const std::vector<RECORD_ID> first_path = path_to(first);
    for (RECORD_ID record = routing.find(second); record != RECORD_ID::NONE; record = routing.get_parent(record)) {
        if (routing.is_element(record) && std::ranges::count(first_path, record) > 0)
            return ftcl_eco_answer(args, format_as(routing.get_gid(record)));
    }
    return ftcl_eco_refuse("Error: No common wires found %s %s", first_name, second_name);
}

const FTCL_ECO_INFO_KEYS l_keys{
    {"routing_id", get_routing_id},
    {"routing_path", get_routing_path},
    {"routing_fanin", about_record<get_routing_fanin>},
    {"routing_fanout", about_record<get_routing_fanout>},
    {"routing_dests", about_record<get_routing_dests>},
    {"describe_routing_id", about_record<describe_routing_id>},
    {"common_wire", get_common_wire},
};

} // namespace
