#pragma once
// A label that changes font and shadow colour with its highlighted state: each pair applies only
// when both of its values are set, so a label with a highlighted font alone keeps its font.
#include "platform/UIKit/UILabel.h"

class VornLabel : public UILabel {
    VORN_DECLARE_CLASS(VornLabel)
public:
    using UILabel::UILabel;

    UIFont* normalFont() const { return _normalFont.get(); }
    void setNormalFont(UIFont* font) { _normalFont = font; }
    UIFont* highlightedFont() const { return _highlightedFont.get(); }
    void setHighlightedFont(UIFont* font) { _highlightedFont = font; }
    UIColor* normalTextShadowColor() const { return _normalTextShadowColor.get(); }
    void setNormalTextShadowColor(UIColor* color) { _normalTextShadowColor = color; }
    UIColor* highlightedTextShadowColor() const { return _highlightedTextShadowColor.get(); }
    void setHighlightedTextShadowColor(UIColor* color) { _highlightedTextShadowColor = color; }

    void setHighlighted(bool highlighted) override;

private:
    Ref<UIFont> _normalFont;
    Ref<UIFont> _highlightedFont;
    Ref<UIColor> _normalTextShadowColor;
    Ref<UIColor> _highlightedTextShadowColor;
};
