#pragma once
// A strip of sample text in the attributes of the inspected text where it starts first, over
// the text's background colour; it reaches the pane's top and sides.
#include "platform/Foundation/NSAttributedString.h"
#include "ui-library/iPad/Inspectors/YJIInspectorSlice.h"
#include "ui-library/iPad/Inspectors/YJIInspectorTextExampleView.h"

// The sample text.
inline constexpr NSString* YJITextExampleString = NS("Hwæt! We Gardena in geardagum");

class YJITextExampleInspectorSlice : public YJIInspectorSlice {
    VORN_DECLARE_CLASS(YJITextExampleInspectorSlice)
public:
    YJITextExampleInspectorSlice() = default;

    YJIInspectorTextExampleView* exampleView() { return cast<YJIInspectorTextExampleView>(view()); }

    void loadView() override;
    // Text ranges of an editable frame.
    bool isAppropriateForInspectedObject(NSObject* object) override;
    CGFloat paddingToInspectorTop() override { return 0; }
    CGFloat paddingToInspectorSides() override { return 0; }
    void updateInterfaceFromInspectedObjects(YJIInspectorUpdateReason reason) override;
    // Null without a span to take the attributes from.
    Ref<NSAttributedString> makeExampleAttributedString();
};
