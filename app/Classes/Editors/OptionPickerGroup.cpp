/*
 * Keeps one section of options tied to the picker that shows it. The picker pointer is not owned;
 * it is handed down to the items whenever the picker or the items array changes, so group and
 * items agree on it. Changes to the title, items or chosen index end in one reload request, which
 * does nothing while the group has no picker.
 */
#include "app/Classes/Editors/OptionPickerGroup.h"

#include "app/Classes/Editors/CopiedString.h"
#include "app/Classes/Editors/OptionPickerController.h"
#include "app/Classes/Editors/OptionPickerItem.h"

VORN_DEFINE_CLASS(OptionPickerGroup, NSObject)

OptionPickerGroup::OptionPickerGroup() : _items(NSArray::array()) {}

id OptionPickerGroup::copy() {
    // Fields are assigned directly rather than through setters, so copying reloads nothing and
    // leaves the shared items' picker pointers alone.
    Ref<OptionPickerGroup> copy = make<OptionPickerGroup>();
    copy->_optionPicker = _optionPicker;
    copy->_title = _title;
    copy->_items = _items ? cast<NSArray>(_items->copy()) : nullptr;
    copy->_selectedItemIndex = _selectedItemIndex;
    copy->_target = _target;
    copy->_action = _action;
    copy->_tag = _tag;
    return copy;
}

void OptionPickerGroup::setOptionPicker(OptionPickerController* picker) {
    _optionPicker = picker;
    for (NSObject* item : *_items)
        cast<OptionPickerItem>(item)->setOptionPicker(picker);
}

void OptionPickerGroup::setTitle(NSString* title) {
    if (_title == title || (_title && title && _title->isEqual(title)))
        return;
    _title = copiedString(title);
    reloadPicker();
}

void OptionPickerGroup::setItems(NSArray* items) {
    if (_items == items)
        return;
    // Old items are detached before the new ones are attached, so an item present in both arrays
    // ends up with the picker instead of null.
    for (NSObject* item : *_items)
        cast<OptionPickerItem>(item)->setOptionPicker(nullptr);
    _items = items ? cast<NSArray>(items->copy()) : NSArray::array();
    for (NSObject* item : *_items)
        cast<OptionPickerItem>(item)->setOptionPicker(_optionPicker);
    reloadPicker();
}

void OptionPickerGroup::setSelectedItemIndex(NSInteger index) {
    if (index == _selectedItemIndex)
        return;
    _selectedItemIndex = index;
    reloadPicker();
}

OptionPickerItem* OptionPickerGroup::selectedItem() const {
    // The negative test must come before the unsigned cast. NSNotFound is a huge positive number,
    // so the count test rejects it.
    if (_selectedItemIndex < 0 || static_cast<NSUInteger>(_selectedItemIndex) >= _items->count())
        return nullptr;
    return cast<OptionPickerItem>(_items->objectAtIndex(static_cast<NSUInteger>(_selectedItemIndex)));
}

void OptionPickerGroup::reloadPicker() {
    if (_optionPicker)
        _optionPicker->reloadTable();
}
