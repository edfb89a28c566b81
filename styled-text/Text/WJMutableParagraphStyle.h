#pragma once
// A paragraph style whose values change through setters.
#include "styled-text/Text/WJParagraphStyle.h"

class WJMutableParagraphStyle : public WJParagraphStyle {
    VORN_DECLARE_CLASS(WJMutableParagraphStyle)
public:
    WJMutableParagraphStyle() = default;
    explicit WJMutableParagraphStyle(WJParagraphStyle* style) : WJParagraphStyle(style) {}

    // A new mutable copy of the shared default style on each call.
    static Ref<WJMutableParagraphStyle> defaultParagraphStyle();

    void setLineSpacing(float value) { _lineSpacing = value; }
    void setParagraphSpacing(float value) { _paragraphSpacing = value; }
    void setAlignment(uint32_t value) { _alignment = value; }
    void setFirstLineHeadIndent(float value) { _firstLineHeadIndent = value; }
    void setHeadIndent(float value) { _headIndent = value; }
    void setTailIndent(float value) { _tailIndent = value; }
    void setMinimumLineHeight(float value) { _minimumLineHeight = value; }
    void setMaximumLineHeight(float value) { _maximumLineHeight = value; }
    void setBaseWritingDirection(int32_t value) { _baseWritingDirection = value; }
    void setLineHeightMultiple(float value) { _lineHeightMultiple = value; }
    void setParagraphSpacingBefore(float value) { _paragraphSpacingBefore = value; }
    void setDefaultTabInterval(float value) { _defaultTabInterval = value; }
    // Keeps a copy of the array of WJTextTab.
    void setTabStops(NSArray* tabStops);

    // An immutable style of the values as they are now, which later changes leave alone.
    id copy() override;
};
