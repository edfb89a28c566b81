#pragma once
// Finds a button by its title among the views a window shows, for tests that tap the buttons of
// menus and panels the system lays out itself.
#include <string>

#include "platform/UIKit/UIButton.h"

namespace vorn_test {

// The first button, depth first under the view, whose normal title is the text; null when none.
inline UIButton* buttonTitled(UIView* root, const std::string& title) {
    if (auto* button = cast<UIButton>(root)) {
        Ref<NSString> shown = button->titleForState(UIControlStateNormal);
        if (shown && shown->UTF8String() == title)
            return button;
    }
    Ref<NSArray> subviews = root->subviews();
    for (NSObject* subview : *subviews)
        if (UIButton* found = buttonTitled(static_cast<UIView*>(subview), title))
            return found;
    return nullptr;
}

}  // namespace vorn_test
