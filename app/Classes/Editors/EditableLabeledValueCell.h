#pragma once
// A labeled row whose value is a text field in the value column. The cell is the field's
// delegate and passes each question on to its own delegate (the cell first, the field second),
// answering YES for the questions the delegate leaves open; when editing ends it sends its
// action to its target with the cell. Return ends editing and inserts nothing.
//
// While the field is being edited the cell holds itself, so that a screen that drops its rows
// meanwhile does not pull the field's delegate away; the hold is given up at the end of the
// event in which editing ended.
#include <optional>
#include <string>

#include "app/Classes/Editors/LabeledValueCell.h"
#include "platform/UIKit/UITextField.h"

class EditableLabeledValueCell;
class NSNotification;

// Every operation is optional: the questions answer nullopt when the delegate has no answer.
class EditableLabeledValueCellDelegate {
public:
    virtual ~EditableLabeledValueCellDelegate() = default;
    virtual std::optional<bool> editableLabeledValueCell_textFieldShouldBeginEditing(EditableLabeledValueCell*,
                                                                                     UITextField*) {
        return std::nullopt;
    }
    virtual void editableLabeledValueCell_textFieldDidBeginEditing(EditableLabeledValueCell*, UITextField*) {}
    virtual std::optional<bool> editableLabeledValueCell_textFieldShouldEndEditing(EditableLabeledValueCell*,
                                                                                   UITextField*) {
        return std::nullopt;
    }
    virtual void editableLabeledValueCell_textFieldDidEndEditing(EditableLabeledValueCell*, UITextField*) {}
    virtual std::optional<bool> editableLabeledValueCell_textField_shouldChangeCharactersInRange_replacementString(
        EditableLabeledValueCell*, UITextField*, NSRange, NSString*) {
        return std::nullopt;
    }
    virtual void editableLabeledValueCell_textFieldDidChange(EditableLabeledValueCell*, UITextField*) {}
    virtual std::optional<bool> editableLabeledValueCell_textFieldShouldClear(EditableLabeledValueCell*, UITextField*) {
        return std::nullopt;
    }
    virtual std::optional<bool> editableLabeledValueCell_textFieldShouldReturn(EditableLabeledValueCell*,
                                                                               UITextField*) {
        return std::nullopt;
    }
};

class EditableLabeledValueCell : public LabeledValueCell, public UITextFieldDelegate {
    VORN_DECLARE_CLASS(EditableLabeledValueCell)
public:
    // The sample the field's rectangle is measured for.
    static constexpr NSString* SampleValue = NS("<VALUE>");

    explicit EditableLabeledValueCell(CGRect frame = CGRectZero);
    ~EditableLabeledValueCell() override;

    // The field's text.
    Ref<NSString> value() const override;
    void setValue(NSString* value) override;
    // None: the field shows the placeholder, the cell draws no value of its own.
    Ref<NSString> valuePlaceholder() const override { return nullptr; }
    // Places the field in the value column; the first run makes it.
    void labelChanged() override;
    // Makes the field the first responder.
    void beginEditingValue();

    EditableLabeledValueCellDelegate* delegate() const { return _delegate; }
    void setDelegate(EditableLabeledValueCellDelegate* delegate) { _delegate = delegate; }
    NSObject* target() const { return _target; }
    void setTarget(NSObject* target) { _target = target; }
    const std::string& action() const { return _action; }
    void setAction(SEL action) { _action = action; }
    UITextField* valueField() const { return _valueField.get(); }
    // An object that stands between the field and the cell as the field's delegate (a text
    // expansion wrapper that forwards to the cell). Kept; with none the cell is the delegate.
    NSObject* snippetExpansionDelegate() const { return _snippetExpansionDelegate.get(); }
    void setSnippetExpansionDelegate(NSObject* wrapper);
    bool isEditingValue() const { return _isEditing; }

    bool textFieldShouldBeginEditing(UITextField* textField) override;
    void textFieldDidBeginEditing(UITextField* textField) override;
    bool textFieldShouldEndEditing(UITextField* textField) override;
    void textFieldDidEndEditing(UITextField* textField) override;
    bool textField_shouldChangeCharactersInRange_replacementString(UITextField* textField, NSRange range,
                                                                   NSString* string) override;
    bool textFieldShouldClear(UITextField* textField) override;
    bool textFieldShouldReturn(UITextField* textField) override;
    void textFieldDidChange(NSNotification* notification);

private:
    void releaseEditingReference();

    EditableLabeledValueCellDelegate* _delegate = nullptr;
    NSObject* _target = nullptr;
    std::string _action;
    Ref<UITextField> _valueField;
    Ref<NSObject> _snippetExpansionDelegate;
    bool _isEditing = false;
    Ref<EditableLabeledValueCell> _editingReference;
};
