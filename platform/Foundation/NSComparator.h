#pragma once
// A comparison of two objects: NSOrderedAscending when the first belongs before the second.
#include <functional>

#include "platform/Foundation/NSObject.h"

using NSComparator = std::function<NSComparisonResult(NSObject* first, NSObject* second)>;
