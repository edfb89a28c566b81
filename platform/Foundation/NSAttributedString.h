#pragma once
// Text whose characters carry attributes: runs of UTF-16 units, each run with one dictionary of
// attributes (an empty dictionary for none). Neighbouring runs with equal attributes are kept
// as one, so an attribute run is always the longest one.
#include <string>
#include <vector>

#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSString.h"

class NSAttributedString : public NSObject {
    VORN_DECLARE_CLASS(NSAttributedString)
public:
    NSAttributedString() = default;
    explicit NSAttributedString(NSString* string, NSDictionary* attributes = nullptr);
    explicit NSAttributedString(NSAttributedString* other);

    Ref<NSString> string() const;
    std::u16string_view characters() const { return _characters; }
    NSUInteger length() const { return NSUIntegerFromSize(_characters.size()); }
    // The attributes of the unit at the index and, when asked, the run that shares them; raises
    // NSRangeException at or beyond the end.
    NSDictionary* attributesAtIndex_effectiveRange(NSUInteger index, NSRange* effectiveRange) const;
    NSDictionary* attributesAtIndex_longestEffectiveRange_inRange(NSUInteger index, NSRange* effectiveRange,
                                                                  NSRange rangeLimit) const;
    Ref<NSAttributedString> attributedSubstringFromRange(NSRange range) const;
    bool isEqualToAttributedString(NSAttributedString* other) const;

    // The text, each run followed by its attributes in braces.
    Ref<NSString> description() override;
    bool isEqual(NSObject* other) override;
    NSUInteger hash() override { return length(); }
    id copy() override;
    id mutableCopy() override;

protected:
    struct Run {
        NSUInteger length;
        Ref<NSDictionary> attributes;
    };

    // Replaces the units of the range by the text with its runs (whose lengths add up to the
    // text's length), merging neighbours with equal attributes.
    void replaceRange(NSRange range, std::u16string_view text, std::vector<Run> runs);
    size_t runIndexAt(NSUInteger index, NSUInteger* runStart) const;
    static const std::vector<Run>& runsOf(const NSAttributedString* string) { return string->_runs; }

    std::u16string _characters;
    std::vector<Run> _runs;
};

class NSMutableAttributedString : public NSAttributedString {
    VORN_DECLARE_CLASS(NSMutableAttributedString)
public:
    NSMutableAttributedString() = default;
    explicit NSMutableAttributedString(NSString* string, NSDictionary* attributes = nullptr)
        : NSAttributedString(string, attributes) {}
    explicit NSMutableAttributedString(NSAttributedString* other) : NSAttributedString(other) {}

    // The new text takes the attributes of the first unit replaced; replacing nothing, those of
    // the unit before the range, else of the unit after it.
    void replaceCharactersInRange_withString(NSRange range, NSString* string);
    void replaceCharactersInRange_withAttributedString(NSRange range, NSAttributedString* string);
    void appendAttributedString(NSAttributedString* string);
    void deleteCharactersInRange(NSRange range);
    void setAttributes_range(NSDictionary* attributes, NSRange range);
    // Batches changes; calls nest, and every beginEditing needs its endEditing.
    void beginEditing() { ++_editingDepth; }
    void endEditing();
    NSUInteger editingDepth() const { return _editingDepth; }

    id copy() override;

private:
    NSUInteger _editingDepth = 0;
};
