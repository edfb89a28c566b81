/*
 * Compares and searches UTF-16 text by folding both sides to a common form and then matching plain
 * units. Folding may change the number of units, so the folded text carries its original offsets,
 * and a search uses them to report a range in the caller's text. Comparison needs only the folded
 * units. ASCII text, when case matters, and purely literal comparisons skip the folded copies.
 */
#include "platform/Foundation/StringSearch.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <string>
#include <vector>

#include "platform/Foundation/NSString.h"

namespace {

// Text with folding applied code point by code point, remembering for each folded unit the
// range of original units it came from, so a match in folded text maps back to the original.
struct FoldedText {
    std::u16string units;
    // Both vectors run parallel to units, and the end is exclusive. A precomposed U+00E9 at index
    // 0 that decomposes into e and U+0301 gives two units, each with start 0 and end 1.
    std::vector<uint32_t> originStart;
    std::vector<uint32_t> originEnd;
};

bool isASCII(std::u16string_view text) {
    for (char16_t c : text) {
        if (c >= 0x80)
            return false;
    }
    return true;
}

// Without NSLiteralSearch the text is decomposed canonically, so even options of 0 need folding.
bool needsFolding(NSUInteger options) {
    return (options & (NSCaseInsensitiveSearch | NSDiacriticInsensitiveSearch | NSWidthInsensitiveSearch)) ||
           !(options & NSLiteralSearch);
}

// The order matters: decomposition separates a letter from its marks, only then can the marks be
// dropped, and case is folded last. U+00C9 becomes E and U+0301, then E, then e. The result may be
// longer than the input, or empty for a lone non-spacing mark when diacritics are ignored.
std::u16string foldCodePoint(UChar32 codePoint, NSUInteger options) {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString piece(codePoint);
    if (!(options & NSLiteralSearch) || (options & (NSDiacriticInsensitiveSearch | NSWidthInsensitiveSearch))) {
        const icu::Normalizer2* normalizer = (options & NSWidthInsensitiveSearch)
                                                 ? icu::Normalizer2::getNFKDInstance(status)
                                                 : icu::Normalizer2::getNFDInstance(status);
        // If ICU cannot supply the normalizer, the code point goes on undecomposed.
        if (U_SUCCESS(status))
            piece = normalizer->normalize(piece, status);
    }
    if (options & NSDiacriticInsensitiveSearch) {
        icu::UnicodeString stripped;
        for (int32_t i = 0; i < piece.length();) {
            UChar32 c = piece.char32At(i);
            if (u_charType(c) != U_NON_SPACING_MARK)
                stripped.append(c);
            // Steps by one or two units, so a surrogate pair is examined as one code point.
            i += U16_LENGTH(c);
        }
        piece = stripped;
    }
    if (options & NSCaseInsensitiveSearch)
        piece.foldCase();
    return std::u16string(piece.getBuffer(), static_cast<size_t>(piece.length()));
}

FoldedText fold(std::u16string_view text, NSUInteger options) {
    FoldedText folded;
    folded.units.reserve(text.size());
    bool asciiOnly = isASCII(text);
    for (size_t i = 0; i < text.size();) {
        size_t start = i;
        std::u16string piece;
        // Normalization leaves ASCII unchanged and it holds no marks, so case is the only folding
        // left to apply.
        if (asciiOnly) {
            char16_t c = text[i++];
            if ((options & NSCaseInsensitiveSearch) && c >= u'A' && c <= u'Z')
                c = static_cast<char16_t>(c + 32);
            piece.push_back(c);
        } else {
            UChar32 codePoint;
            // Moves i past the whole code point, so start and i bound the original units that the
            // piece came from.
            U16_NEXT(text.data(), i, text.size(), codePoint);
            piece = needsFolding(options) ? foldCodePoint(codePoint, options)
                                          : std::u16string(text.substr(start, i - start));
        }
        for (char16_t unit : piece) {
            folded.units.push_back(unit);
            folded.originStart.push_back(static_cast<uint32_t>(start));
            folded.originEnd.push_back(static_cast<uint32_t>(i));
        }
    }
    return folded;
}

bool isAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Orders by unit value, and a text that is a prefix of the other comes first. With numeric set,
// runs of digits are compared by value without converting them, so their length cannot overflow an
// integer.
NSComparisonResult compareFolded(std::u16string_view a, std::u16string_view b, bool numeric) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (numeric && isAsciiDigit(a[i]) && isAsciiDigit(b[j])) {
            size_t aStart = i, bStart = j;
            // Leading zeros do not count, so "007" equals "7" and a run of zeros is left empty.
            while (aStart < a.size() && a[aStart] == u'0')
                ++aStart;
            while (bStart < b.size() && b[bStart] == u'0')
                ++bStart;
            size_t aEnd = aStart, bEnd = bStart;
            while (aEnd < a.size() && isAsciiDigit(a[aEnd]))
                ++aEnd;
            while (bEnd < b.size() && isAsciiDigit(b[bEnd]))
                ++bEnd;
            // Without leading zeros the longer run is the larger number: in "file10" against
            // "file9" it is 2 digits against 1, hence descending. Runs of equal length can be
            // compared digit by digit.
            if (aEnd - aStart != bEnd - bStart)
                return aEnd - aStart < bEnd - bStart ? NSOrderedAscending : NSOrderedDescending;
            int order = a.substr(aStart, aEnd - aStart).compare(b.substr(bStart, bEnd - bStart));
            if (order != 0)
                return order < 0 ? NSOrderedAscending : NSOrderedDescending;
            i = aEnd;
            j = bEnd;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j] ? NSOrderedAscending : NSOrderedDescending;
        ++i;
        ++j;
    }
    if (i < a.size())
        return NSOrderedDescending;
    if (j < b.size())
        return NSOrderedAscending;
    return NSOrderedSame;
}

}  // namespace

