/*
 * Builds styled text and derives new values from it without changing the source: one string in one
 * run, a part with its runs clipped to match, or a copy with resized fonts.
 */
#include "platform/TextEngine/StyledText.h"

#include <algorithm>

namespace vorn_text {

StyledText StyledText::plain(std::u16string text, Font font) {
    size_t length = text.size();
    return StyledText{std::move(text), {StyledRun{length, TextStyle{std::move(font), {}, {}}}}};
}

StyledText StyledText::slice(size_t start, size_t length) const {
    // Clamped before the length, so the subtraction below cannot wrap.
    start = std::min(start, text.size());
    length = std::min(length, text.size() - start);
    StyledText part{text.substr(start, length), {}};
    size_t runStart = 0;
    for (const StyledRun& run : runs) {
        // Runs of 3 and 5 units sliced at 2 for 4 units give runs of 1 and 3.
        size_t from = std::max(runStart, start), to = std::min(runStart + run.length, start + length);
        if (from < to)
            part.runs.push_back({to - from, run.style});
        runStart += run.length;
    }
    // An empty part still carries a style, the last run's, in a zero-length run.
    if (part.runs.empty() && !runs.empty())
        part.runs.push_back({0, runs.back().style});
    return part;
}

StyledText StyledText::scaled(CGFloat factor) const {
    StyledText copy = *this;
    for (StyledRun& run : copy.runs)
        if (run.style.font)
            run.style.font = run.style.font->withSize(run.style.font->pointSize() * factor);
    return copy;
}

}  // namespace vorn_text
