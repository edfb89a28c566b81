/*
 * Gives a paragraph a single paragraph style where a style run ends inside it. The main function
 * steps from run to run, finds the paragraph that holds the run's last character and, if that
 * paragraph goes on past the run, sets one style over the whole of it, terminator included.
 * Paragraphs whose style already ends with them are left alone.
 */
#include "ui-library/TextLayout/YJITextLayoutFixupParagraphStyles.h"

#include "foundation/OpenStepExtensions/NSMutableAttributedString+TQExtensions.h"
#include "platform/CoreText/CTBase.h"
#include "ui-library/TextLayout/YJIAttributeRuns.h"

namespace {

bool isParagraphEnd(char16_t character) {
    return character == u'\n' || character == u'\r' || character == u'\u0085' || character == u'\u2029';
}

// contentsEnd is the terminator's index and end the index after it. In "ab\r\ncd", the paragraph
// at 0 has contentsEnd 2 and end 4.
struct Paragraph {
    NSUInteger start, end, contentsEnd;
};

Paragraph paragraphHolding(std::u16string_view text, NSUInteger index) {
    NSUInteger start = index;
    while (start > 0 && !isParagraphEnd(text[start - 1]))
        --start;
    NSUInteger contentsEnd = index;
    while (contentsEnd < text.size() && !isParagraphEnd(text[contentsEnd]))
        ++contentsEnd;
    NSUInteger end = contentsEnd;
    // A carriage return followed by a newline counts as one terminator of two characters. The last
    // paragraph may have none, and then end equals contentsEnd.
    if (end < text.size())
        end += text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n' ? 2 : 1;
    return {start, end, contentsEnd};
}

NSObject* paragraphStyleAt(NSAttributedString* string, NSUInteger index) {
    return string->attributesAtIndex_effectiveRange(index, nullptr)->objectForKey(kCTParagraphStyleAttributeName);
}

// The style the paragraph takes: that of its last character before the terminator, or, when
// that one has none, of the character before the style-less stretch holding it. A paragraph of
// a terminator alone takes its own first character's style, the only one it has.
Ref<NSObject> styleForParagraph(NSAttributedString* string, const Paragraph& paragraph) {
    if (paragraph.contentsEnd == paragraph.start)
        return paragraphStyleAt(string, paragraph.start);
    NSUInteger last = paragraph.contentsEnd - 1;
    if (NSObject* style = paragraphStyleAt(string, last))
        return style;
    NSUInteger stretchStart = last;
    // The walk stops at the paragraph's start, so the character read below may be the terminator
    // of the paragraph before. With a style on the first letter of "abc" alone, the stretch starts
    // at 1 and the style comes from 0.
    while (stretchStart > paragraph.start && !paragraphStyleAt(string, stretchStart - 1))
        --stretchStart;
    return stretchStart > 0 ? paragraphStyleAt(string, stretchStart - 1) : nullptr;
}

}  // namespace

void YJITextLayoutFixupParagraphStyles(NSMutableAttributedString* string) {
    if (!string)
        return;
    NSUInteger position = 0;
    while (position < string->length()) {
        const NSUInteger runEnd = NSMaxRange(YJILongestAttributeRun(string, kCTParagraphStyleAttributeName, position, nullptr));
        // A run that reaches the string's end can't stop inside a paragraph, so the work is done.
        if (runEnd >= string->length())
            return;
        const Paragraph paragraph = paragraphHolding(string->characters(), runEnd - 1);
        if (paragraph.end <= runEnd) {
            position = runEnd;
            continue;
        }
        // The reference keeps the style alive while the attribute that held it is overwritten.
        Ref<NSObject> style = styleForParagraph(string, paragraph);
        setAttribute_value_inRange(string, kCTParagraphStyleAttributeName, style.get(),
                        NSMakeRange(paragraph.start, paragraph.end - paragraph.start));
        // Lies beyond runEnd here, so the loop moves forward and resumes at a paragraph's start.
        position = paragraph.end;
    }
}
