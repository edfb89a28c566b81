#pragma once
// The part the set-up screens that take a typed location share: one editable labeled cell (view
// tag 5000) in a plain cell of the field row, started with the last value used for the type,
// counted among the fields the "Sync" button waits for while its row is visible; the return key
// saves when the screen can. Saving stores the location through the subclass, starts the first
// sync, remembers the location as the sync manager now reports it, and closes the set-up;
// any failure is presented and the screen stays with its text.
#include "app/Classes/Editors/EditableLabeledValueCell.h"
#include "app/Sync/SetUpSyncBaseController.h"

class TQPreference;

class SetUpLocationFieldController : public SetUpSyncBaseController, public EditableLabeledValueCellDelegate {
    VORN_DECLARE_CLASS(SetUpLocationFieldController)
public:
    static constexpr NSInteger FieldCellTag = 5000;

    explicit SetUpLocationFieldController(NSString* lastLocationKey = nullptr);

    TQPreference* lastLocationPreference() const { return _lastLocationPreference; }
    // The index path of the field's row.
    Ref<NSIndexPath> fieldIndexPath() const;
    // The text field, when its row is visible.
    UITextField* locationField();
    // The field's cell, made on first use.
    EditableLabeledValueCell* editableCell();

    Ref<NSSet> textFieldsAffectingSyncButtonEnabledState() override;
    void saveSettingsAndSync() override;

    std::optional<bool> editableLabeledValueCell_textFieldShouldReturn(EditableLabeledValueCell*, UITextField*) override;

protected:
    virtual NSInteger fieldSection() const = 0;
    // The field's label and placeholder, and how the field is set up beyond the shared traits.
    virtual void configureField(EditableLabeledValueCell* cell) = 0;
    // Stores the typed text as the sync location.
    virtual bool storeLocation_error(NSString* text, Ref<NSError>* outError) = 0;
    // The stored location as this screen's preference remembers it.
    virtual Ref<NSString> storedLocationToRemember() = 0;
    Ref<UITableViewCell> fieldRowCell();

private:
    TQPreference* _lastLocationPreference;
    Ref<UITableViewCell> _fieldRowCell;
    Ref<EditableLabeledValueCell> _editableCell;
};
