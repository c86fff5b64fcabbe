#pragma once

#include "platform/core/enums/project_option.h"
#include "platform/core/files.h"

#include <string_view>

/// Judges the instance that an assignment is given to, by the project's source `source`, as the assignment is made:
/// refuses one that cannot take the option, saying why, and warns of a name that the source lacks with the closest
/// names. Such an assignment is kept, since the next update may bring the instance, and the fit warns of it again.
void qhd_check_assignment_target(const FIO_PATH& source, PROJECT_OPTION option, std::string_view instance);
