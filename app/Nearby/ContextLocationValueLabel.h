#pragma once
// The caption of a context's working place: its type ("address", a contact's name...) in bold
// and its value, on one line when both fit with 5 points between them, else the type wrapped
// and centred with the value below it, truncated at its end. An empty type shows the value
// alone; nothing shows without a type.
#include "platform/UIKit/UIView.h"

class UIFont;

class ContextLocationValueLabel : public UIView {
    VORN_DECLARE_CLASS(ContextLocationValueLabel)
public:
    static constexpr CGFloat FontSize = 16;
    static constexpr CGFloat PairGap = 5;
    // How far down the text starts when not centred, in a view at least TopSlack taller.
    static constexpr CGFloat TopInset = 20;
    static constexpr CGFloat TopSlack = 40;

    ContextLocationValueLabel() : ContextLocationValueLabel(CGRectZero) {}
    explicit ContextLocationValueLabel(CGRect frame);

    NSString* type() const { return _type.get(); }
    void setType(NSString* type);
    NSString* value() const { return _value.get(); }
    void setValue(NSString* value);
    bool drawsVerticallyCenter() const { return _drawsVerticallyCenter; }
    void setDrawsVerticallyCenter(bool centers);

    void setFrame(CGRect frame) override;
    void drawRect(CGRect rect) override;

    static Ref<UIFont> typeFont();
    static Ref<UIFont> valueFont();

private:
    Ref<NSString> _type;
    Ref<NSString> _value;
    bool _drawsVerticallyCenter = true;
};
