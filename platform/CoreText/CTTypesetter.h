#pragma once
// Breaks attributed text into lines: where the next line should start for a width, and the line
// of any range. Each paragraph's style gives its direction and tab stops.
#include "platform/CoreText/CTLine.h"

class CTTypesetter : public NSObject {
    VORN_DECLARE_CLASS(CTTypesetter)
public:
    explicit CTTypesetter(NSAttributedString* string);
    NSAttributedString* string() const { return _string.get(); }

    // The range cut to the text; length 0 runs to its end.
    CFRange clamped(CFRange range) const;
    Ref<CTLine> line(CFRange range) const;
    CFIndex suggestBreak(CFIndex start, double width) const;

private:
    Ref<NSAttributedString> _string;
};

using CTTypesetterRef = CTTypesetter*;

// The paragraph style of the paragraph holding the index; null when it has none.
class CTParagraphStyle;
CTParagraphStyle* CTParagraphStyleAt(NSAttributedString* string, CFIndex index);

Ref<CTTypesetter> CTTypesetterCreateWithAttributedString(NSAttributedString* string);
// One line of the range's text, however long; line breaks inside it are shaped as spaces.
Ref<CTLine> CTTypesetterCreateLine(CTTypesetterRef typesetter, CFRange stringRange);
// How many UTF-16 units from the start make a line of at most the width, broken between words
// (at least one character, and the rest of the paragraph with its break when it all fits); 0 at
// or past the end of the text.
CFIndex CTTypesetterSuggestLineBreak(CTTypesetterRef typesetter, CFIndex startIndex, double width);
