/*
 * Turns a background type into a normal and a highlighted image and hands both to the item itself,
 * as ordinary or as back-button backgrounds. The image names come from YJIToolbarButton, so themed
 * plain items and toolbar buttons share the same pictures, but the caps are chosen here.
 */
#include "ui-toolkit/Buttons/UIBarButtonItem+YJITheming.h"

#include "ui-toolkit/Buttons/YJIToolbarButton.h"

void applyAppearanceWithBackgroundType(UIBarButtonItem* item, NSInteger type) {
    if (!item || type == YJIToolbarButtonBackgroundTypeNone)
        return;
    // YJIToolbarButton names the black images for an unknown type, so the range is checked here:
    // type 6 gets null images, which clear the backgrounds.
    const bool known = type > YJIToolbarButtonBackgroundTypeNone && type <= YJIToolbarButtonBackgroundTypeBlackBackButton;
    const bool backButton = type == YJIToolbarButtonBackgroundTypeBlackBackButton;
    const UIEdgeInsets caps = UIEdgeInsetsMake(0, backButton ? 14 : 7, 0, 7);
    auto resizable = [&](NSString* name) -> Ref<UIImage> {
        Ref<UIImage> image = known ? UIImage::imageNamed(name) : nullptr;
        return image ? image->resizableImageWithCapInsets(caps) : nullptr;
    };
    const YJIToolbarButtonImageNames names = YJIToolbarButton::imageNamesForBackgroundType(type);
    Ref<UIImage> normal = resizable(names.normal);
    Ref<UIImage> highlighted = resizable(names.highlighted);
    // Only the chosen kind is written; backgrounds of the other kind stay as they were.
    if (backButton) {
        item->setBackButtonBackgroundImage_forState_barMetrics(normal.get(), UIControlStateNormal, UIBarMetricsDefault);
        item->setBackButtonBackgroundImage_forState_barMetrics(highlighted.get(), UIControlStateHighlighted,
                                                               UIBarMetricsDefault);
    } else {
        item->setBackgroundImage_forState_barMetrics(normal.get(), UIControlStateNormal, UIBarMetricsDefault);
        item->setBackgroundImage_forState_barMetrics(highlighted.get(), UIControlStateHighlighted, UIBarMetricsDefault);
    }
}
