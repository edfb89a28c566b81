#pragma once
// Sorting a node's children by sort descriptors, reading each child's sort values once rather
// than at every comparison. Stable, and defined for comparisons that contradict themselves.
#include <vector>

#include "platform/Foundation/NSArray.h"

// Sorts the nodes and answers whether their order changed (by identity).
bool ZWSortNodesByDescriptors(std::vector<id>& nodes, NSArray* sortDescriptors);
