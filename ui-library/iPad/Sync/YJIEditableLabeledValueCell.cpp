/*
 * Puts a live text field where a labeled value cell would draw its value, and passes the field's
 * delegate questions on to the cell's own delegate with the cell added. labelChanged() makes the
 * field on its first call and only moves it afterwards. From the start of editing to its end the
 * cell keeps a reference to itself; at the end it tells its delegate first and then sends its
 * action to the target.
 */
#include "ui-library/iPad/Sync/YJIEditableLabeledValueCell.h"

#include "platform/UIKit/UITableView.h"
#include "platform/UIKit/UITableViewCell.h"

VORN_DEFINE_CLASS(YJIEditableLabeledValueCell, YJILabeledValueCell)

namespace {

constexpr NSString* SampleValue = NS("Value");

}  // namespace

// While the base constructor runs, a virtual call cannot reach this class's labelChanged(), so the
// field is made by the call here.
YJIEditableLabeledValueCell::YJIEditableLabeledValueCell(CGRect frame) : YJILabeledValueCell(frame, 0) {
    labelChanged();
}

// The field can live on as first responder after the cell is gone, so it must stop pointing at the
// cell.
YJIEditableLabeledValueCell::~YJIEditableLabeledValueCell() {
    if (_valueField)
        _valueField->setDelegate(nullptr);
}

NSString* YJIEditableLabeledValueCell::value() const { return _valueField ? _valueField->text() : nullptr; }

void YJIEditableLabeledValueCell::setValue(NSString* value) {
    if (_valueField)
        _valueField->setText(value);
}

void YJIEditableLabeledValueCell::beginEditingValue() { _valueField->becomeFirstResponder(); }

void YJIEditableLabeledValueCell::labelChanged() {
    // The frame is worked out from a fixed sample, not from the typed text, so typing neither
    // moves nor resizes the field.
    CGRect frame = valueRectForString_labelRect(SampleValue, labelRect());
    if (_valueField) {
        _valueField->setFrame(frame);
    } else {
        _valueField = make<UITextField>(frame);
        _valueField->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin |
                                         UIViewAutoresizingFlexibleBottomMargin);
        _valueField->setFont(valueFontForStyle(style()));
        _valueField->setPlaceholder(YJILabeledValueCell::valuePlaceholder());
        _valueField->setReturnKeyType(UIReturnKeyDone);
        _valueField->setDelegate(this);
        addSubview(_valueField);
    }
    YJILabeledValueCell::labelChanged();
}

bool YJIEditableLabeledValueCell::textFieldShouldBeginEditing(UITextField* field) {
    if (auto* delegate = _delegate.get(); delegate && !delegate->editableLabeledValueCell_textFieldShouldBeginEditing(this, field))
        return false;
    // The cell sits in a row's content view, whose superview is the row, whose superview is the
    // table: the row goes to the top.
    UIView* contentView = superview();
    // If the cell sits anywhere else, one of these links is null and editing begins without
    // scrolling.
    auto* row = cast<UITableViewCell>(contentView ? contentView->superview() : nullptr);
    auto* table = cast<UITableView>(row ? row->superview() : nullptr);
    if (table) {
        if (Ref<NSIndexPath> path = table->indexPathForCell(row))
            table->scrollToRowAtIndexPath_atScrollPosition_animated(path, UITableViewScrollPositionTop, true);
    }
    return true;
}

void YJIEditableLabeledValueCell::textFieldDidBeginEditing(UITextField* field) {
    if (auto* delegate = _delegate.get())
        delegate->editableLabeledValueCell_textFieldDidBeginEditing(this, field);
    // The self-reference keeps the cell alive if its table drops the row in the middle of an edit.
    // Only textFieldDidEndEditing() gives it up.
    _editingHold = this;
    setNeedsDisplay();
}

bool YJIEditableLabeledValueCell::textFieldShouldEndEditing(UITextField* field) {
    auto* delegate = _delegate.get();
    return !delegate || delegate->editableLabeledValueCell_textFieldShouldEndEditing(this, field);
}

void YJIEditableLabeledValueCell::textFieldDidEndEditing(UITextField* field) {
    // Moved into a local so that the cell outlives the calls below, even if the delegate or the
    // target drops the last other reference to it.
    Ref<YJIEditableLabeledValueCell> hold = std::move(_editingHold);
    if (auto* delegate = _delegate.get())
        delegate->editableLabeledValueCell_textFieldDidEndEditing(this, field);
    if (_target && !_action.empty())
        sendMessage<void>(_target, _action, static_cast<NSObject*>(this));
    setNeedsDisplay();
}

bool YJIEditableLabeledValueCell::textField_shouldChangeCharactersInRange_replacementString(UITextField* field,
                                                                                            NSRange range,
                                                                                            NSString* replacement) {
    auto* delegate = _delegate.get();
    return !delegate || delegate->editableLabeledValueCell_textField_shouldChangeCharactersInRange_replacementString(
                            this, field, range, replacement);
}

bool YJIEditableLabeledValueCell::textFieldShouldClear(UITextField* field) {
    auto* delegate = _delegate.get();
    return !delegate || delegate->editableLabeledValueCell_textFieldShouldClear(this, field);
}

bool YJIEditableLabeledValueCell::textFieldShouldReturn(UITextField* field) {
    // Resigning ends the edit, which leads on to textFieldShouldEndEditing() and
    // textFieldDidEndEditing(). A delegate that answers false keeps the keyboard up.
    if (auto* delegate = _delegate.get(); !delegate || delegate->editableLabeledValueCell_textFieldShouldReturn(this, field))
        field->resignFirstResponder();
    // Never a line break.
    return false;
}
