#pragma once
// A text storage that keeps its characters and attributes in a platform attributed string.
#include "styled-text/Text/WJTextStorage_.h"

class WJConcreteTextStorage : public WJTextStorage_ {
    VORN_DECLARE_CLASS(WJConcreteTextStorage)
public:
    WJConcreteTextStorage() : WJConcreteTextStorage(static_cast<NSAttributedString*>(nullptr)) {}
    // The string (none counts as empty) with the attributes over its whole length.
    explicit WJConcreteTextStorage(NSString* string, NSDictionary* attributes = nullptr);
    // A copy of the text, whose arrival is processed at once as one edit of the characters.
    explicit WJConcreteTextStorage(NSAttributedString* string);

    Ref<NSString> string() const override { return _contents->string(); }
    std::u16string_view characters() const override { return _contents->characters(); }
    NSUInteger length() const override { return _contents->length(); }
    NSDictionary* attributesAtIndex_effectiveRange(NSUInteger index, NSRange* effectiveRange) const override {
        return _contents->attributesAtIndex_effectiveRange(index, effectiveRange);
    }
    void replaceCharactersInRange_withString(NSRange range, NSString* string) override;
    void setAttributes_range(NSDictionary* attributes, NSRange range) override;

private:
    Ref<NSMutableAttributedString> _contents;
};
