#pragma once

#include "fitter/ftcl/eco/ftcl_eco_words.h"
#include "platform/core/sprintf.h"

#include <initializer_list>

/// What the dispatcher does around a subcommand's handler.
enum class FTCL_ECO_KIND {
    /// Nothing. The handler sets the result.
    QUERY,
    /// Answers 1 or 0.
    MODE,
    /// Pushes a checkpoint and answers 1 or 0. A refused edit is taken back whole; an accepted one is legalized when
    /// automatic legalization is on.
    EDIT,
    /// Pushes a checkpoint and answers 1 or 0. The handler legalizes and cleans up by itself.
    OPERATION,
    /// Pushes a checkpoint and legalizes. The handler sets the options, and answers whether a failure is undone.
    LEGALIZE,
};

/// A subcommand of `eco` that works on the loaded design.
struct FTCL_ECO_SUBCOMMAND {
    /// "__legacy_" stands for every name that begins with it.
    std::string_view name;
    FTCL_ECO_KIND kind;
    bool (*handler)(ATCL_ARGS& args);
};

/// A subcommand that also runs without a design, and answers with its own Tcl code.
struct FTCL_ECO_FLOW_SUBCOMMAND {
    std::string_view name;
    ATCL_HANDLER handler;
};

/// A file declares the subcommands that it handles with one of these at file scope.
struct FTCL_ECO_SUBCOMMANDS {
    FTCL_ECO_SUBCOMMANDS(std::initializer_list<FTCL_ECO_SUBCOMMAND> subcommands);
};

struct FTCL_ECO_FLOW_SUBCOMMANDS {
    FTCL_ECO_FLOW_SUBCOMMANDS(std::initializer_list<FTCL_ECO_FLOW_SUBCOMMAND> subcommands);
};

/// Runs the subcommand of the call on the loaded design and answers whether it succeeded.
bool ftcl_eco_process_command(ATCL_ARGS& args);
/// The same with the Tcl code of `eco`: an error without a design, and for a failure in batch mode.
int ftcl_eco_dispatch(ATCL_ARGS& args);
/// Traces why a subcommand refuses, as a debug line. One that fails without posting a message of its own is refused
/// with the first of these.
void ftcl_eco_note_refusal(const std::string& reason);

/// Notes the reason and answers false: `return ftcl_eco_refuse("No driver...");`.
template <class... ARGS>
bool ftcl_eco_refuse(std::string_view format, const ARGS&... arguments)
{
    ftcl_eco_note_refusal(stl_sprintf(format, arguments...));
    return false;
}
