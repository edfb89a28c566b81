#pragma once
// A labeled value cell whose value is typed in place: a text field stands where the value would
// be drawn, and the field's delegate questions go, with the cell, to the cell's own delegate.
#include "platform/Foundation/MessageSend.h"
#include "platform/UIKit/UITextField.h"
#include "platform/UIKit/WeakDelegate.h"
#include "ui-library/iPad/Sync/YJILabeledValueCell.h"

class YJIEditableLabeledValueCell;

// Every operation is optional: the defaults answer as an absent one would. The field may outlive
// the screen that made it (as first responder), so the cell stops asking a delegate that has gone.
class YJIEditableLabeledValueCellDelegate : public vorn_uikit::DelegateLifetime {
public:
    virtual bool editableLabeledValueCell_textFieldShouldBeginEditing(YJIEditableLabeledValueCell*, UITextField*) {
        return true;
    }
    virtual void editableLabeledValueCell_textFieldDidBeginEditing(YJIEditableLabeledValueCell*, UITextField*) {}
    virtual bool editableLabeledValueCell_textFieldShouldEndEditing(YJIEditableLabeledValueCell*, UITextField*) {
        return true;
    }
    virtual void editableLabeledValueCell_textFieldDidEndEditing(YJIEditableLabeledValueCell*, UITextField*) {}
    virtual bool editableLabeledValueCell_textField_shouldChangeCharactersInRange_replacementString(
        YJIEditableLabeledValueCell*, UITextField*, NSRange, NSString*) {
        return true;
    }
    virtual bool editableLabeledValueCell_textFieldShouldClear(YJIEditableLabeledValueCell*, UITextField*) {
        return true;
    }
    virtual bool editableLabeledValueCell_textFieldShouldReturn(YJIEditableLabeledValueCell*, UITextField*) {
        return true;
    }
};

class YJIEditableLabeledValueCell : public YJILabeledValueCell, public UITextFieldDelegate {
    VORN_DECLARE_CLASS(YJIEditableLabeledValueCell)
public:
    explicit YJIEditableLabeledValueCell(CGRect frame);
    ~YJIEditableLabeledValueCell() override;

    // The field's text.
    NSString* value() const override;
    void setValue(NSString* value) override;
    // The cell draws no placeholder; the field shows its own.
    Ref<NSString> valuePlaceholder() const override { return nullptr; }
    void beginEditingValue();

    YJIEditableLabeledValueCellDelegate* delegate() const { return _delegate.get(); }
    void setDelegate(YJIEditableLabeledValueCellDelegate* delegate) { _delegate = delegate; }
    // Sent the cell when editing ends; the target is not held.
    NSObject* target() const { return _target; }
    void setTarget(NSObject* target) { _target = target; }
    SEL action() const { return _action; }
    void setAction(SEL action) { _action = action; }
    UITextField* valueField() const { return _valueField; }

    void labelChanged() override;

    bool textFieldShouldBeginEditing(UITextField* field) override;
    void textFieldDidBeginEditing(UITextField* field) override;
    bool textFieldShouldEndEditing(UITextField* field) override;
    void textFieldDidEndEditing(UITextField* field) override;
    bool textField_shouldChangeCharactersInRange_replacementString(UITextField* field, NSRange range,
                                                                   NSString* replacement) override;
    bool textFieldShouldClear(UITextField* field) override;
    bool textFieldShouldReturn(UITextField* field) override;

private:
    vorn_uikit::WeakDelegate<YJIEditableLabeledValueCellDelegate> _delegate;
    NSObject* _target = nullptr;
    SEL _action;
    Ref<UITextField> _valueField;
    // Held while the field edits.
    Ref<YJIEditableLabeledValueCell> _editingHold;
};
