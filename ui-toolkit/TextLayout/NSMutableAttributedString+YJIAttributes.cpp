/*
 * Changes one attribute over a range in two passes: the first copies and edits the dictionary of
 * each run, the second writes them back.
 */
#include "ui-toolkit/TextLayout/NSMutableAttributedString+YJIAttributes.h"

#include <vector>

void YJISetAttribute(NSMutableAttributedString* string, NSString* name, NSObject* value, NSRange range) {
    if (!string || !name)
        return;
    // A range reaching past the text is cut at its end.
    const NSUInteger end = std::min(NSMaxRange(range), string->length());
    // Each run's new attributes are worked out before any is set, since setting merges runs.
    std::vector<std::pair<NSRange, Ref<NSMutableDictionary>>> changes;
    for (NSUInteger at = range.location; at < end;) {
        NSRange run{};
        NSDictionary* attributes = string->attributesAtIndex_effectiveRange(at, &run);
        Ref<NSMutableDictionary> changed = NSMutableDictionary::dictionaryWithDictionary(attributes);
        if (value)
            changed->setObject_forKey(value, name);
        else
            changed->removeObjectForKey(name);
        // The run may begin before the range or end after it. With runs 0-5 and 5-10 and a range
        // 3-7, the parts are 3-5 and 5-7.
        const NSUInteger runEnd = std::min(NSMaxRange(run), end);
        changes.emplace_back(NSMakeRange(at, runEnd - at), changed);
        at = runEnd;
    }
    string->beginEditing();
    for (const auto& [part, attributes] : changes)
        string->setAttributes_range(attributes.get(), part);
    string->endEditing();
}
