/*
 * Splits attributed strings at a separator and looks up one attribute across a range or a whole
 * string. The lookups move from one attribute run to the next instead of unit by unit: attributeAt
 * reports the run around an index, and its end is the next index to ask about.
 */
#include "foundation/OpenStepExtensions/NSAttributedString+TQExtensions.h"

#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSNull.h"

namespace {

NSObject* attributeAt(NSAttributedString* string, NSString* name, NSUInteger index, NSRange* run) {
    return string->attributesAtIndex_effectiveRange(index, run)->objectForKey(name);
}

}  // namespace

Ref<NSAttributedString> NSAttributedString_TQExtensions::initWithString_attributeName_attributeValue(
    NSString* string, NSString* name, NSObject* value) {
    return make<NSAttributedString>(string, NSDictionary::dictionaryWithObject_forKey(value, name));
}

Ref<NSArray> componentsSeparatedByString(NSAttributedString* self, NSString* separator) {
    if (!self)
        return nullptr;
    auto pieces = NSMutableArray::array();
    std::u16string_view text = self->characters();
    std::u16string_view target = separator ? separator->characters() : std::u16string_view();
    size_t start = 0;
    // An empty target would be found at start without moving it, and the loop would never end.
    if (!target.empty()) {
        for (size_t found = text.find(target); found != std::u16string_view::npos; found = text.find(target, start)) {
            pieces->addObject(self->attributedSubstringFromRange(
                NSMakeRange(NSUIntegerFromSize(start), NSUIntegerFromSize(found - start))));
            start = found + target.size();
        }
    }
    // The tail is added unconditionally, so the result has one piece more than there are
    // separators: ",x," gives the ranges (0,0), (1,1) and (3,0).
    pieces->addObject(self->attributedSubstringFromRange(
        NSMakeRange(NSUIntegerFromSize(start), NSUIntegerFromSize(text.size() - start))));
    return pieces;
}

Ref<NSSet> valuesOfAttribute_inRange(NSAttributedString* self, NSString* name, NSRange range) {
    if (!self)
        return nullptr;
    if (range.length == 0)
        return NSSet::set();
    // Stays null until a second distinct value turns up; a single value needs no mutable set.
    Ref<NSMutableSet> values;
    NSObject* firstValue = nullptr;
    NSRange run;
    for (NSUInteger index = range.location;; index = NSMaxRange(run)) {
        NSObject* value = attributeAt(self, name, index, &run);
        if (!value)
            value = NSNull::null();
        if (!firstValue) {
            firstValue = value;
        } else if (!values && !firstValue->isEqual(value)) {
            values = NSMutableSet::set();
            values->addObject(firstValue);
        }
        if (values)
            values->addObject(value);
        // Leaving here, before the index moves on, keeps it from reaching the end of the string,
        // where there are no attributes to ask for.
        if (NSMaxRange(run) >= NSMaxRange(range))
            break;
    }
    return values ? Ref<NSSet>(values) : NSSet::setWithObject(firstValue);
}

bool hasAttribute(NSAttributedString* self, NSString* name) {
    if (!self)
        return false;
    NSRange run;
    for (NSUInteger index = 0; index < self->length(); index = NSMaxRange(run))
        if (attributeAt(self, name, index, &run))
            return true;
    return false;
}
