#pragma once
// The smallest child value by "compare:".
#include "outline-types/DataTypes/ZWSummary.h"

ZW_SUMMARY_KIND_CLASS(ZWMinimumSummary)
