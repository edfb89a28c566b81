#pragma once
// One option of an option picker: a title, an optional detail line and image, the value it
// stands for, and what choosing it sends. The picker it belongs to is set by its group and not
// held. Setting a field does not reload the picker's table.
#include <string>

#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSArray.h"
#include "platform/UIKit/UIImage.h"

class OptionPickerController;

class OptionPickerItem : public NSObject {
    VORN_DECLARE_CLASS(OptionPickerItem)
public:
    OptionPickerItem() = default;
    explicit OptionPickerItem(NSString* title);
    // One item per title; item i takes detail text i and image i of the other arrays when they
    // are given and long enough (NSNull counts as none).
    static Ref<NSArray> optionPickerItemsWithTitles_detailText_images(NSArray* titles, NSArray* detailTexts,
                                                                      NSArray* images);
    static Ref<NSArray> optionPickerItemsWithTitles(NSArray* titles) {
        return optionPickerItemsWithTitles_detailText_images(titles, nullptr, nullptr);
    }

    // A new item with the title, detail text, image, represented object and tag.
    id copy() override;

    OptionPickerController* optionPicker() const { return _optionPicker; }
    void setOptionPicker(OptionPickerController* picker) { _optionPicker = picker; }
    NSString* title() const { return _title.get(); }
    void setTitle(NSString* title);
    NSString* detailText() const { return _detailText.get(); }
    void setDetailText(NSString* detailText);
    UIImage* image() const { return _image.get(); }
    void setImage(UIImage* image) { _image = image; }
    NSObject* representedObject() const { return _representedObject.get(); }
    void setRepresentedObject(NSObject* object) { _representedObject = object; }
    NSInteger tag() const { return _tag; }
    void setTag(NSInteger tag) { _tag = tag; }
    NSObject* target() const { return _target; }
    void setTarget(NSObject* target) { _target = target; }
    const std::string& action() const { return _action; }
    void setAction(SEL action) { _action = action; }

private:
    OptionPickerController* _optionPicker = nullptr;
    Ref<NSString> _title;
    Ref<NSString> _detailText;
    Ref<UIImage> _image;
    Ref<NSObject> _representedObject;
    NSInteger _tag = 0;
    NSObject* _target = nullptr;
    std::string _action;
};
