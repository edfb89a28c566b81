/*
 * Cleans text from outside in two passes. The first walks the UTF-16 units and replaces or drops
 * what cannot be carried; the second removes directional controls without a partner. Names and
 * notes share both passes and differ only in what becomes of tabs and line breaks. The order
 * matters, since the second pass recognises a line by the line feeds that the first one has
 * unified.
 */
#include "model/TQMOutsideText.h"

#include <string>
#include <vector>

namespace {

constexpr char16_t ReplacementCharacter = u'\uFFFD';

// A high unit followed by a low one encodes one character above U+FFFF; either alone is no
// character.
bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Embeddings and overrides close with the pop directional formatting; isolates with the pop
// directional isolate.
bool opensEmbedding(char16_t unit) { return unit >= 0x202A && unit <= 0x202E && unit != 0x202C; }
bool opensIsolate(char16_t unit) { return unit >= 0x2066 && unit <= 0x2068; }
constexpr char16_t PopDirectionalFormatting = 0x202C;
constexpr char16_t PopDirectionalIsolate = 0x2069;

// Control characters and characters a transaction cannot hold, replaced as the header says.
std::u16string carriedCharacters(std::u16string_view text, bool isNote) {
    std::u16string carried;
    carried.reserve(text.size());
    for (size_t index = 0; index < text.size(); ++index) {
        const char16_t unit = text[index];
        if (unit == u'\r' || unit == u'\n' || unit == u'\t') {
            // Skips the line feed of a pair, so that "c", carriage return, line feed, "d" becomes
            // "c d" in a name and not two spaces.
            if (unit == u'\r' && index + 1 < text.size() && text[index + 1] == u'\n')
                ++index;
            carried += !isNote ? u' ' : unit == u'\t' ? u'\t' : u'\n';
        } else if (unit < 0x20) {
            continue;
        } else if (isHighSurrogate(unit) && index + 1 < text.size() && isLowSurrogate(text[index + 1])) {
            // Both halves are copied and the index moves past the second, which would otherwise be
            // taken for a lone surrogate.
            carried += unit;
            carried += text[++index];
        } else if (isHighSurrogate(unit) || isLowSurrogate(unit) || unit == 0xFFFE || unit == 0xFFFF) {
            carried += ReplacementCharacter;
        } else {
            carried += unit;
        }
    }
    return carried;
}

// The text without the directional controls that have no partner. A closing isolate also ends
// the embeddings left open inside it; a line feed ends everything left open on its line.
std::u16string withBalancedDirectionalControls(const std::u16string& text) {
    // An opener's fate is known only once its closer or the end of its line is reached, so units
    // are marked first and removed at the end.
    std::vector<bool> dropped(text.size(), false);
    // Positions of the controls still open, innermost last.
    std::vector<size_t> open;
    auto dropOpenAbove = [&](size_t depth) {
        while (open.size() > depth) {
            dropped[open.back()] = true;
            open.pop_back();
        }
    };
    for (size_t index = 0; index < text.size(); ++index) {
        const char16_t unit = text[index];
        if (opensEmbedding(unit) || opensIsolate(unit)) {
            open.push_back(index);
        } else if (unit == PopDirectionalFormatting) {
            // Closes only the innermost control. When that is an isolate, an embedding opened
            // outside it cannot be ended from within, and the closer is dropped.
            if (!open.empty() && opensEmbedding(text[open.back()]))
                open.pop_back();
            else
                dropped[index] = true;
        } else if (unit == PopDirectionalIsolate) {
            // Looks outwards for the nearest open isolate. With an isolate at 0 and an embedding
            // at 1 open, depth goes from 2 to 1, the embedding is dropped and the isolate is
            // closed.
            size_t depth = open.size();
            while (depth > 0 && !opensIsolate(text[open[depth - 1]]))
                --depth;
            // No isolate is open: the closer goes, while embeddings stay open for their own
            // closers.
            if (depth == 0) {
                dropped[index] = true;
                continue;
            }
            dropOpenAbove(depth);
            open.pop_back();
        } else if (unit == u'\n') {
            // Reached for notes only, since a name's line breaks are spaces by now.
            dropOpenAbove(0);
        }
    }
    dropOpenAbove(0);
    std::u16string kept;
    kept.reserve(text.size());
    for (size_t index = 0; index < text.size(); ++index)
        if (!dropped[index])
            kept += text[index];
    return kept;
}

Ref<NSString> textFromOutside(NSString* text, bool isNote) {
    if (!text)
        return nullptr;
    return NSString::stringWithUTF16(withBalancedDirectionalControls(carriedCharacters(text->characters(), isNote)));
}

}  // namespace

Ref<NSString> TQMNameFromOutsideText(NSString* text) { return textFromOutside(text, false); }

Ref<NSString> TQMNoteFromOutsideText(NSString* text) { return textFromOutside(text, true); }
