#pragma once
// The map's bubble with a button: a one-line text on the bubble artwork and, at its right end, a
// button whose touch sends searchFromMapSpan: to the delegate ("Search again in this area" and
// its Search button). The delegate is not held; disable cuts it off and takes the bubble away.
// It stands centred, 25 points above the bottom of its parent.
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UIFont.h"

class ActionableInstructionView : public UIView {
    VORN_DECLARE_CLASS(ActionableInstructionView)
public:
    static constexpr CGFloat CornerRadius = 10;
    static constexpr CGFloat FontSize = 18;
    static constexpr CGFloat ButtonFontSize = 12;
    static constexpr CGFloat BottomMargin = 25;
    static constexpr const char* ButtonAction = "searchFromMapSpan:";

    ActionableInstructionView() : ActionableInstructionView(CGRectZero) {}
    explicit ActionableInstructionView(CGRect frame);

    static UIFont* font();
    static UIImage* bubbleImage();
    static UIImage* buttonImage();

    NSObject* delegate() const { return _delegate; }
    void setDelegate(NSObject* delegate);
    NSString* instruction() const { return _instruction.get(); }
    void setInstruction(NSString* instruction);
    NSString* actionButtonTitle() const { return _actionButtonTitle.get(); }
    void setActionButtonTitle(NSString* title);
    UIButton* button() const { return _button.get(); }
    void setButton(UIButton* button) { _button = button; }

    CGSize buttonSize() const;
    CGSize sizeThatFits(CGSize size) override;
    void layoutSubviews() override;
    void drawRect(CGRect rect) override;
    void viewDidRotate();
    void disable();

private:
    NSObject* _delegate = nullptr;
    Ref<NSString> _instruction;
    Ref<NSString> _actionButtonTitle;
    Ref<UIButton> _button;
};
