#include "fitter/fdrgn/messages.h"

namespace {

constexpr MSG_DEFINITION CATALOG[] = {
#define MESSAGE(factory, ...) factory,
#define RESERVED(id, severity) {id, severity, ""},
#include "fitter/fdrgn/messages.def"
};

const MSG_ID_REGISTRAR l_fdrgn_msg_id_registrar(CATALOG);

} // namespace
