/*
 * Writes text as XML in two stages: special characters are replaced as a Quoting asks, then
 * whatever the target encoding lacks becomes numeric references. Quoting has to come first,
 * because those references begin with an ampersand that it would turn into "&amp;". For UTF-8,
 * appendQuoted leaves out the second stage and writes straight into the buffer; other encodings go
 * through quotedString and TQXMLCreateEncodableString. Both paths rely on isSpecialIn and
 * replacementFor agreeing: a character called special that has no replacement is dropped.
 */
#include "foundation/XML/TQXMLQuoting.h"

#include <unicode/ubrk.h>
#include <unicode/utf16.h>

#include <array>
#include <memory>
#include <string>

#include "foundation/OpenStepExtensions/NSString+TQSimpleMatching.h"
#include "foundation/XML/TQXMLBuffer.h"

namespace {

constexpr std::u16string_view kAmp = u"&amp;";
constexpr std::u16string_view kLt = u"&lt;";
constexpr std::u16string_view kGt = u"&gt;";

// How one text is quoted. In attribute values tabs and line feeds are references too: a reader
// turns them into spaces otherwise. A carriage return is a reference everywhere, since readers
// turn a literal one into a line feed.
struct Quoting {
    // TQXMLHTMLQuotingMask, 259, is 0x103: bits 0 and 1 are set, the apostrophe's byte is 1 and
    // the quotation mark's byte is 0, giving "&#39;" and "&quot;".
    uint32_t mask;
    // Goes in as it is, without being quoted itself. Not owned, so it has to outlive the Quoting.
    NSString* newlineReplacement;
    bool attributeValue;
};

constexpr bool isSpecialIn(char16_t c, bool attributeValue) {
    // A line feed is special even in plain text, where replacementFor may hand it back unchanged,
    // because the mask can ask for a replacement.
    if (c < 0x20)
        return c != u'\t' || attributeValue;
    return c == u'&' || c == u'<' || c == u'>' || c == u'"' || c == u'\'';
}

bool isSpecial(char16_t c, const Quoting& quoting) { return isSpecialIn(c, quoting.attributeValue); }

// Whether each ASCII character goes in as it is, in text [0] and in attribute values [1]: looked
// up at every character written.
constexpr auto kPlainASCII = [] {
    // Worked out at compile time. The second index must be below 128, which appendQuoted checks
    // before each lookup.
    std::array<std::array<bool, 128>, 2> plain{};
    for (int attributeValue = 0; attributeValue < 2; ++attributeValue) {
        for (char16_t c = 0; c < 128; ++c)
            plain[attributeValue][c] = !isSpecialIn(c, attributeValue);
    }
    return plain;
}();

// What a quote character becomes under its byte of the mask; empty to drop it.
std::u16string_view quoteForm(uint32_t form, std::u16string_view entity, std::u16string_view reference,
                              std::u16string_view itself) {
    switch (form) {
    case 0: return entity;
    case 1: return reference;
    case 2: return itself;
    default: return {};
    }
}

std::u16string_view apostropheForm(uint32_t mask) { return quoteForm((mask >> 8) & 0xff, u"&apos;", u"&#39;", u"'"); }
std::u16string_view quotationForm(uint32_t mask) { return quoteForm((mask >> 16) & 0xff, u"&quot;", u"&#34;", u"\""); }

// What a special character is written as; empty drops it.
std::u16string_view replacementFor(char16_t c, const Quoting& quoting) {
    switch (c) {
    case u'&': return kAmp;
    case u'<': return kLt;
    case u'>': return (quoting.mask & 1) ? kGt : std::u16string_view(u">");
    case u'\'': return apostropheForm(quoting.mask);
    case u'"': return quotationForm(quoting.mask);
    case u'\n':
        if ((quoting.mask & 2) && quoting.newlineReplacement)
            return quoting.newlineReplacement->characters();
        return quoting.attributeValue ? std::u16string_view(u"&#10;") : std::u16string_view(u"\n");
    case u'\t': return u"&#9;";
    case u'\r': return u"&#13;";
    // Control characters without a case of their own end here and are dropped.
    default: return {};
    }
}

// Lone surrogates, U+FFFE and U+FFFF are not XML characters, not even as references: no reader
// accepts a document holding one.
bool isNotXMLCharacter(std::u16string_view text, size_t& i) {
    char16_t c = text[i];
    if (c >= 0xfffe)
        return true;
    if (!U16_IS_SURROGATE(c))
        return false;
    // Moves i to the second unit of a valid pair, so that the caller's own ++i steps over both. A
    // lead without a trail leaves i alone, and the next unit is judged by itself.
    if (U16_IS_LEAD(c) && i + 1 < text.size() && U16_IS_TRAIL(text[i + 1])) {
        ++i;
        return false;
    }
    return true;
}

bool holdsNonCharacter(std::u16string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (isNotXMLCharacter(text, i))
            return true;
    }
    return false;
}

