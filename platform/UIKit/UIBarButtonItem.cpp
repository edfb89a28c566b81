/*
 * Builds bar button items and tells the view that shows an item when its look changes. The
 * factories fill the fields of a new item directly, since no bar shows it yet. The setters here
 * store the value first and then call changed(), so the bar view finds the new value when it reads
 * the item. Background images sit in two sets of tables, ordinary and back button, each split by
 * bar metrics and then by state.
 */
#include "platform/UIKit/UIBarButtonItem.h"

#include "platform/UIKit/BarButtonView.h"

VORN_DEFINE_CLASS(UIBarButtonItem, NSObject)

namespace {

// The words of the system items that show words; the others draw a glyph.
NSString* systemTitle(NSInteger item) {
    switch (item) {
    case UIBarButtonSystemItemDone: return NS("Done");
    case UIBarButtonSystemItemCancel: return NS("Cancel");
    case UIBarButtonSystemItemEdit: return NS("Edit");
    case UIBarButtonSystemItemSave: return NS("Save");
    case UIBarButtonSystemItemUndo: return NS("Undo");
    case UIBarButtonSystemItemRedo: return NS("Redo");
    // Spaces end here as well as glyph items, so a null title does not tell them apart; isSpace()
    // does.
    default: return nullptr;
    }
}

}  // namespace

UIBarButtonItem::~UIBarButtonItem() = default;

Ref<UIBarButtonItem> UIBarButtonItem::itemWithBarButtonSystemItem_target_action(UIBarButtonSystemItem systemItem,
                                                                                NSObject* target, SEL action) {
    auto item = make<UIBarButtonItem>();
    item->_systemItem = systemItem;
    item->_title = systemTitle(systemItem);
    // isSpace() reads _systemItem, so that field must be set before this call.
    const bool space = item->isSpace();
    // Done and Save become Done style and the two spaces Plain; Cancel, for example, falls through
    // to Bordered.
    item->_style = systemItem == UIBarButtonSystemItemDone || systemItem == UIBarButtonSystemItemSave
                       ? UIBarButtonItemStyleDone
                   : space ? UIBarButtonItemStylePlain
                           : UIBarButtonItemStyleBordered;
    // A plain pointer: whoever owns the target must clear it with setTarget before the target goes
    // away.
    item->_target = target;
    item->_action = std::string(action);
    return item;
}

Ref<UIBarButtonItem> UIBarButtonItem::itemWithTitle_style_target_action(NSString* title, UIBarButtonItemStyle style,
                                                                        NSObject* target, SEL action) {
    auto item = make<UIBarButtonItem>();
    // The copy keeps the item's title fixed if the caller later changes a mutable string.
    item->_title = title ? cast<NSString>(title->copy()) : nullptr;
    item->_style = style;
    item->_target = target;
    item->_action = std::string(action);
    return item;
}

Ref<UIBarButtonItem> UIBarButtonItem::itemWithImage_style_target_action(UIImage* image, UIBarButtonItemStyle style,
                                                                        NSObject* target, SEL action) {
    auto item = make<UIBarButtonItem>();
    item->_image = image;
    item->_style = style;
    item->_target = target;
    item->_action = std::string(action);
    return item;
}

Ref<UIBarButtonItem> UIBarButtonItem::itemWithCustomView(UIView* view) {
    auto item = make<UIBarButtonItem>();
    // The style stays Plain, the target null and the action empty, so the item itself has nothing
    // to send.
    item->_customView = view;
    return item;
}

bool UIBarButtonItem::isSpace() const {
    return _systemItem == UIBarButtonSystemItemFlexibleSpace || _systemItem == UIBarButtonSystemItemFixedSpace;
}

void UIBarButtonItem::changed() {
    // Null while no bar shows the item; changes are then only stored. The pointer does not hold
    // the view, so the bar has to clear it before the view is destroyed.
    if (_barView)
        _barView->itemChanged();
}

void UIBarButtonItem::setTitle(NSString* title) {
    _title = title ? cast<NSString>(title->copy()) : nullptr;
    changed();
}

void UIBarButtonItem::setImage(UIImage* image) {
    _image = image;
    changed();
}

void UIBarButtonItem::setStyle(UIBarButtonItemStyle style) {
    _style = style;
    changed();
}

void UIBarButtonItem::setWidth(CGFloat width) {
    _width = width;
    changed();
}

void UIBarButtonItem::setPossibleTitles(NSSet* titles) {
    // The set is kept, not copied, so altering a mutable set afterwards tells the bar view
    // nothing.
    _possibleTitles = titles;
    changed();
}

void UIBarButtonItem::setCustomView(UIView* view) {
    _customView = view;
    changed();
}

void UIBarButtonItem::setEnabled(bool enabled) {
    // There is no comparison with the old value: setting the same one again still notifies the bar
    // view.
    _enabled = enabled;
    changed();
}

void UIBarButtonItem::setBackgroundImage_forState_barMetrics(UIImage* image, NSUInteger state, UIBarMetrics metrics) {
    // metricsIndex gives 1 for LandscapePhone and 0 for anything else, so an unknown value uses
    // the default table and never runs past the two elements.
    _backgrounds[metricsIndex(metrics)].set(state, image);
    changed();
}

Ref<UIImage> UIBarButtonItem::backgroundImageForState_barMetrics(NSUInteger state, UIBarMetrics metrics) const {
    // Only the table of the given metrics is asked; a landscape lookup does not turn to the
    // default metrics here.
    return _backgrounds[metricsIndex(metrics)].get(state);
}

void UIBarButtonItem::setBackButtonBackgroundImage_forState_barMetrics(UIImage* image, NSUInteger state,
                                                                       UIBarMetrics metrics) {
    _backButtonBackgrounds[metricsIndex(metrics)].set(state, image);
    changed();
}

Ref<UIImage> UIBarButtonItem::backButtonBackgroundImageForState_barMetrics(NSUInteger state,
                                                                           UIBarMetrics metrics) const {
    return _backButtonBackgrounds[metricsIndex(metrics)].get(state);
}
