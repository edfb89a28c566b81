#include "platform/UIKit/TextBoundaries.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

#include <algorithm>
#include <memory>

namespace vorn_uikit {

namespace {

// One iterator of each kind per thread, pointed at the text for each question without copying it.
icu::BreakIterator& iteratorFor(TextUnit unit, std::u16string_view text) {
    thread_local std::unique_ptr<icu::BreakIterator> iterators[5];
    auto& iterator = iterators[static_cast<int>(unit)];
    if (!iterator) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Locale& locale = icu::Locale::getRoot();
        switch (unit) {
        case TextUnit::Character: iterator.reset(icu::BreakIterator::createCharacterInstance(locale, status)); break;
        case TextUnit::Word: iterator.reset(icu::BreakIterator::createWordInstance(locale, status)); break;
        case TextUnit::Sentence: iterator.reset(icu::BreakIterator::createSentenceInstance(locale, status)); break;
        case TextUnit::Line: iterator.reset(icu::BreakIterator::createLineInstance(locale, status)); break;
        // Paragraphs end at hard line breaks, which the line iterator reports as required breaks;
        // they are picked out in the callers below.
        case TextUnit::Paragraph: iterator.reset(icu::BreakIterator::createLineInstance(locale, status)); break;
        }
        if (U_FAILURE(status) || !iterator)
            std::abort();
    }
    UErrorCode status = U_ZERO_ERROR;
    UText* utext = utext_openUChars(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    iterator->setText(utext, status);
    utext_close(utext);
    return *iterator;
}

bool isParagraphSeparator(char16_t c) { return c == u'\n' || c == u'\r' || c == 0x2029 || c == 0x85; }

// Paragraph boundaries: the start, the end, and just after each separator (CR LF counts as one).
bool isParagraphBoundary(std::u16string_view text, size_t index) {
    if (index == 0 || index >= text.size())
        return true;
    if (text[index - 1] == u'\r' && text[index] == u'\n')
        return false;
    return isParagraphSeparator(text[index - 1]);
}

}  // namespace

size_t nextBoundary(std::u16string_view text, size_t index, TextUnit unit) {
    if (index >= text.size())
        return text.size();
    if (unit == TextUnit::Paragraph) {
        size_t i = index + 1;
        while (i < text.size() && !isParagraphBoundary(text, i))
            ++i;
        return i;
    }
    icu::BreakIterator& iterator = iteratorFor(unit, text);
    const int32_t next = iterator.following(static_cast<int32_t>(index));
    return next == icu::BreakIterator::DONE ? text.size() : static_cast<size_t>(next);
}

size_t previousBoundary(std::u16string_view text, size_t index, TextUnit unit) {
    index = std::min(index, text.size());
    if (index == 0)
        return 0;
    if (unit == TextUnit::Paragraph) {
        size_t i = index - 1;
        while (i > 0 && !isParagraphBoundary(text, i))
            --i;
        return i;
    }
    // The boundary after the unit just before the index, then the one before that: ICU's own
    // "preceding" first moves an index inside a surrogate pair back, and so skips a boundary.
    icu::BreakIterator& iterator = iteratorFor(unit, text);
    iterator.following(static_cast<int32_t>(index - 1));
    const int32_t previous = iterator.previous();
    return previous == icu::BreakIterator::DONE ? 0 : static_cast<size_t>(previous);
}

bool isBoundary(std::u16string_view text, size_t index, TextUnit unit) {
    if (index == 0 || index >= text.size())
        return index <= text.size();
    if (unit == TextUnit::Paragraph)
        return isParagraphBoundary(text, index);
    return iteratorFor(unit, text).isBoundary(static_cast<int32_t>(index));
}

size_t characterBoundaryAtOrBefore(std::u16string_view text, size_t index) {
    index = std::min(index, text.size());
    return isBoundary(text, index) ? index : previousBoundary(text, index);
}

TextSpan wholeCharacters(std::u16string_view text, size_t start, size_t end) {
    const bool empty = end <= start;
    start = characterBoundaryAtOrBefore(text, start);
    if (empty)
        return {start, start};
    end = std::max(start, std::min(end, text.size()));
    if (!isBoundary(text, end))
        end = nextBoundary(text, end);
    return {start, end};
}

std::optional<TextSpan> wordAround(std::u16string_view text, size_t index) {
    if (text.empty())
        return std::nullopt;
    index = std::min(index, text.size() - 1);
    icu::BreakIterator& iterator = iteratorFor(TextUnit::Word, text);
    const int32_t end = iterator.following(static_cast<int32_t>(index));
    // A status of "none" marks spaces and punctuation; anything else holds a word.
    if (iterator.getRuleStatus() == UBRK_WORD_NONE)
        return std::nullopt;
    const int32_t start = iterator.preceding(end);
    return TextSpan{static_cast<size_t>(start), static_cast<size_t>(end)};
}

}  // namespace vorn_uikit
