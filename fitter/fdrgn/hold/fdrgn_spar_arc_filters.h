#pragma once

class SLACK_ALLOC_COMPONENT;
struct SPAR_STATE;

/// Picks the arcs of a component that had better keep their routes, as far as every failing path is still left an arc
/// that can mend it. Needs the current slacks, and leaves the coverage up to date.
void filter_arcs(SPAR_STATE& spar, SLACK_ALLOC_COMPONENT& component);
