#pragma once
// The buttons of an alert or an action sheet by index, in the order they were added, with the
// special roles some of them play (-1 when none does).
#include <vector>

#include "platform/Foundation/NSString.h"

namespace vorn_uikit {

class ButtonTitles {
public:
    NSInteger add(NSString* title);
    NSInteger count() const { return NSInteger(_titles.size()); }
    // Raises NSRangeException past the last button.
    NSString* at(NSInteger index, const char* operation) const;
    // The first button that plays none of the roles given.
    NSInteger firstOther(NSInteger cancel, NSInteger destructive) const;

private:
    std::vector<Ref<NSString>> _titles;
};

}  // namespace vorn_uikit
