// The editable frame as an accessibility container: no element itself, and, when asked for,
// one static-text element per laid-out line, built on the first question after layout.
#include "platform/CoreText/CTFrame.h"
#include "platform/CoreText/CTLine.h"
#include "platform/UIKit/UIAccessibility.h"
#include "ui-library/EditableFrame/YJIEditableFrame.h"

// Turns the laid-out lines into accessibility elements and answers the platform's questions about
// them. The count, lookup and index questions each run the builder first, which returns at once if
// an array is already stored, so their indices agree for as long as that array stays. Without a
// drawn frame nothing is built or stored, and a later question tries again.
void YJIEditableFrame::_updateAccessibilityElements() {
    if (!_linesAreIndividuallyAccessible || UIAccessibility::accessibilityElements() || !_drawnFrame)
        return;
    NSArray* frameLines = lines();
    Ref<NSMutableArray> elements = make<NSMutableArray>();
    for (NSUInteger i = 0; i < frameLines->count(); ++i) {
        auto* line = cast<CTLine>(frameLines->objectAtIndex(i));
        const CFRange range = CTLineGetStringRange(line);
        // The line's range counts from the start of the string that was laid out, so the text has
        // to come from that same snapshot.
        Ref<NSString> text = _immutableContent->string()->substringWithRange(
            NSMakeRange(NSUInteger(range.location), NSUInteger(range.length)));
        // The newline the snapshot ends with leaves an empty last line, which reads as nothing.
        if (text->isEqualToString(NS("\n")))
            continue;
        CGFloat ascent = 0, descent = 0, leading = 0;
        const CGFloat width = CGFloat(CTLineGetTypographicBounds(line, &ascent, &descent, &leading));
        // This needs the line index i: after a skipped line, the element's position in the array
        // is smaller.
        const CGPoint origin = lineOrigin(i);
        // The origin lies on the baseline, so the rectangle starts one descent below it. With a
        // baseline at 108, descent 4, ascent 16 and leading 2, it runs from 104 to 126.
        const CGRect textSpace = CGRectMake(_layoutOrigin.x + origin.x, _layoutOrigin.y + origin.y - descent, width,
                                            ascent + descent + leading);
        const CGRect inWindow = convertRect_toView(rectangleToView(textSpace), nullptr);
        Ref<UIAccessibilityElement> element = make<UIAccessibilityElement>(this);
        element->setIsAccessibilityElement(true);
        element->setAccessibilityFrame(inWindow);
        element->setAccessibilityValue(text.get());
        element->setAccessibilityTraits(element->accessibilityTraits() | UIAccessibilityTraitStaticText);
        elements->addObject(element.get());
    }
    // An empty result is stored too, which counts as built and stops further attempts.
    setAccessibilityElements(NSArray::arrayWithArray(elements.get()).get());
}

// The questions are const for the platform, but the answer is built on demand and kept.
NSInteger YJIEditableFrame::accessibilityElementCount() const {
    // With the flag off the answer is 0, even if an array is still stored.
    if (!_linesAreIndividuallyAccessible)
        return 0;
    const_cast<YJIEditableFrame*>(this)->_updateAccessibilityElements();
    NSArray* elements = UIAccessibility::accessibilityElements();
    return elements ? NSInteger(elements->count()) : 0;
}

NSObject* YJIEditableFrame::accessibilityElementAtIndex(NSInteger index) const {
    if (!_linesAreIndividuallyAccessible)
        return nullptr;
    const_cast<YJIEditableFrame*>(this)->_updateAccessibilityElements();
    NSArray* elements = UIAccessibility::accessibilityElements();
    // With three elements, only 0 to 2 pass.
    if (!elements || index < 0 || NSUInteger(index) >= elements->count())
        return nullptr;
    return elements->objectAtIndex(NSUInteger(index));
}

NSInteger YJIEditableFrame::indexOfAccessibilityElement(NSObject* element) const {
    if (!_linesAreIndividuallyAccessible)
        return NSNotFound;
    const_cast<YJIEditableFrame*>(this)->_updateAccessibilityElements();
    NSArray* elements = UIAccessibility::accessibilityElements();
    // A missing array and an unknown element both end as NSNotFound.
    const NSUInteger index = elements ? elements->indexOfObject(element) : NSUInteger(NSNotFound);
    return index == NSUInteger(NSNotFound) ? NSNotFound : NSInteger(index);
}
