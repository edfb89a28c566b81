/*
 * Builds the three stock menu items, each from an image name, an identifier and a tooltip. The
 * factories share one helper, so each call returns a new item that the caller may alter without
 * touching another menu's. No delegate is set, so until the client sets one, presses on these
 * items go unheard.
 */
#include "ui-toolkit/IconMenu/YJIIconMenuItem.h"

VORN_DEFINE_CLASS(YJIIconMenuItem, NSObject)

namespace {

// The tooltips are shown as written: the icon menu has no strings table of its own.
Ref<YJIIconMenuItem> stockItem(NSString* imageName, NSString* identifier, NSString* tooltip) {
    Ref<YJIIconMenuItem> item = make<YJIIconMenuItem>(UIImage::imageNamed(imageName).get());
    item->setIdentifier(identifier);
    item->setTooltip(tooltip);
    return item;
}

}  // namespace

Ref<YJIIconMenuItem> YJIIconMenuItem::arrangeIconMenuItem() {
    return stockItem(NS("YJIIconMenuItemArrange.png"), YJIIconMenuItemIdentifierArrange, NS("Move to back/front"));
}

Ref<YJIIconMenuItem> YJIIconMenuItem::deleteIconMenuItem() {
    return stockItem(NS("YJIIconMenuItemDelete.png"), YJIIconMenuItemIdentifierDelete, NS("Delete"));
}

Ref<YJIIconMenuItem> YJIIconMenuItem::duplicateIconMenuItem() {
    return stockItem(NS("YJIIconMenuItemDuplicate.png"), YJIIconMenuItemIdentifierDuplicate, NS("Duplicate"));
}
