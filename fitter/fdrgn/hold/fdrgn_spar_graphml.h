#pragma once

#include "platform/core/files.h"

class SLACK_ALLOC_COMPONENT;

/// For a graph viewer. A file that cannot be written is passed over.
void write_component_graphml(const SLACK_ALLOC_COMPONENT& component, const FIO_PATH& path);
