#pragma once
// The decimal sum of the child values.
#include "outline-types/DataTypes/ZWSummary.h"

ZW_SUMMARY_KIND_CLASS(ZWTotalSummary)
