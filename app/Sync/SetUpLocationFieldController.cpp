/*
 * Runs the field part of a set-up screen, from building the cell to saving what was typed. The
 * editable cell is made on first use and placed inside an ordinary table cell, and both are kept,
 * so typed text outlasts a reload of the table. The return key goes through the base class's check
 * and then into the same save as the bar button, which stores the location, completes the set-up,
 * updates the remembered value and closes, in that order.
 */
#include "app/Sync/SetUpLocationFieldController.h"

#include "app/Classes/AppController.h"
#include "app/Sync/SyncSetUpCompletion.h"
#include "foundation/Preferences/TQPreference.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"

VORN_DEFINE_CLASS(SetUpLocationFieldController, SetUpSyncBaseController)

SetUpLocationFieldController::SetUpLocationFieldController(NSString* lastLocationKey)
    : _lastLocationPreference(lastLocationKey ? TQPreference::preferenceForKey(lastLocationKey) : nullptr) {}

Ref<NSIndexPath> SetUpLocationFieldController::fieldIndexPath() const { return indexPathForRow_inSection(0, fieldSection()); }

UITextField* SetUpLocationFieldController::locationField() {
    return textFieldForEditableLabeledValueCellWithTag_inRowAtIndexPath(FieldCellTag, fieldIndexPath().get());
}

EditableLabeledValueCell* SetUpLocationFieldController::editableCell() {
    if (!_editableCell) {
        _editableCell = make<EditableLabeledValueCell>(CGRectMake(0, 0, 320, 44));
        _editableCell->setTag(FieldCellTag);
        _editableCell->setDelegate(this);
        _editableCell->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        configureField(_editableCell.get());
        UITextField* field = _editableCell->valueField();
        // The subclass has configured the cell by now, so these traits win over its choices for
        // correction, capitalisation and the return key.
        field->setAutocorrectionType(UITextAutocorrectionTypeNo);
        field->setAutocapitalizationType(UITextAutocapitalizationTypeNone);
        field->setReturnKeyType(UIReturnKeyGo);
        if (_lastLocationPreference)
            _editableCell->setValue(_lastLocationPreference->stringValue().get());
    }
    return _editableCell.get();
}

Ref<UITableViewCell> SetUpLocationFieldController::fieldRowCell() {
    if (!_fieldRowCell) {
        _fieldRowCell = make<UITableViewCell>(UITableViewCellStyleSubtitle, nullptr);
        _fieldRowCell->setSelectionStyle(UITableViewCellSelectionStyleNone);
        EditableLabeledValueCell* cell = editableCell();
        // The flexible width and height let the cell go on filling the content view when the row
        // is resized from these starting bounds.
        cell->setFrame(_fieldRowCell->contentView()->bounds());
        _fieldRowCell->contentView()->addSubview(cell);
    }
    return _fieldRowCell;
}

Ref<NSSet> SetUpLocationFieldController::textFieldsAffectingSyncButtonEnabledState() {
    Ref<NSSet> fields = SetUpSyncBaseController::textFieldsAffectingSyncButtonEnabledState();
    if (UITextField* field = locationField())
        return fields->setByAddingObject(field);
    return fields;
}

void SetUpLocationFieldController::saveSettingsAndSync() {
    Ref<SetUpLocationFieldController> hold = this;
    // Read from the kept cell and not through locationField(), which is null while the row is not
    // visible.
    Ref<NSString> text = editableCell()->value();
    Ref<NSError> error;
    // The set-up is completed only if storing succeeded; both calls report through the same error.
    if (!storeLocation_error(text.get(), &error) || !SyncSetUpCompleted(&error)) {
        AppController::presentError(error.get());
        return;
    }
    // Asked for after storing, so what is remembered is the location as stored and not the raw
    // text.
    if (_lastLocationPreference)
        _lastLocationPreference->setStringValue(storedLocationToRemember().get());
    dismissModal();
}

std::optional<bool> SetUpLocationFieldController::editableLabeledValueCell_textFieldShouldReturn(EditableLabeledValueCell*,
                                                                                                UITextField*) {
    if (!canSaveSettingsAndSync())
        return false;
    saveSettingsAndSync();
    return true;
}
