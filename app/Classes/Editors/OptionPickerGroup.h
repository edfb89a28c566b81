#pragma once
// A section of an option picker: an optional title (shown in the grouped style only), its
// options, the index of the chosen one (NSNotFound for none), and what choosing any of its
// options sends. Changing the items, the title or the chosen index reloads the picker's table.
#include <string>

#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSArray.h"

class OptionPickerController;
class OptionPickerItem;

class OptionPickerGroup : public NSObject {
    VORN_DECLARE_CLASS(OptionPickerGroup)
public:
    OptionPickerGroup();
    // Every field, with the items array copied shallowly.
    id copy() override;

    OptionPickerController* optionPicker() const { return _optionPicker; }
    // Set by the picker that takes the group; passed on to the items.
    void setOptionPicker(OptionPickerController* picker);
    NSString* title() const { return _title.get(); }
    void setTitle(NSString* title);
    NSArray* items() const { return _items.get(); }
    void setItems(NSArray* items);
    NSInteger selectedItemIndex() const { return _selectedItemIndex; }
    void setSelectedItemIndex(NSInteger index);
    // None for NSNotFound, and none for an index outside the items.
    OptionPickerItem* selectedItem() const;
    NSObject* target() const { return _target; }
    void setTarget(NSObject* target) { _target = target; }
    const std::string& action() const { return _action; }
    void setAction(SEL action) { _action = action; }
    NSInteger tag() const { return _tag; }
    void setTag(NSInteger tag) { _tag = tag; }

private:
    void reloadPicker();

    OptionPickerController* _optionPicker = nullptr;
    Ref<NSString> _title;
    Ref<NSArray> _items;
    NSInteger _selectedItemIndex = NSNotFound;
    NSObject* _target = nullptr;
    std::string _action;
    NSInteger _tag = 0;
};
