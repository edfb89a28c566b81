/*
 * Shows a text in a label that is made when the view loads. The text may be set before or after
 * that: it is kept in a field, which loadView reads, and a later change goes straight to the
 * label.
 */
#include "ui-library/iPad/Inspectors/YJIInstructionTextInspectorSlice.h"

#include "ui-library/iPad/Inspectors/YJIInspectorLook.h"

VORN_DEFINE_CLASS(YJIInstructionTextInspectorSlice, YJIInspectorSlice)

Ref<YJIInstructionTextInspectorSlice> YJIInstructionTextInspectorSlice::sliceWithInstructionText(NSString* text) {
    Ref<YJIInstructionTextInspectorSlice> slice = make<YJIInstructionTextInspectorSlice>();
    slice->setInstructionText(text);
    return slice;
}

void YJIInstructionTextInspectorSlice::setInstructionText(NSString* text) {
    // Two nulls or two equal texts change nothing, which saves a needless resize.
    if (text == _instructionText.get() || (text && _instructionText && text->isEqual(_instructionText)))
        return;
    _instructionText = text ? cast<NSString>(text->copy()) : nullptr;
    if (!isViewLoaded())
        return;
    cast<UILabel>(view())->setText(_instructionText);
    sizeChanged();
}

CGFloat YJIInstructionTextInspectorSlice::minimumHeightForWidth(CGFloat width) {
    if (!isViewLoaded())
        return 0;
    return view()->sizeThatFits(CGSizeMake(width, 0)).height;
}

void YJIInstructionTextInspectorSlice::loadView() {
    Ref<UILabel> label = make<UILabel>(CGRectMake(0, 0, 320, 0));
    applyStyle(label, 1);
    label->setNumberOfLines(0);
    label->setTextAlignment(NSTextAlignmentCenter);
    label->setLineBreakMode(NSLineBreakByWordWrapping);
    label->setText(_instructionText);
    setView(label);
    // Announced after setView, because minimumHeightForWidth answers 0 until there is a view.
    sizeChanged();
}
