#pragma once
// Summarizes nothing: the column shows no value for parent rows.
#include "outline-types/DataTypes/ZWSummary.h"

ZW_SUMMARY_KIND_CLASS(ZWHiddenSummary)
