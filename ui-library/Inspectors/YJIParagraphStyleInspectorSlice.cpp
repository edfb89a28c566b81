/*
 * Reads and writes the alignment of objects through the paragraph inspection protocol. Reading
 * turns each object's alignment into a name, which the base class merges into the well's text.
 * Writing gives each object a changed copy of its own style, between the inspector's change
 * notices.
 */
#include "ui-library/Inspectors/YJIParagraphStyleInspectorSlice.h"

#include <iterator>

#include "styled-text/Text/WJMutableParagraphStyle.h"
#include "styled-text/Text/YJIInspection.h"
#include "ui-library/Inspectors/YJIInspectorSliceSupport.h"

VORN_DEFINE_CLASS(YJIParagraphStyleInspectorSlice, YJILabelledValueInspectorSlice)

bool YJIParagraphStyleInspectorSlice::isAppropriateForInspectedObject(NSObject* object) {
    // The other methods use the result of their protocol cast without a check, so they rely on
    // this filter having run first.
    return YJIAnswersInspectionProtocol<YJIParagraphInspection>(object, this);
}

Ref<NSString> YJIParagraphStyleInspectorSlice::valueTextForObject(NSObject* object) {
    // The order follows CoreText's alignment values, which serve as the index: 2 gives "Center".
    NSString* const names[] = {NS("Left"), NS("Right"), NS("Center"), NS("Justified"), NS("Natural")};
    Ref<WJParagraphStyle> style = dynamic_cast<YJIParagraphInspection*>(object)->paragraphStyleForInspectorSlice(this);
    // An object without a style counts as natural, and so does a value past the table: 7 is not
    // below 5 and gives "Natural".
    const uint32_t alignment = style ? style->alignment() : uint32_t(kCTTextAlignmentNatural);
    return alignment < std::size(names) ? names[alignment] : NS("Natural");
}

void YJIParagraphStyleInspectorSlice::setAlignment(uint32_t alignment) {
    YJIChangeEachAppropriateObject(this, [&](NSObject* object) {
        auto* paragraph = dynamic_cast<YJIParagraphInspection*>(object);
        Ref<WJParagraphStyle> style = paragraph->paragraphStyleForInspectorSlice(this);
        // A fresh mutable style is built from the old one, so other text sharing the old style
        // keeps its alignment. Without an old style the change starts from the defaults.
        Ref<WJMutableParagraphStyle> changed =
            style ? make<WJMutableParagraphStyle>(style.get()) : make<WJMutableParagraphStyle>();
        changed->setAlignment(alignment);
        paragraph->setParagraphStyle_fromInspectorSlice(changed.get(), this);
    });
}
