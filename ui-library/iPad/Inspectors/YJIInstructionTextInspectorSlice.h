/*
 * Keeps a copy of the text and takes the height from the label that shows it, so a slice whose
 * view is not loaded asks for no height.
 */
#pragma once
// A centred paragraph of guidance between other slices, as high as its text needs.
#include "platform/UIKit/UILabel.h"
#include "ui-library/iPad/Inspectors/YJIInspectorSlice.h"

class YJIInstructionTextInspectorSlice : public YJIInspectorSlice {
    VORN_DECLARE_CLASS(YJIInstructionTextInspectorSlice)
public:
    using YJIInspectorSlice::YJIInspectorSlice;
    static Ref<YJIInstructionTextInspectorSlice> sliceWithInstructionText(NSString* text);

    NSString* instructionText() const { return _instructionText.get(); }
    void setInstructionText(NSString* text);

    bool isAppropriateForInspectedObject(NSObject*) override { return true; }
    CGFloat minimumHeightForWidth(CGFloat width) override;
    // Six more points on each side make the text 12 narrower than a slice with the usual padding.
    CGFloat paddingToInspectorSides() override { return YJIInspectorSlice::paddingToInspectorSides() + 6; }
    void loadView() override;

private:
    Ref<NSString> _instructionText;
};
