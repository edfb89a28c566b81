/*
 * Builds sample text from the inspected span that starts first and hands it to the example view
 * when the interface is updated. The attributes come from the span's editable frame; a background
 * colour among them is taken out of the string and given to the view as its own background.
 * Without such a span or frame the view keeps what it showed before.
 */
#include "ui-library/iPad/Inspectors/YJITextExampleInspectorSlice.h"

#include "foundation/OpenStepExtensions/NSMutableAttributedString+TQExtensions.h"
#include "platform/CoreGraphics/CGColor.h"
#include "styled-text/Text/WJTextAttributeNames.h"
#include "ui-library/EditableFrame/YJEFTextSpan.h"
#include "ui-library/EditableFrame/YJIEditableFrame.h"

VORN_DEFINE_CLASS(YJITextExampleInspectorSlice, YJIInspectorSlice)

namespace {
constexpr CGFloat ExampleHeight = 48;
}

void YJITextExampleInspectorSlice::loadView() {
    setView(make<YJIInspectorTextExampleView>(CGRectMake(0, 0, YJIInspectorContentWidth, ExampleHeight)));
}

bool YJITextExampleInspectorSlice::isAppropriateForInspectedObject(NSObject* object) {
    return cast<YJEFTextRange>(object) != nullptr;
}

Ref<NSAttributedString> YJITextExampleInspectorSlice::makeExampleAttributedString() {
    YJEFTextSpan* first = nullptr;
    eachAppropriateObjectForInspection([&](NSObject* each) {
        auto* span = cast<YJEFTextSpan>(each);
        // The result does not depend on the order of the objects: starts at 12, 3 and 7 leave the
        // span at 3, and of two equal starts the one met first stays.
        if (span && (!first || span->nsRange().location < first->nsRange().location))
            first = span;
    });
    auto* frame = first ? dynamic_cast<YJIEditableFrame*>(first->frame()) : nullptr;
    if (!frame)
        return nullptr;
    return make<NSAttributedString>(YJITextExampleString, frame->attributesInRange(first));
}

void YJITextExampleInspectorSlice::updateInterfaceFromInspectedObjects(YJIInspectorUpdateReason reason) {
    YJIInspectorSlice::updateInterfaceFromInspectedObjects(reason);
    Ref<NSAttributedString> text = makeExampleAttributedString();
    // Index 0 is read below, which needs at least one character.
    if (!text || text->length() == 0)
        return;
    Ref<HVColor> background = HVColor::clearColor();
    // One dictionary covers the whole string, so its first character speaks for all of it.
    auto* color = cast<CGColor>(text->attributesAtIndex_effectiveRange(0, nullptr)->objectForKey(WJBackgroundColorAttributeName));
    if (color) {
        background = HVColor::colorWithCGColor(color);
        Ref<NSMutableAttributedString> withoutBackground = make<NSMutableAttributedString>(text.get());
        setAttribute_value_inRange(withoutBackground, WJBackgroundColorAttributeName, nullptr,
                                   NSMakeRange(0, withoutBackground->length()));
        text = withoutBackground.get();
    }
    YJIInspectorTextExampleView* view = exampleView();
    view->setAttributedString(text);
    view->setStyleBackgroundColor(background);
}
