#pragma once
// A plain-text search pattern with the options of a find panel: ignore case, whole words,
// backwards; and a replacement string for what it finds.
#include "platform/Foundation/NSString.h"

// What a find pattern answers.
class WJFindPatternProtocol {
public:
    virtual ~WJFindPatternProtocol() = default;
    virtual bool findInString_foundRange(NSString* string, NSRange* foundRange) = 0;
    virtual bool findInRange_ofString_foundRange(NSRange range, NSString* string, NSRange* foundRange) = 0;
    virtual void setReplacementString(NSString* replacement) = 0;
    virtual NSString* replacementStringForLastFind() = 0;
    virtual NSString* findPattern() = 0;
    virtual bool isCaseSensitive() = 0;
    virtual bool isBackwards() = 0;
    virtual bool isRegularExpression() = 0;
};

class WJFindPattern : public NSObject, public WJFindPatternProtocol {
    VORN_DECLARE_CLASS(WJFindPattern)
public:
    WJFindPattern(NSString* pattern, bool ignoreCase, bool wholeWord, bool backwards);

    // Over the whole string.
    bool findInString_foundRange(NSString* string, NSRange* foundRange) override;
    // The first match in the range (the last one, backwards); the out range, when given, takes
    // it, and is left alone when nothing is found. With whole words, a match counts only where
    // the characters around it, in the whole string, are not letters.
    bool findInRange_ofString_foundRange(NSRange range, NSString* string, NSRange* foundRange) override;
    void setReplacementString(NSString* replacement) override;
    NSString* replacementStringForLastFind() override { return _replacementString; }
    NSString* findPattern() override { return _pattern; }
    bool isCaseSensitive() override { return !(_optionsMask & NSCaseInsensitiveSearch); }
    bool isBackwards() override { return _optionsMask & NSBackwardsSearch; }
    bool isRegularExpression() override { return false; }

private:
    bool isWholeWord(std::u16string_view text, NSRange match) const;

    Ref<NSString> _pattern;
    NSUInteger _optionsMask;
    bool _wholeWord;
    Ref<NSString> _replacementString;
};
