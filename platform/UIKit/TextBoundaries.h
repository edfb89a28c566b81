#pragma once
// Where user-perceived characters, words and lines begin and end in UTF-16 text, found with ICU's
// break iterators. An edit, a caret move or a selection lands only on a character boundary, so
// that a surrogate pair, a letter with its combining marks or an emoji sequence is never cut in
// two; indexes past the end are taken as the end.
#include <cstddef>
#include <optional>
#include <string_view>

namespace vorn_uikit {

enum class TextUnit { Character, Word, Sentence, Line, Paragraph };

// The boundary after the index (the end when none), and the one before it (0 when none).
size_t nextBoundary(std::u16string_view text, size_t index, TextUnit unit = TextUnit::Character);
size_t previousBoundary(std::u16string_view text, size_t index, TextUnit unit = TextUnit::Character);
bool isBoundary(std::u16string_view text, size_t index, TextUnit unit = TextUnit::Character);
// The index, clamped to the text, moved back to a character boundary when it falls inside one.
size_t characterBoundaryAtOrBefore(std::u16string_view text, size_t index);

struct TextSpan {
    size_t start = 0;
    size_t end = 0;
};
// The range [start, end) clamped to the text and widened to whole characters; an empty range
// stays empty, at the start of the character it fell in.
TextSpan wholeCharacters(std::u16string_view text, size_t start, size_t end);
// The word around the index (the span between two word boundaries that holds a letter or digit),
// or none when the index is in spaces or punctuation.
std::optional<TextSpan> wordAround(std::u16string_view text, size_t index);

}  // namespace vorn_uikit
