#pragma once
// Text whose characters carry attributes: runs of UTF-16 units, each run with one dictionary of
// attributes (an empty dictionary for none). Neighbouring runs with equal attributes are kept
// as one, so an attribute run is always the longest one.
//
// The contents are reached through a few virtual primitives: the characters (and the string and
// length made from them), the attributes at an index, and in the mutable class the replacement of
// characters and the setting of attributes. A subclass that keeps its contents elsewhere (a text
// storage) supplies them all and says so when it is made; every other operation then reads and
// edits it through them.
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

    virtual Ref<NSString> string() const;
    // The text, valid until the next change.
    virtual std::u16string_view characters() const { return _characters; }
    virtual NSUInteger length() const { return NSUIntegerFromSize(_characters.size()); }
    // The attributes of the unit at the index and, when asked, the run that shares them; raises
    // NSRangeException at or beyond the end.
    virtual NSDictionary* attributesAtIndex_effectiveRange(NSUInteger index, NSRange* effectiveRange) const;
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

    // For a subclass that supplies the primitives over contents of its own.
    struct ContentsElsewhere {};
    explicit NSAttributedString(ContentsElsewhere) : _contentsElsewhere(true) {}
    bool keepsContentsElsewhere() const { return _contentsElsewhere; }
    // The runs of the range, clipped to it, read through the primitives when the string keeps
    // its contents elsewhere.
    static std::vector<Run> runsInRange(const NSAttributedString* string, NSRange range);

    // Replaces the units of the range by the text with its runs (whose lengths add up to the
    // text's length), merging neighbours with equal attributes.
    void replaceRange(NSRange range, std::u16string_view text, std::vector<Run> runs);
    // The runs' half of that: the range's runs give way to the new ones, the characters are
    // left as they are (the caller replaces them, or keeps them when only restyling).
    void spliceRuns(NSRange range, std::vector<Run> runs);
    // Adds the run at the end, merged with the last when their attributes are equal.
    static void appendRun(std::vector<Run>& runs, const Run& run);
    // Found by halving the run ends, so that asking for every run of a long text stays
    // O(n log n) rather than walking the runs from the start each time.
    size_t runIndexAt(NSUInteger index, NSUInteger* runStart) const;

    std::u16string _characters;
    std::vector<Run> _runs;

private:
    // Brings the run ends up to date from the run at the index on, after the runs changed there.
    void indexRunsFrom(size_t first);

    bool _contentsElsewhere = false;
    // Where each run ends, kept with the runs (never filled in on a read, so that any thread may
    // read a string no one changes).
    std::vector<NSUInteger> _runEnds;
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
    virtual void replaceCharactersInRange_withString(NSRange range, NSString* string);
    virtual void setAttributes_range(NSDictionary* attributes, NSRange range);
    void replaceCharactersInRange_withAttributedString(NSRange range, NSAttributedString* string);
    void appendAttributedString(NSAttributedString* string);
    void deleteCharactersInRange(NSRange range);
    // Batches changes; calls nest, and every beginEditing needs its endEditing. A text storage
    // does its own bookkeeping of batches around them.
    virtual void beginEditing() { ++_editingDepth; }
    virtual void endEditing();
    NSUInteger editingDepth() const { return _editingDepth; }

    id copy() override;

protected:
    explicit NSMutableAttributedString(ContentsElsewhere elsewhere) : NSAttributedString(elsewhere) {}

private:
    NSUInteger _editingDepth = 0;
};
