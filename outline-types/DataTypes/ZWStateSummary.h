#pragma once
// The check-box state of a parent: the sum of its children's populations.
#include "outline-types/DataTypes/ZWSummary.h"

ZW_SUMMARY_KIND_CLASS(ZWStateSummary)
