/*
 * Translates indices between the stored text and the snapshot that is laid out, where a run of
 * several characters can be shown as one placeholder. rebuild walks the snapshot and records the
 * collapsed runs in ascending order; the lookups walk that list and add up how many characters the
 * runs passed so far have lost. Without recorded runs, both range translations hand their input
 * back.
 */
#include "ui-library/EditableFrame/YJIEditableFrameIndexMap.h"

#include "ui-library/TextLayout/YJICreateTransformedAttributedString.h"

void YJIEditableFrameIndexMap::rebuild(NSAttributedString* text, NSAttributedString* snapshot) {
    _runs.clear();
    if (!text || !snapshot)
        return;
    NSUInteger shift = 0;
    for (NSUInteger at = 0; at < snapshot->length();) {
        NSRange run{};
        NSDictionary* attributes = snapshot->attributesAtIndex_effectiveRange(at, &run);
        if (!attributes->objectForKey(YJICTLineAttachmentAttributeName)) {
            at = NSMaxRange(run);
            continue;
        }
        // Each placeholder of the run stands for one run of the text, starting where it lands.
        for (NSUInteger placeholder = run.location; placeholder < NSMaxRange(run); ++placeholder) {
            // Take "abXYZc" shown as "ab", a placeholder and "c". The placeholder is at 2 and
            // shift is 0, so the run starts at 2 with length 3, and shift becomes 2 for what
            // follows.
            const NSUInteger textStart = placeholder + shift;
            if (textStart >= text->length())
                break;
            NSRange source{};
            text->attributesAtIndex_effectiveRange(textStart, &source);
            // Counted from where the placeholder lands, since the effective range may begin
            // earlier.
            const NSUInteger textLength = NSMaxRange(source) - textStart;
            _runs.push_back({textStart, textLength, placeholder});
            shift += textLength - 1;
        }
        at = NSMaxRange(run);
    }
}

NSUInteger YJIEditableFrameIndexMap::displayIndex(NSUInteger textIndex) const {
    NSUInteger shift = 0;
    for (const CollapsedRun& run : _runs) {
        // The start of a run maps to the placeholder itself. In the example above, 2 gives 2, 3
        // and 4 give 3, and 5 gives 5 - 2 = 3.
        if (textIndex <= run.textStart)
            break;
        if (textIndex < run.textStart + run.textLength)
            return run.displayIndex + 1;
        shift += run.textLength - 1;
    }
    return textIndex - shift;
}

NSUInteger YJIEditableFrameIndexMap::textIndex(NSUInteger displayIndex) const {
    NSUInteger shift = 0;
    for (const CollapsedRun& run : _runs) {
        // An index at the placeholder maps to the run's start, one past it to the run's end: 2
        // gives 2 and 3 gives 5.
        if (displayIndex <= run.displayIndex)
            break;
        shift += run.textLength - 1;
    }
    return displayIndex + shift;
}

NSRange YJIEditableFrameIndexMap::displayRange(NSRange textRange) const {
    if (isIdentity())
        return textRange;
    // In the same example {3, 1} lies within the run: start is 3, which maps back to 5, so first
    // steps back to 2 and the result is {2, 1}.
    const NSUInteger start = displayIndex(textRange.location);
    // A range that starts inside a collapsed run still covers its placeholder.
    const NSUInteger first = textRange.length && start > 0 && textIndex(start) > textRange.location ? start - 1 : start;
    return NSMakeRange(first, displayIndex(NSMaxRange(textRange)) - first);
}

NSRange YJIEditableFrameIndexMap::textRange(NSRange displayRange) const {
    if (isIdentity())
        return displayRange;
    const NSUInteger start = textIndex(displayRange.location);
    return NSMakeRange(start, textIndex(NSMaxRange(displayRange)) - start);
}
