/*
 * Runs a text field inside a labeled row and routes the field's events to the cell's delegate, and
 * at the end of editing also to a target. The field is made on the first label layout, which the
 * constructor triggers, so the other methods can rely on it. Beginning to edit makes the cell hold
 * a reference to itself, and the end of editing schedules its release, so the two must stay paired
 * through the editing flag.
 */
#include "app/Classes/Editors/EditableLabeledValueCell.h"

#include "app/Classes/Editors/TargetAction.h"
#include "app/UIKit-Extensions/UIView+VornExtensions.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/NSObject+NSDelayedPerforming.h"
#include "platform/UIKit/UITableView.h"
#include "platform/UIKit/UITapGestureRecognizer.h"

VORN_DEFINE_CLASS(EditableLabeledValueCell, LabeledValueCell)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool editableCellActionRegistered =
    registerMethod<&EditableLabeledValueCell::beginEditingValue>(EditableLabeledValueCell::classObject(),
                                                                 "beginEditingValue");
VORN_LOAD_TIME_REGISTRATION_END

EditableLabeledValueCell::EditableLabeledValueCell(CGRect frame) : LabeledValueCell(frame) { labelChanged(); }

// The notification block captures a bare this and the field keeps the cell as its delegate, so
// both ties are cut here along with a pending delayed release.
EditableLabeledValueCell::~EditableLabeledValueCell() {
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    NSObject_NSDelayedPerforming::cancelPreviousPerformRequestsWithTarget(this);
    if (_valueField)
        _valueField->setDelegate(nullptr);
}

Ref<NSString> EditableLabeledValueCell::value() const { return _valueField ? Ref<NSString>(_valueField->text()) : nullptr; }

void EditableLabeledValueCell::setValue(NSString* value) { _valueField->setText(value); }

// Runs once from the constructor to build the field and again on later label changes, when only
// the frame moves. The early return keeps text, observer and gesture from being set up twice.
void EditableLabeledValueCell::labelChanged() {
    LabeledValueCell::labelChanged();
    const CGRect fieldFrame = valueRectForString_labelRect(SampleValue, labelRect());
    if (_valueField) {
        _valueField->setFrame(fieldFrame);
        return;
    }
    _valueField = make<UITextField>(fieldFrame);
    _valueField->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin |
                                     UIViewAutoresizingFlexibleBottomMargin);
    _valueField->setFont(valueFontForStyle(style()).get());
    // The base class is named explicitly because this class's own override returns null.
    _valueField->setPlaceholder(LabeledValueCell::valuePlaceholder().get());
    _valueField->setReturnKeyType(UIReturnKeyDone);
    _valueField->setDelegate(this);
    // Passing the field as the object limits the observer to this field; otherwise typing in
    // another row would report here too.
    NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
        this, [this](NSNotification* notification) { textFieldDidChange(notification); },
        UITextFieldTextDidChangeNotification, _valueField.get());
    addGestureRecognizer(make<UITapGestureRecognizer>(this, "beginEditingValue").get());
    addSubview(_valueField.get());
}

void EditableLabeledValueCell::setSnippetExpansionDelegate(NSObject* wrapper) {
    _snippetExpansionDelegate = wrapper;
    // Null, or an object that is no text field delegate, gives a null cast, and the cell becomes
    // the delegate again.
    auto* wrapperDelegate = dynamic_cast<UITextFieldDelegate*>(wrapper);
    _valueField->setDelegate(wrapperDelegate ? wrapperDelegate : this);
}

void EditableLabeledValueCell::beginEditingValue() { _valueField->becomeFirstResponder(); }

bool EditableLabeledValueCell::textFieldShouldBeginEditing(UITextField* textField) {
    // An empty optional does not compare equal to false, so only an explicit no stops editing.
    if (_delegate && _delegate->editableLabeledValueCell_textFieldShouldBeginEditing(this, textField) == false)
        return false;
    // Brings the row to the top of its table before editing starts; a cell outside a table, or one
    // without an index path, is left where it is.
    if (UITableViewCell* cell = enclosingTableViewCell(this)) {
        UITableView* table = cell->tableView();
        if (Ref<NSIndexPath> row = table ? table->indexPathForCell(cell) : nullptr)
            table->scrollToRowAtIndexPath_atScrollPosition_animated(row.get(), UITableViewScrollPositionTop, true);
    }
    return true;
}

void EditableLabeledValueCell::textFieldDidBeginEditing(UITextField* textField) {
    // The flag keeps a repeated begin from taking the hold again. The hold is a deliberate cycle
    // that lasts until releaseEditingReference breaks it.
    if (!_isEditing) {
        _isEditing = true;
        _editingReference = this;
    }
    if (_delegate)
        _delegate->editableLabeledValueCell_textFieldDidBeginEditing(this, textField);
    setNeedsDisplay();
}

bool EditableLabeledValueCell::textFieldShouldEndEditing(UITextField* textField) {
    return !_delegate || _delegate->editableLabeledValueCell_textFieldShouldEndEditing(this, textField).value_or(true);
}

bool EditableLabeledValueCell::textField_shouldChangeCharactersInRange_replacementString(UITextField* textField,
                                                                                         NSRange range,
                                                                                         NSString* string) {
    return !_delegate ||
           _delegate->editableLabeledValueCell_textField_shouldChangeCharactersInRange_replacementString(this, textField,
                                                                                                         range, string)
               .value_or(true);
}

bool EditableLabeledValueCell::textFieldShouldClear(UITextField* textField) {
    return !_delegate || _delegate->editableLabeledValueCell_textFieldShouldClear(this, textField).value_or(true);
}

void EditableLabeledValueCell::textFieldDidChange(NSNotification* notification) {
    if (_delegate)
        _delegate->editableLabeledValueCell_textFieldDidChange(this, cast<UITextField>(notification->object()));
}

void EditableLabeledValueCell::textFieldDidEndEditing(UITextField* textField) {
    // The delegate or the target may drop the last outside reference to the cell, and members are
    // still used after both calls.
    Ref<EditableLabeledValueCell> hold = this;
    if (_delegate)
        _delegate->editableLabeledValueCell_textFieldDidEndEditing(this, textField);
    // The delegate hears of the end before the target does, so an action handler sees whatever the
    // delegate has already changed.
    sendActionToTarget(_action, _target, this);
    setNeedsDisplay();
    if (_isEditing) {
        _isEditing = false;
        // A delay of 0 puts the release on a later run loop pass instead of inside the field's own
        // callback. The common modes let it run during scrolling as well.
        static const Selector release("_releaseEditingReference", &EditableLabeledValueCell::releaseEditingReference);
        performSelector_withObject_afterDelay_inModes(this, release, nullptr, 0,
                                                      NSArray::arrayWithObject(NSRunLoopCommonModes).get());
    }
}

void EditableLabeledValueCell::releaseEditingReference() {
    // Editing may have begun again in the same event; that visit keeps its hold.
    if (!_isEditing)
        _editingReference = nullptr;
}

bool EditableLabeledValueCell::textFieldShouldReturn(UITextField* textField) {
    // No delegate or no answer counts as yes; only an explicit false keeps the keyboard up.
    if (!_delegate || _delegate->editableLabeledValueCell_textFieldShouldReturn(this, textField).value_or(true))
        textField->resignFirstResponder();
    return false;
}
