/*
 * Reads a property list from text in the brace-and-parenthesis form, or hands it to the XML reader
 * when it opens like XML. The parser is recursive descent over UTF-16 units: parseValue looks at
 * the next character and picks a reader, which leaves the position just behind what it read and
 * calls parseValue again for nested values. A text that fails as one value is read once more from
 * the start as bare pairs. Parse errors leave as NSParseErrorException.
 */
#include "platform/Foundation/OpenStepPropertyList.h"

#include <optional>
#include <vector>

#include "platform/Foundation/HexDigit.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/XMLPropertyList.h"

namespace {

// Good for one reading: a failure leaves _position and _depth where they were, so a second attempt
// needs a new Parser.
class Parser {
public:
    explicit Parser(std::u16string_view text) : _text(text) {}

    // A value and nothing after it but blanks and comments.
    id wholeValue() {
        id value = parseValue();
        skipBlanks();
        if (_position != _text.size())
            fail("junk after the property list");
        return value;
    }

    // "key = value;" pairs up to the end.
    id dictionaryBody() {
        Ref<NSMutableDictionary> dictionary = NSMutableDictionary::dictionary();
        for (skipBlanks(); _position < _text.size(); skipBlanks())
            parsePair(dictionary);
        return dictionary;
    }

private:
    [[noreturn]] void fail(const char* what) {
        NSException::raise_format(NSParseErrorException, NS("Property list parsing failed at %u: %s"),
                                  NSUInteger(_position), what);
    }

    bool atEnd() const { return _position >= _text.size(); }
    // The end reads as a zero unit, which matches no closing character, so loops that wait for a
    // closer must catch the end themselves.
    char16_t peek() const { return atEnd() ? u'\0' : _text[_position]; }

    // Comments count as blanks, but only between tokens: slashes in the middle of a bare word
    // belong to the word, since parseWord takes them.
    void skipBlanks() {
        while (!atEnd()) {
            char16_t c = _text[_position];
            if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v') {
                ++_position;
            } else if (_text.substr(_position, 2) == u"//") {
                while (!atEnd() && _text[_position] != u'\n' && _text[_position] != u'\r')
                    ++_position;
            } else if (_text.substr(_position, 2) == u"/*") {
                // The search starts behind the two opening characters, so the opening star cannot
                // also serve as the closing one.
                size_t end = _text.find(u"*/", _position + 2);
                if (end == std::u16string_view::npos)
                    fail("unterminated comment");
                _position = end + 2;
            } else {
                return;
            }
        }
    }

    static bool isWordCharacter(char16_t c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
               c == u'$' || c == u'+' || c == u'/' || c == u':' || c == u'.' || c == u'-';
    }

    id parseValue() {
        // Deep nesting in outside text must not exhaust the stack.
        constexpr int maximumDepth = 512;
        // The outermost value is level 1, so 512 nested levels pass and the 513th fails.
        if (++_depth > maximumDepth)
            fail("nested too deeply");
        id value = parseValueAtDepth();
        --_depth;
        return value;
    }

    id parseValueAtDepth() {
        skipBlanks();
        switch (peek()) {
        case u'{': return parseDictionary();
        case u'(': return parseArray();
        case u'<': return parseData();
        case u'"':
        case u'\'': return parseQuoted();
        default:
            if (isWordCharacter(peek()))
                return parseWord();
            fail(atEnd() ? "unexpected end" : "unexpected character");
        }
    }

    void expect(char16_t c, const char* what) {
        skipBlanks();
        if (peek() != c)
            fail(what);
        ++_position;
    }

    void parsePair(NSMutableDictionary* dictionary) {
        // Any kind of value parses here; the check afterwards turns away the ones that are not
        // strings.
        id key = parseValue();
        if (!cast<NSString>(key))
            fail("a dictionary key must be a string");
        expect(u'=', "missing '=' in a dictionary");
        id value = parseValue();
        // Needed after the last pair too, before the closing brace.
        expect(u';', "missing ';' in a dictionary");
        // A repeated key keeps its last value.
        dictionary->setObject_forKey(value, key);
    }

    id parseDictionary() {
        ++_position;
        Ref<NSMutableDictionary> dictionary = NSMutableDictionary::dictionary();
        for (skipBlanks(); peek() != u'}'; skipBlanks()) {
            if (atEnd())
                fail("unterminated dictionary");
            parsePair(dictionary);
        }
        ++_position;
        return dictionary;
    }

    id parseArray() {
        ++_position;
        Ref<NSMutableArray> array = NSMutableArray::array();
        for (skipBlanks(); peek() != u')'; skipBlanks()) {
            array->addObject(parseValue());
            skipBlanks();
            // A comma may trail: (a, b,) gives two elements, because the loop sees the closer
            // next. (a b) fails here, and (,) fails in parseValue.
            if (peek() == u',')
                ++_position;
            else if (peek() != u')')
                fail("missing ',' in an array");
        }
        ++_position;
        return array;
    }