// Swaps one unit for one unit, so the length and the positions of the rest stay as they were.
std::u16string replacingNonCharacters(std::u16string_view text) {
    std::u16string result(text);
    for (size_t i = 0; i < result.size(); ++i) {
        if (isNotXMLCharacter(result, i))
            result[i] = 0xfffd;
    }
    return result;
}

struct BreakIteratorCloser {
    void operator()(UBreakIterator* iterator) const { ubrk_close(iterator); }
};

// The composed character sequence (grapheme cluster) holding the unit at index.
NSRange composedCharacterSequenceAt(std::unique_ptr<UBreakIterator, BreakIteratorCloser>& iterator,
                                    std::u16string_view text, NSUInteger index) {
    // Opened for the first character that needs it and kept by the caller for later ones. ICU
    // keeps a pointer to the text, which therefore has to outlive the iterator.
    if (!iterator) {
        UErrorCode status = U_ZERO_ERROR;
        iterator.reset(ubrk_open(UBRK_CHARACTER, nullptr, text.data(), static_cast<int32_t>(text.size()), &status));
        if (U_FAILURE(status))
            iterator.reset();
    }
    // Without an iterator the sequence is the unit itself, or two units at the start of a
    // surrogate pair, so that a pair still becomes one reference.
    if (!iterator)
        return NSMakeRange(index, U16_IS_LEAD(text[index]) && index + 1 < text.size() ? 2 : 1);
    // ubrk_preceding looks strictly before its argument, so an index that is already a boundary
    // has to be kept as the start.
    int32_t start = ubrk_isBoundary(iterator.get(), static_cast<int32_t>(index))
                        ? static_cast<int32_t>(index)
                        : ubrk_preceding(iterator.get(), static_cast<int32_t>(index));
    int32_t end = ubrk_following(iterator.get(), static_cast<int32_t>(index));
    if (start == UBRK_DONE)
        start = 0;
    if (end == UBRK_DONE)
        end = static_cast<int32_t>(text.size());
    return NSMakeRange(static_cast<NSUInteger>(start), static_cast<NSUInteger>(end - start));
}

void appendCharacterReferences(std::u16string& result, std::u16string_view sequence) {
    for (size_t i = 0; i < sequence.size();) {
        UChar32 c;
        // Joins a surrogate pair into one code point: U+1F600 becomes "&#128512;", not two
        // references.
        U16_NEXT(sequence.data(), i, sequence.size(), c);
        std::string reference = "&#" + std::to_string(static_cast<uint32_t>(c)) + ";";
        result.append(reference.begin(), reference.end());
    }
}

}  // namespace

