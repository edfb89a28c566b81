#pragma once
// The counted values of a live set: a value stays while any followed object has it. Adding or
// removing values announces, as a set mutation of the owner's "values", only the values that
// appear or vanish as a whole; `alongside` runs between the two announcements, where the owner
// changes the objects it follows.
#include <functional>
#include <vector>

#include "platform/Foundation/NSCountedSet.h"

void TQMAddCountedValues(NSObject* owner, NSCountedSet* counts, const std::vector<id>& values,
                         const std::function<void()>& alongside = {});
// Each value must be counted already, once for each time it is given.
void TQMRemoveCountedValues(NSObject* owner, NSCountedSet* counts, const std::vector<id>& values,
                            const std::function<void()>& alongside = {});
