/*
 * Forwards text changes to a mutable attributed string and reports them to the base class. Each
 * change is made in the contents first and reported afterwards, with the range as it was before
 * the change.
 */
#include "styled-text/Text/WJConcreteTextStorage.h"

#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(WJConcreteTextStorage, WJTextStorage_)

WJConcreteTextStorage::WJConcreteTextStorage(NSString* string, NSDictionary* attributes)
    : WJConcreteTextStorage(make<NSAttributedString>(string ? string : NS(""), attributes).get()) {}

WJConcreteTextStorage::WJConcreteTextStorage(NSAttributedString* string)
    : _contents(string ? make<NSMutableAttributedString>(string) : make<NSMutableAttributedString>()) {
    // The text is already in place, so the length change is 0.
    edited_range_changeInLength(WJTextStorageEditedCharacters, NSMakeRange(0, _contents->length()), 0);
}

void WJConcreteTextStorage::replaceCharactersInRange_withString(NSRange range, NSString* string) {
    _contents->replaceCharactersInRange_withString(range, string);
    // Replacing 3 characters by 5 reports +2, by null -3. Both lengths become signed before the
    // subtraction, which would otherwise wrap.
    edited_range_changeInLength(WJTextStorageEditedCharacters, range,
                                NSInteger(string ? string->length() : 0) - NSInteger(range.length));
}

void WJConcreteTextStorage::setAttributes_range(NSDictionary* attributes, NSRange range) {
    _contents->setAttributes_range(attributes, range);
    edited_range_changeInLength(WJTextStorageEditedAttributes, range, 0);
}