std::u16string foldUTF16(std::u16string_view text, NSUInteger options) { return fold(text, options).units; }

NSComparisonResult compareUTF16(std::u16string_view a, std::u16string_view b, NSUInteger options) {
    bool numeric = options & NSNumericSearch;
    NSComparisonResult result;
    // Under a literal search with no insensitivity option the raw units are compared, so composed
    // and decomposed forms of a letter differ.
    if ((options & NSLiteralSearch) && !(options & ~(NSLiteralSearch | NSNumericSearch | NSForcedOrderingSearch)))
        result = compareFolded(a, b, numeric);
    else if (!(options & NSCaseInsensitiveSearch) && isASCII(a) && isASCII(b))
        result = compareFolded(a, b, numeric);  // ASCII folds to itself unless case is ignored
    else
        result = compareFolded(fold(a, options).units, fold(b, options).units, numeric);
    // Breaks a tie on the raw units: "a" and "A" match when case is ignored, but here 0x61 against
    // 0x41 gives descending. If forced ordering is the only option, the tie stands.
    if (result == NSOrderedSame && (options & NSForcedOrderingSearch) && (options & ~NSForcedOrderingSearch))
        return compareFolded(a, b, false);
    return result;
}

NSRange searchUTF16(std::u16string_view text, std::u16string_view target, NSUInteger options) {
    const NSRange notFound{static_cast<NSUInteger>(NSNotFound), 0};
    if (target.empty() || text.empty())
        return notFound;
    // ASCII folds to itself unless case is ignored, and every unit is a character of its own:
    // a plain search finds the same match without building folded copies.
    if (!(options & NSCaseInsensitiveSearch) && isASCII(text) && isASCII(target)) {
        // This check comes first because the subtraction below would wrap for a target longer than
        // the text.
        if (target.size() > text.size())
            return notFound;
        size_t position;
        if (options & NSAnchoredSearch) {
            // An anchored search looks at one place only: the start, or the end when it runs
            // backwards.
            position = (options & NSBackwardsSearch) ? text.size() - target.size() : 0;
            if (text.substr(position, target.size()) != target)
                return notFound;
        } else {
            position = (options & NSBackwardsSearch) ? text.rfind(target) : text.find(target);
            if (position == std::u16string_view::npos)
                return notFound;
        }
        return NSRange{static_cast<NSUInteger>(position), static_cast<NSUInteger>(target.size())};
    }
    FoldedText haystack = fold(text, options);
    std::u16string needle = fold(target, options).units;
    const std::u16string& units = haystack.units;
    if (needle.size() > units.size())
        return notFound;

    bool anchored = options & NSAnchoredSearch;
    bool backwards = options & NSBackwardsSearch;
    size_t last = units.size() - needle.size();
    auto matchesAt = [&](size_t position) {
        // A match must start and end on boundaries of original characters.
        if (position > 0 && haystack.originStart[position] == haystack.originStart[position - 1])
            return false;
        // Searching "e" in a precomposed U+00E9 fails here: the folded e and its mark share origin
        // 0, so the match would end inside a character.
        size_t end = position + needle.size();
        if (end < units.size() && haystack.originStart[end] == haystack.originStart[end - 1])
            return false;
        return std::u16string_view(units).substr(position, needle.size()) == needle;
    };
    // The length comes from the original text and may differ from the target's: "ss" found in "ß"
    // with case ignored gives length 1.
    auto rangeAt = [&](size_t position) {
        uint32_t start = haystack.originStart[position];
        uint32_t end = haystack.originEnd[position + needle.size() - 1];
        return NSRange{start, end - start};
    };

    if (anchored) {
        size_t position = backwards ? last : 0;
        return matchesAt(position) ? rangeAt(position) : notFound;
    }
    if (backwards) {
        // The test runs before the decrement, so the body sees last down to 0 and the unsigned
        // counter ends the loop without wrapping into it.
        for (size_t position = last + 1; position-- > 0;) {
            if (matchesAt(position))
                return rangeAt(position);
        }
        return notFound;
    }
    for (size_t position = 0; position <= last; ++position) {
        if (matchesAt(position))
            return rangeAt(position);
    }
    return notFound;
}
