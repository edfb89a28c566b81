#pragma once
// The buttons of an alert or an action sheet by index, in the order they were added, with the
// special roles some of them play (-1 when none does).
#include <vector>

#include "platform/Foundation/NSString.h"
#include "platform/Foundation/MessageSend.h"

class UIView;

namespace vorn_uikit {

class ButtonTitles {
public:
    NSInteger add(NSString* title);
    NSInteger count() const { return NSInteger(_titles.size()); }
    // Raises NSRangeException past the last button.
    NSString* at(NSInteger index, const char* operation) const;
    // The first button that plays none of the roles given.
    NSInteger firstOther(NSInteger cancel, NSInteger destructive) const;
    // Replaces the views with one button a title in the parent, each tagged with its index and
    // sending the action to the target on a tap; the destructive one's title is red.
    void makeButtons(std::vector<Ref<UIView>>& views, UIView* parent, NSObject* target, SEL action,
                     NSInteger destructive) const;

private:
    std::vector<Ref<NSString>> _titles;
};

}  // namespace vorn_uikit
