/*
 * Builds picker options from parallel arrays of titles, detail texts and images, and copies single
 * options. Strings pass through copiedString on the way in, whether they come from the constructor
 * or a setter.
 */
#include "app/Classes/Editors/OptionPickerItem.h"

#include "app/Classes/Editors/CopiedString.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSNull.h"

VORN_DEFINE_CLASS(OptionPickerItem, NSObject)

namespace {

// The element at the index when the array has one there that is not NSNull.
NSObject* elementOrNone(NSArray* array, NSUInteger index) {
    if (!array || index >= array->count())
        return nullptr;
    NSObject* element = array->objectAtIndex(index);
    // NSNull lets a caller leave a gap in the middle of an array while later entries keep their
    // index.
    return element == NSNull::null() ? nullptr : element;
}

}  // namespace

OptionPickerItem::OptionPickerItem(NSString* title) : _title(copiedString(title)) {}

Ref<NSArray> OptionPickerItem::optionPickerItemsWithTitles_detailText_images(NSArray* titles, NSArray* detailTexts,
                                                                             NSArray* images) {
    Ref<NSMutableArray> items = NSMutableArray::array();
    if (!titles)
        return items;
    // The titles alone set the length. With three titles and one detail text, items 1 and 2 are
    // given a null detail text, and surplus details or images are ignored.
    for (NSUInteger i = 0; i < titles->count(); ++i) {
        Ref<OptionPickerItem> item = make<OptionPickerItem>(cast<NSString>(titles->objectAtIndex(i)));
        item->setDetailText(cast<NSString>(elementOrNone(detailTexts, i)));
        item->setImage(cast<UIImage>(elementOrNone(images, i)));
        items->addObject(item.get());
    }
    return items;
}

id OptionPickerItem::copy() {
    // The picker, target and action keep their defaults in the copy.
    Ref<OptionPickerItem> copy = make<OptionPickerItem>(_title.get());
    copy->_detailText = _detailText;
    copy->_image = _image;
    copy->_representedObject = _representedObject;
    copy->_tag = _tag;
    return copy;
}

void OptionPickerItem::setTitle(NSString* title) { _title = copiedString(title); }

void OptionPickerItem::setDetailText(NSString* detailText) { _detailText = copiedString(detailText); }
