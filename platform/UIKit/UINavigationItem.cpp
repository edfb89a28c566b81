/*
 * Each setter stores its new value first and only then calls changed(), so a bar that reads the
 * item back from itemDidChange finds the new state; while no bar is attached, the notice goes
 * nowhere.
 */
#include "platform/UIKit/UINavigationItem.h"

#include "platform/UIKit/UINavigationBar.h"

VORN_DEFINE_CLASS(UINavigationItem, NSObject)

void UINavigationItem::changed() {
    if (_bar)
        _bar->itemDidChange(this);
}

void UINavigationItem::setTitle(NSString* title) {
    // The copy keeps later edits to a caller's mutable string from altering the title without the
    // bar being told.
    _title = title ? cast<NSString>(title->copy()) : nullptr;
    changed();
}

void UINavigationItem::setTitleView(UIView* view) {
    _titleView = view;
    changed();
}

void UINavigationItem::setPrompt(NSString* prompt) {
    _prompt = prompt ? cast<NSString>(prompt->copy()) : nullptr;
    changed();
}

void UINavigationItem::setLeftBarButtonItem_animated(UIBarButtonItem* item, bool) {
    _leftItem = item;
    changed();
}

void UINavigationItem::setRightBarButtonItem_animated(UIBarButtonItem* item, bool) {
    _rightItem = item;
    changed();
}

void UINavigationItem::setBackBarButtonItem(UIBarButtonItem* item) {
    _backItem = item;
    changed();
}

void UINavigationItem::setHidesBackButton_animated(bool hides, bool) {
    _hidesBackButton = hides;
    changed();
}
