#pragma once
// The item editor's name field: its text inset 20 points from each side, and a one-point line
// in the editor's border colour along its bottom unless the editor switches it off.
#include "platform/UIKit/UITextField.h"

class ItemEditorNameEditField : public UITextField {
    VORN_DECLARE_CLASS(ItemEditorNameEditField)
public:
    static constexpr CGFloat TextInset = 20;

    explicit ItemEditorNameEditField(CGRect frame = CGRectZero) : UITextField(frame) {}

    bool drawsBottomBorder() const { return _drawsBottomBorder; }
    void setDrawsBottomBorder(bool draws);

    CGRect textRectForBounds(CGRect bounds) override;
    CGRect editingRectForBounds(CGRect bounds) override;
    void drawRect(CGRect rect) override;

private:
    bool _drawsBottomBorder = true;
};
