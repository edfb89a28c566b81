#pragma once
// One row of a popover menu: a title, an optional image and an optional action, set once.
#include <functional>

#include "platform/UIKit/UIImage.h"

class YJIMenuOption : public NSObject {
    VORN_DECLARE_CLASS(YJIMenuOption)
public:
    using Action = std::function<void()>;

    YJIMenuOption(NSString* title, UIImage* image, Action action);
    static Ref<YJIMenuOption> initWithTitle_image_action(NSString* title, UIImage* image, Action action) {
        return make<YJIMenuOption>(title, image, std::move(action));
    }

    NSString* title() const { return _title.get(); }
    UIImage* image() const { return _image.get(); }
    // Empty when the option only closes the menu.
    const Action& action() const { return _action; }

private:
    Ref<NSString> _title;
    Ref<UIImage> _image;
    Action _action;
};
