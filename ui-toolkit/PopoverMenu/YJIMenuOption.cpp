/*
 * Builds one menu row; the title is copied, so later edits to the caller's string don't reach it.
 */
#include "ui-toolkit/PopoverMenu/YJIMenuOption.h"

VORN_DEFINE_CLASS(YJIMenuOption, NSObject)

YJIMenuOption::YJIMenuOption(NSString* title, UIImage* image, Action action)
    : _title(title ? cast<NSString>(title->copy()) : nullptr), _image(image), _action(std::move(action)) {}
