#include "fitter/ftcl/frame/messages.h"

namespace {

constexpr MSG_DEFINITION CATALOG[] = {
#define MESSAGE(factory, ...) factory,
#define RESERVED(id, severity) {id, severity, ""},
#include "fitter/ftcl/frame/messages.def"
};

const MSG_ID_REGISTRAR l_ftcl_msg_id_registrar(CATALOG);

} // namespace