Ref<NSString> TQXMLCreateEncodableString(NSString* text, CFStringEncoding encoding) {
    if (!text)
        return nullptr;
    Ref<NSString> source = text;
    // Done before the encoding is looked at, so that U+FFFD itself becomes "&#65533;" where the
    // encoding lacks it.
    if (holdsNonCharacter(text->characters()))
        source = NSString::stringWithUTF16(replacingNonCharacters(text->characters()));
    NSUInteger length = source->length();
    NSUInteger index = indexOfCharacterNotRepresentableInCFEncoding_range(source, encoding, NSMakeRange(0, length));
    if (index == static_cast<NSUInteger>(NSNotFound))
        return source;
    std::u16string_view characters = source->characters();
    std::unique_ptr<UBreakIterator, BreakIteratorCloser> iterator;
    std::u16string result;
    NSUInteger copied = 0;
    while (index != static_cast<NSUInteger>(NSNotFound)) {
        // For ASCII and "e" followed by U+0301, index is 1 but the sequence covers units 0 and 1,
        // so the result is "&#101;&#769;" and the base letter stays with its accent.
        NSRange sequence = composedCharacterSequenceAt(iterator, characters, index);
        // What lies before copied is already in result. Cutting the sequence there avoids writing
        // it twice and keeps the unsigned subtraction below from wrapping.
        if (sequence.location < copied)
            sequence = NSMakeRange(copied, NSMaxRange(sequence) - copied);
        result.append(characters.substr(copied, sequence.location - copied));
        appendCharacterReferences(result, characters.substr(sequence.location, sequence.length));
        copied = NSMaxRange(sequence);
        index = copied < length ? indexOfCharacterNotRepresentableInCFEncoding_range(
                                      source, encoding, NSMakeRange(copied, length - copied))
                                : static_cast<NSUInteger>(NSNotFound);
    }
    result.append(characters.substr(copied));
    return NSString::stringWithUTF16(std::move(result));
}

namespace {

Ref<NSString> quotedString(NSString* text, const Quoting& quoting, CFStringEncoding encoding) {
    std::u16string_view characters = text->characters();
    size_t first = 0;
    while (first < characters.size() && !isSpecial(characters[first], quoting))
        ++first;
    // With nothing special in it the text goes on without a new string being built.
    if (first == characters.size())
        return TQXMLCreateEncodableString(text, encoding);
    std::u16string quoted(characters.substr(0, first));
    for (size_t i = first; i < characters.size(); ++i) {
        char16_t c = characters[i];
        if (isSpecial(c, quoting))
            quoted.append(replacementFor(c, quoting));
        else
            quoted.push_back(c);
    }
    return TQXMLCreateEncodableString(NSString::stringWithUTF16(std::move(quoted)), encoding);
}

void appendQuoted(TQXMLBuffer* buffer, NSString* text, const Quoting& quoting, CFStringEncoding encoding) {
    if (!text)
        return;
    if (encoding != kCFStringEncodingUTF8) {
        buffer->appendUTF16(quotedString(text, quoting, encoding)->characters());
        return;
    }
    // Every XML character exists in UTF-8, and appendUTF16 mends the rest. ASCII, most of what
    // documents hold, is checked and copied in one pass; the special characters are all ASCII.
    std::u16string_view characters = text->characters();
    const std::array<bool, 128>& plain = kPlainASCII[quoting.attributeValue];
    for (size_t i = 0; i < characters.size();) {
        // Room for one byte per remaining unit covers the ASCII run below, which is written
        // without further checks. The room and out are taken afresh each round, since the appends
        // in between move used on.
        buffer->reserve(characters.size() - i);
        uint8_t* out = buffer->bytes + buffer->used;
        size_t start = i;
        while (i < characters.size() && characters[i] < 0x80 && plain[characters[i]])
            *out++ = static_cast<uint8_t>(characters[i++]);
        buffer->used += i - start;
        if (i == characters.size())
            break;
        if (characters[i] < 0x80) {
            buffer->appendUTF16(replacementFor(characters[i++], quoting));
            continue;
        }
        start = i;
        // Surrogates are all above 0x80, so a pair is never split between two appendUTF16 calls.
        while (i < characters.size() && characters[i] >= 0x80)
            ++i;
        buffer->appendUTF16(characters.substr(start, i - start));
    }
}

}  // namespace

Ref<NSString> TQXMLCreateQuotedString(NSString* text, uint32_t mask, NSString* newlineReplacement,
                                      CFStringEncoding encoding) {
    return text ? quotedString(text, Quoting{mask, newlineReplacement, false}, encoding) : nullptr;
}

void TQXMLBufferAppendQuotedString(TQXMLBuffer* buffer, NSString* text, uint32_t mask, NSString* newlineReplacement,
                                   CFStringEncoding encoding) {
    appendQuoted(buffer, text, Quoting{mask, newlineReplacement, false}, encoding);
}

void TQXMLBufferAppendQuotedAttributeValue(TQXMLBuffer* buffer, NSString* value, CFStringEncoding encoding) {
    appendQuoted(buffer, value, Quoting{TQXMLBasicQuotingMask, nullptr, true}, encoding);
}
