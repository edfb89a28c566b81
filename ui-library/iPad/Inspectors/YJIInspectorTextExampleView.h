#pragma once
// A strip of sample text drawn in the inspected text's attributes, centred, over the text's
// background colour (on a checkerboard when that colour is see-through) or white, with a thin
// shadow along its bottom.
#include "platform/Foundation/NSAttributedString.h"
#include "styled-text/Color/HVColor.h"
#include "ui-library/TextLayout/YJITextLayout.h"
#include "ui-library/iPad/Inspectors/YJIBorderEdgeInsets.h"
#include "ui-toolkit/Views/YJIGradientView.h"

class YJIInspectorTextExampleView : public UIView, public YJIBorderEdgeInsets {
    VORN_DECLARE_CLASS(YJIInspectorTextExampleView)
public:
    // The height of the shadow along the bottom.
    static constexpr CGFloat BottomShadowHeight = 4;
    // The room the sample text is laid out in, both ways.
    static constexpr CGFloat LayoutConstraint = 100000;

    YJIInspectorTextExampleView() : YJIInspectorTextExampleView(CGRectZero) {}
    explicit YJIInspectorTextExampleView(CGRect frame);

    HVColor* styleBackgroundColor() const { return _styleBackgroundColor; }
    // Redraws only for a colour that differs; no colour and the null object count as one.
    void setStyleBackgroundColor(HVColor* color);
    NSAttributedString* attributedString() const { return _attributedString; }
    // Lays the text out again and redraws, only for text that differs.
    void setAttributedString(NSAttributedString* string);
    YJITextLayout* textLayout() const { return _textLayout; }
    YJIGradientView* bottomGradientView() const { return _bottomGradientView; }

    UIEdgeInsets borderEdgeInsets() const override { return UIEdgeInsetsMake(0, 0, 0, 0); }
    void layoutSubviews() override;
    void drawRect(CGRect rect) override;

private:
    Ref<YJITextLayout> _textLayout;
    Ref<YJIGradientView> _bottomGradientView;
    Ref<HVColor> _styleBackgroundColor;
    Ref<NSAttributedString> _attributedString;
};
