#pragma once
// The largest child value by "compare:".
#include "outline-types/DataTypes/ZWSummary.h"

ZW_SUMMARY_KIND_CLASS(ZWMaximumSummary)