    id parseData() {
        ++_position;
        std::vector<uint8_t> bytes;
        // The first digit of a pair waits here for its second: the digits 0fa0 give the bytes 15
        // and 160. Blanks may fall anywhere, even inside a pair.
        std::optional<int> high;
        for (; peek() != u'>'; ++_position) {
            if (atEnd())
                fail("unterminated data");
            char16_t c = _text[_position];
            if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r')
                continue;
            int digit = hexDigitValue(c);
            if (digit < 0)
                fail("bad character in data");
            if (high) {
                bytes.push_back(uint8_t(*high << 4 | digit));
                high.reset();
            } else {
                high = digit;
            }
        }
        if (high)
            fail("odd number of digits in data");
        ++_position;
        return make<NSData>(std::move(bytes));
    }

    id parseWord() {
        size_t start = _position;
        while (!atEnd() && isWordCharacter(_text[_position]))
            ++_position;
        // A bare word is a string whatever it looks like: 42 gives the text "42", not a number.
        return make<NSString>(std::u16string(_text.substr(start, _position - start)));
    }

    // Up to `count` digits of the base after the escape; their value.
    char32_t readEscapeDigits(int base, int count) {
        char32_t value = 0;
        for (int i = 0; i < count && !atEnd(); ++i) {
            int digit = hexDigitValue(_text[_position]);
            // Stopping leaves the unit unread: in base 8, \101 gives 65, while \18 gives 1 and the
            // 8 follows as ordinary text.
            if (digit < 0 || digit >= base)
                break;
            value = value * base + char32_t(digit);
            ++_position;
        }
        return value;
    }

    id parseQuoted() {
        // The opening mark decides the closing one, so the other kind of quote needs no escape
        // inside.
        char16_t quote = _text[_position++];
        std::u16string value;
        for (;;) {
            if (atEnd())
                fail("unterminated string");
            char16_t c = _text[_position++];
            if (c == quote)
                break;
            if (c != u'\\') {
                value.push_back(c);
                continue;
            }
            if (atEnd())
                fail("unterminated string");
            char16_t escaped = _text[_position++];
            switch (escaped) {
            case u'a': value.push_back(u'\a'); break;
            case u'b': value.push_back(u'\b'); break;
            case u'f': value.push_back(u'\f'); break;
            case u'n': value.push_back(u'\n'); break;
            case u'r': value.push_back(u'\r'); break;
            case u't': value.push_back(u'\t'); break;
            case u'v': value.push_back(u'\v'); break;
            // Each escape gives one UTF-16 unit, \U00e9 being 233, so a character beyond 16 bits
            // takes two escapes, one for each surrogate.
            case u'U': value.push_back(char16_t(readEscapeDigits(16, 4))); break;
            default:
                if (escaped >= u'0' && escaped <= u'7') {
                    // The first digit is already consumed; stepping back lets it count among the
                    // three. The largest value, \777, is 511 and fits one unit.
                    --_position;
                    value.push_back(char16_t(readEscapeDigits(8, 3)));
                } else {
                    // Other characters stand for themselves, which is how a quote or a backslash
                    // gets into the string.
                    value.push_back(escaped);
                }
            }
        }
        return make<NSString>(std::move(value));
    }

    // A view only: the text must outlive the parser.
    std::u16string_view _text;
    size_t _position = 0;
    int _depth = 0;
};

}  // namespace

id propertyListFromOpenStepText(NSString* text) {
    if (!text)
        return nullptr;
    // A text in the XML form reads as such.
    std::u16string_view units = text->characters();
    size_t start = units.find_first_not_of(u" \t\r\n");
    // None of these openings can be data in the other form, where a digit, a blank or the closing
    // bracket must follow the opening one.
    if (start != std::u16string_view::npos && (units.substr(start, 2) == u"<?" || units.substr(start, 2) == u"<!" ||
                                               units.substr(start, 6) == u"<plist")) {
        std::string reason;
        // The XML declaration must open the document, so the blanks before it are left out.
        id value = readXMLPropertyList(text->substringFromIndex(NSUInteger(start))->UTF8String(), reason);
        if (!value)
            NSException::raise_format(NSParseErrorException, NS("Property list parsing failed: %s"), reason);
        return value;
    }
    try {
        // For "a = b;" this reads the a and fails on what follows; the second reading then takes
        // the text as pairs. Blank text fails here too and comes back as an empty dictionary.
        return Parser(text->characters()).wholeValue();
    } catch (const NSException& exception) {
        try {
            return Parser(text->characters()).dictionaryBody();
        } catch (const NSException&) {
            // When both readings fail, the caller gets the first error, which speaks of the text
            // as one value.
            throw exception;
        }
    }
}
