#pragma once
// Bold, italic, underline and, when asked for, strikethrough of the inspected text as a row of
// segments that toggle on their own. A segment shows on when any object has the attribute; a
// press gives every object the opposite of the first object's state.
#include <atomic>
#include <vector>

#include "styled-text/Text/WJFontDescriptor.h"
#include "ui-library/iPad/Inspectors/YJIInspectorSegmentedControl.h"
#include "ui-library/iPad/Inspectors/YJIInspectorSlice.h"

enum YJIFontAttributeButtonType : NSInteger {
    YJIFontAttributeButtonTypeBold = 0,
    YJIFontAttributeButtonTypeItalic = 1,
    YJIFontAttributeButtonTypeUnderline = 2,
    YJIFontAttributeButtonTypeStrikethrough = 3,
};

class YJIFontAttributesInspectorSlice : public YJIInspectorSlice {
    VORN_DECLARE_CLASS(YJIFontAttributesInspectorSlice)
public:
    YJIFontAttributesInspectorSlice() = default;

    YJIInspectorSegmentedControl* fontAttributeSegmentedControl() const { return _fontAttributeSegmentedControl; }
    // Null for a type without a segment.
    YJIInspectorSegmentedControlButton* fontAttributeButtonForType(NSInteger type) const;
    bool showStrikethrough() const { return _showStrikethrough; }
    // Takes effect when the view is made.
    void setShowStrikethrough(bool show) { _showStrikethrough = show; }

    void loadView() override;
    bool isAppropriateForInspectedObject(NSObject* object) override;
    void updateInterfaceFromInspectedObjects(YJIInspectorUpdateReason reason) override;
    void updateFontAttributeButtonsWithFontDescriptors(const std::vector<Ref<WJFontDescriptor>>& descriptors);

    void _toggleBold(NSObject* sender);
    void _toggleItalic(NSObject* sender);
    void _toggleUnderline(NSObject* sender);
    void _toggleStrikethrough(NSObject* sender);

private:
    void toggleTrait(bool (WJFontDescriptor::*read)(), Ref<WJFontDescriptor> (WJFontDescriptor::*derive)(bool));
    void toggleLineStyle(bool underline);

    Ref<YJIInspectorSegmentedControl> _fontAttributeSegmentedControl;
    Ref<YJIInspectorSegmentedControlButton> _boldFontAttributeButton;
    Ref<YJIInspectorSegmentedControlButton> _italicFontAttributeButton;
    Ref<YJIInspectorSegmentedControlButton> _underlineFontAttributeButton;
    Ref<YJIInspectorSegmentedControlButton> _strikethroughFontAttributeButton;
    std::atomic<bool> _showStrikethrough{false};
};
