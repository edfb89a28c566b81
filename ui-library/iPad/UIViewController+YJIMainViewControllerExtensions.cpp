/*
 * Asks a view controller by selector name for its toolbar, editing state and activity indicator
 * colour, with a default where it is null or does not respond.
 */
#include "ui-library/iPad/UIViewController+YJIMainViewControllerExtensions.h"

Ref<UIToolbar> toolbarForMainViewController(UIViewController* self) {
    if (!self || !respondsToSelector(self, "toolbarForMainViewController"))
        return nullptr;
    return cast<UIToolbar>(sendMessage<id>(self, "toolbarForMainViewController").get());
}

bool isEditingViewController(UIViewController* self) {
    // The default is true: a controller that does not say otherwise counts as editing.
    if (!self || !respondsToSelector(self, "isEditingViewController"))
        return true;
    return sendMessage<bool>(self, "isEditingViewController");
}

Ref<UIColor> activityIndicatorColorForMainViewController(UIViewController* self) {
    if (!self || !respondsToSelector(self, "activityIndicatorColorForMainViewController"))
        return nullptr;
    return cast<UIColor>(sendMessage<id>(self, "activityIndicatorColorForMainViewController").get());
}
