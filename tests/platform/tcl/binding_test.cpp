#include "platform/core/user_error.h"
#include "platform/tcl/package.h"

#include <gtest/gtest.h>

namespace {

// Answers every given option as name=value.
int echo(ATCL_ARGS& args)
{
    std::vector<std::string> given;
    for (const ATCL_OPTION& option : args.command().options) {
        for (const std::string& value : args.get_mult_arg_option(option.name))
            given.push_back(fmt::format("{}={}", option.name, value));
    }
    return args.ok(fmt::format("{}", fmt::join(given, ";")));
}

const ATCL_GLOBAL_COMMANDS l_commands({
    {"named",
     echo,
     "",
     {atcl_flag("force", ""), atcl_text("from", ""), atcl_text("from_port", ""), atcl_uint("count", ""),
      atcl_text("type", "").one_of({"lut", "ff"}), atcl_list("gids", ""),
      atcl_int("phase", "").positional().optional()}},
    {"words", echo, "", {atcl_text("first", "").positional(), atcl_list("rest", "").positional().optional()}},
    {"say", echo, "", {atcl_text("type", ""), atcl_text("text", "").free_text()}},
    {"hex",
     [](ATCL_ARGS& args) { return args.ok(*args.get_uint_arg_option("n")); },
     "",
     {atcl_text("n", "").positional()}},
    {"refuse", [](ATCL_ARGS&) -> int { throw USER_ERROR("no {}", "project"); }, ""},
    {"overrun", [](ATCL_ARGS&) -> int { throw std::out_of_range("index"); }, ""},
});

struct CALL {
    const char* script;
    int code;
    const char* result;
};

TEST(TCL_BINDING, parses_calls_and_names_the_fault)
{
    constexpr CALL CALLS[] = {
        {"named -fo -from a -from_ b", TCL_OK, "force=1;from=a;from_port=b"},
        {"named -from -force", TCL_OK, "from=-force"},
        {"named -from {} -90", TCL_OK, "from=;phase=-90"},
        {"named -gids {1 {2 3}} -gids 4", TCL_OK, "gids=1;gids=2 3;gids=4"},
        {"words {} - -1 -x {a b}", TCL_OK, "first=;rest=-;rest=-1;rest=-x;rest=a b"},
        {"say -type info -h", TCL_OK, "type=info;text=-h"},
        {"list [hex 010] [hex 0x80000000]", TCL_OK, "10 2147483648"},
        {"named -fr a", TCL_ERROR, "named: ambiguous option -fr: could be -from, -from_port"},
        {"named -phase 1", TCL_ERROR, "named: unknown option -phase; -help lists the options"},
        {"named -from", TCL_ERROR, "named: -from needs a value"},
        {"named -from a -from b", TCL_ERROR, "named: -from is given twice"},
        {"named -count -1", TCL_ERROR, "named: -count needs an unsigned integer, not \"-1\""},
        {"named 2147483648", TCL_ERROR, "named: <phase> needs an integer, not \"2147483648\""},
        {"named -type LUT", TCL_ERROR, "named: -type must be one of lut|ff, not \"LUT\""},
        {"named -gids \\{", TCL_ERROR, "named: -gids needs a list, not \"{\""},
        {"named 1 2", TCL_ERROR, "named: unexpected argument \"2\""},
        {"words", TCL_ERROR, "words: <first> is required"},
        {"refuse", TCL_ERROR, "no project"},
        {"overrun", TCL_ERROR, "overrun failed: index"},
    };
    const ATCL_INTERPRETER tcl;
    for (const CALL& call : CALLS) {
        EXPECT_EQ(atcl_tcl_eval(tcl.get(), call.script), call.code) << call.script;
        EXPECT_EQ(atcl_get_result(tcl.get()), call.result) << call.script;
    }
}

TEST(TCL_BINDING, words_are_never_substituted)
{
    const ATCL_INTERPRETER tcl;
    EXPECT_EQ(eval_words_or_throw(tcl.get(), {"words", "q[3] $x {\\"}), "first=q[3] $x {\\");
}

TEST(TCL_BINDING, a_package_can_be_withdrawn_and_loaded_again)
{
    const ATCL_PACKAGE package("sample", {{"inside", echo, ""}});
    EXPECT_EXIT(package.register_tcl(), testing::ExitedWithCode(70),
                "must exist before registering ::vormlin::sample!");

    const ATCL_INTERPRETER tcl;
    EXPECT_EQ(atcl_tcl_eval(tcl.get(), "load_package sample; inside"), TCL_OK);
    package.unregister_tcl();
    EXPECT_EQ(atcl_tcl_eval(tcl.get(), "inside"), TCL_ERROR);
    EXPECT_EQ(atcl_tcl_eval(tcl.get(), "load_package ::vormlin::sample; inside"), TCL_OK);
}

} // namespace
