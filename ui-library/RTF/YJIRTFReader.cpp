#include "ui-library/RTF/YJIRTFReader.h"

#include <algorithm>

#include "platform/CoreGraphics/CGColorSpace.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSMutableString.h"
#include "ui-library/RTF/YJIRTFReaderKeywords.h"

VORN_DEFINE_CLASS(YJIRTFReader, TQObject)

namespace {

// Thrown out of the parse when groups nest too deeply, with the offset of the brace.
struct RTFNestingTooDeep {
    size_t offset;
};

// Stands in for lone surrogates, for escape values outside 16 bits and for bytes that do not
// decode.
constexpr char16_t kReplacementCharacter = 0xFFFD;
// The largest font the text engine makes: its font rasteriser refuses a font of 65536 pixels
// (a point each), and the font made at that size draws nothing and leaks inside the renderer.
constexpr float kMaximumFontSize = 65535.0f;
// Indents beyond a thousand points, either way, are no layout anyone wants.
constexpr int32_t kMaximumIndentTwips = 20000;

// ASCII only, so a keyword ends at the first accented or other non-ASCII letter.
bool isLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
// Gives -1 for anything but a hex digit; callers test for >= 0 before using the value.
int hexValue(char16_t c) {
    if (isDigit(c))
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}
// A semicolon splits text only during a table read; elsewhere it stays inside the run.
bool isTextDelimiter(char16_t c, bool withSemicolon) {
    return c == u'\\' || c == u'{' || c == u'}' || c == u'\r' || c == u'\n' || (withSemicolon && c == u';');
}

// At 20 twips to the point, 25000 becomes 20000 (1000 points) and -25000 becomes -20000.
int32_t clampIndent(int32_t twips) { return std::clamp(twips, -kMaximumIndentTwips, kMaximumIndentTwips); }
int16_t clampComponent(int32_t value) { return int16_t(std::clamp(value, 0, 255)); }

// Made once and deliberately never released, so every colour shares one colour space.
CGColorSpace* sharedDeviceRGB() {
    static CGColorSpace* space = CGColorSpaceCreateDeviceRGB().leakRef();
    return space;
}

}  // namespace

// The constructor does the whole parse, so the try block has to enclose make. Only the depth error
// is caught here; any other exception goes on to the caller.
Ref<NSAttributedString> YJIRTFReader::parseRTFString(NSString* string) {
    try {
        auto reader = make<YJIRTFReader>(string);
        return reader->attributedString();
    } catch (const RTFNestingTooDeep& error) {
        NSLog(NS("RTF groups nest deeper than %u at offset %u: the text was not read"),
              NSUInteger(kMaximumGroupDepth), NSUIntegerFromSize(error.offset));
        return nullptr;
    }
}

// A null string reads as an empty one. _string keeps the characters alive that _input only views,
// and it is declared before _input in the class because members initialise in that order.
YJIRTFReader::YJIRTFReader(NSString* string)
    : _attributedString(make<NSMutableAttributedString>()),
      _string(string ? string : NSString::string().get()),
      _input(_string->characters()),
      _currentState(make<YJIRTFReaderState>()) {
    _parseRTF();
}

void YJIRTFReader::_parseRTF() {
    while (!atEnd())
        _parseRTFGroupWithSemicolonAction(nullptr);
    // A high surrogate still waiting when the input ends has no low half to come.
    flushPendingHighSurrogate();
}

// Runs until the group that was open on entry closes, or the input ends. Groups opened inside are
// handled by the same loop through _pushedStates, without recursion; only a table read calls this
// again. At the top level entryDepth is 0, which the stack size cannot fall below, so a stray
// closing brace does not stop the parse.
void YJIRTFReader::_parseRTFGroupWithSemicolonAction(YJIRTFReaderAction* action) {
    size_t entryDepth = _pushedStates.size();
    bool withSemicolon = action != nullptr;
    while (!atEnd()) {
        char16_t c = peek();
        if (c == u'\n' || c == u'\r') {
            // Raw line breaks only wrap the source; \par and \line make the breaks of the text.
            ++_position;
        } else if (c == u';' && action) {
            // The action must move _position past the semicolon itself, or this loop would meet
            // the same one forever.
            action->performActionWithParser(this);
        } else if (c == u'\\') {
            ++_position;
            if (!atEnd() && isLetter(peek()))
                _parseKeyword();
            else
                _parseControlSymbol();
            // A table read inside this group returns when the group closes, and so does this.
            if (_pushedStates.size() < entryDepth)
                return;
        } else if (c == u'{') {
            ++_position;
            _pushRTFState();
        } else if (c == u'}') {
            ++_position;
            _popRTFState();
            if (_pushedStates.size() < entryDepth)
                return;
        } else {
            // Takes a whole run at once: in a font table "Arial;" gives the run "Arial", and the
            // next turn gives the semicolon to the action.
            size_t start = _position;
            // Past the character at hand, which may be a semicolon with no action to take it.
            do
                ++_position;
            while (!atEnd() && !isTextDelimiter(peek(), withSemicolon));
            if (!_currentState->discardText())
                _actionAppendString(_input.substr(start, _position - start));
        }
    }
}

// Starts on the first letter after the backslash. One space after the word or its number is a
// delimiter and is swallowed; a second space is text. A minus with no digits after it still counts
// as a parameter, of 0.
void YJIRTFReader::_parseKeyword() {
    size_t start = _position;
    while (!atEnd() && isLetter(peek()))
        ++_position;
    std::u16string_view keyword = _input.substr(start, _position - start);
    if (!atEnd() && (isDigit(peek()) || peek() == u'-')) {
        bool negative = peek() == u'-';
        if (negative)
            ++_position;
        // Saturates: a number out of 32 bits stays at the end of the range it left.
        int64_t value = 0;
        while (!atEnd() && isDigit(peek())) {
            // Capping at 2147483648 on each digit keeps the 64-bit product from overflowing and
            // still lets a negative number reach INT32_MIN. The positive end is cut to INT32_MAX
            // below.
            value = std::min<int64_t>(value * 10 + (peek() - u'0'), int64_t(INT32_MAX) + 1);
            ++_position;
        }
        if (!atEnd() && peek() == u' ')
            ++_position;
        value = negative ? -value : std::min<int64_t>(value, INT32_MAX);
        _handleKeyword_parameter(keyword, int32_t(value));
    } else {
        if (!atEnd() && peek() == u' ')
            ++_position;
        _handleKeyword(keyword);
    }
}

// An unknown keyword does nothing, and the text after it is read as usual.
void YJIRTFReader::_handleKeyword(std::u16string_view keyword) {
    if (YJIRTFReaderAction* action = YJIRTFReaderKeywordAction(keyword))
        action->performActionWithParser(this);
}

void YJIRTFReader::_handleKeyword_parameter(std::u16string_view keyword, int32_t parameter) {
    if (YJIRTFReaderAction* action = YJIRTFReaderKeywordAction(keyword))
        action->performActionWithParser_parameter(this, parameter);
}

// Starts just past the backslash; an input that ends in a lone backslash adds nothing.
void YJIRTFReader::_parseControlSymbol() {
    if (atEnd())
        return;
    char16_t c = _input[_position++];
    if (c == u'\'') {
        // Back to the backslash, because _parseHexBytes looks for the whole escape from its start.
        _position -= 2;
        _parseHexBytes();
    } else if (c == u'*') {
        // Drops the text of the rest of the group, while the keywords in it still run.
        _actionSkipDestination();
    } else if (c == u'~') {
        _actionAppendString(u"\u00A0");
    } else {
        _actionAppendString(std::u16string_view(&_input[_position - 1], 1));
    }
}

void YJIRTFReader::_parseHexBytes() {
    // The bytes of consecutive escapes convert together: a double-byte character is written as
    // two escapes, which writers may even put on two lines.
    std::string bytes;
    while (_position + 1 < _input.size() && _input[_position] == u'\\' && _input[_position + 1] == u'\'') {
        _position += 2;
        int value = 0;
        int digits = 0;
        // Takes one or two digits: \'e9 gives 14 * 16 + 9 = 233, and \'e followed by a space gives
        // 14.
        while (digits < 2 && !atEnd() && hexValue(peek()) >= 0) {
            value = value * 16 + hexValue(peek());
            ++_position;
            ++digits;
        }
        if (digits == 0)
            break;
        bytes.push_back(char(value));
        // Line breaks are passed only when another escape follows them; otherwise _position stays
        // put and the main loop drops them.
        size_t next = _position;
        while (next < _input.size() && (_input[next] == u'\r' || _input[next] == u'\n'))
            ++next;
        if (next + 1 < _input.size() && _input[next] == u'\\' && _input[next + 1] == u'\'')
            _position = next;
    }
    if (bytes.empty())
        return;
    // The bytes are read in the encoding that the last \f in force chose. If the decoder gives no
    // text at all, each byte becomes one U+FFFD.
    std::optional<std::u16string> text = decodeTextBytesReplacingInvalid(bytes, _currentState->stringEncoding());
    if (!text)
        text = std::u16string(bytes.size(), kReplacementCharacter);
    _actionAppendString(*text);
}

// 1000 levels pass and the next one throws. Table reads count as well because each of them
// recurses on the call stack. For a group, _position is already past the brace, hence the step
// back of one in the offset.
void YJIRTFReader::checkNestingDepth() {
    if (_pushedStates.size() + _tableReadDepth > kMaximumGroupDepth)
        throw RTFNestingTooDeep{_position > 0 ? _position - 1 : 0};
}

// The outer state itself goes on the stack and the group works on a new one built from it, so its
// changes end with the closing brace.
void YJIRTFReader::_pushRTFState() {
    _pushedStates.push_back(_currentState);
    _currentState = make<YJIRTFReaderState>(_currentState.get());
    checkNestingDepth();
}

void YJIRTFReader::_popRTFState() {
    if (_pushedStates.empty()) {
        // A closing brace with no open group resets to a fresh state.
        _currentState = make<YJIRTFReaderState>();
        return;
    }
    _currentState = std::move(_pushedStates.back());
    _pushedStates.pop_back();
}

void YJIRTFReader::_actionSkipDestination() { _currentState->setDiscardText(true); }

// All text comes through here, in a fixed order of choice: dropped, collected in the alternate
// destination, or appended to the result. The first two leave a waiting high surrogate alone; only
// text that reaches the result settles it first, so that the order of characters holds.
void YJIRTFReader::_actionAppendString(std::u16string_view text) {
    if (_currentState->discardText() || text.empty())
        return;
    if (NSMutableString* destination = _currentState->alternateDestination()) {
        destination->appendString(NSString::stringWithUTF16(std::u16string(text)));
        return;
    }
    flushPendingHighSurrogate();
    appendCharacters(text, _currentState->stringAttributesForReader(this));
}

void YJIRTFReader::appendCharacters(std::u16string_view text, NSDictionary* attributes) {
    _attributedString->appendAttributedString(
        make<NSAttributedString>(NSString::stringWithUTF16(std::u16string(text)), attributes));
}

// Appends directly, with the attributes saved when the half was read, since the current state may
// have changed or may now be dropping text.
void YJIRTFReader::flushPendingHighSurrogate() {
    if (!_pendingHighSurrogate)
        return;
    _pendingHighSurrogate = 0;
    appendCharacters(std::u16string_view(&kReplacementCharacter, 1), _pendingHighSurrogateAttributes.get());
    _pendingHighSurrogateAttributes = nullptr;
}

void YJIRTFReader::_actionSetUnicodeSkipCount(int32_t count) { _currentState->setUnicodeSkipCount(count); }

void YJIRTFReader::_actionInsertUnicodeCharacter(int32_t value) {
    // Writers give units above 32767 as negative numbers.
    char16_t unit = value >= -32768 && value <= 65535 ? char16_t(value < 0 ? value + 65536 : value)
                                                        : kReplacementCharacter;
    // Halves are paired only for the result; in a font name or dropped text each half is treated
    // as U+FFFD.
    bool keep = !_currentState->discardText() && !_currentState->alternateDestination();
    if (keep && unit >= 0xD800 && unit <= 0xDBFF) {
        // Two high halves in a row: the earlier one can no longer be completed.
        flushPendingHighSurrogate();
        _pendingHighSurrogate = unit;
        _pendingHighSurrogateAttributes = _currentState->stringAttributesForReader(this);
    } else if (keep && unit >= 0xDC00 && unit <= 0xDFFF) {
        if (_pendingHighSurrogate) {
            char16_t pair[2] = {_pendingHighSurrogate, unit};
            _pendingHighSurrogate = 0;
            // The pair is appended in one piece with the attributes of its first half, so no
            // attribute run splits it.
            appendCharacters(std::u16string_view(pair, 2), _pendingHighSurrogateAttributes.get());
            _pendingHighSurrogateAttributes = nullptr;
        } else {
            _actionAppendString(std::u16string_view(&kReplacementCharacter, 1));
        }
    } else {
        if (unit >= 0xD800 && unit <= 0xDFFF)
            unit = kReplacementCharacter;
        _actionAppendString(std::u16string_view(&unit, 1));
    }
    skipUnicodeFallback(_currentState->unicodeSkipCount());
}

// A count of zero or less skips nothing.
void YJIRTFReader::skipUnicodeFallback(int32_t count) {
    // A byte escape or any other control word stands for one character; a brace ends the
    // stand-in, so that skipping never takes the structure of the groups with it.
    for (int32_t skipped = 0; skipped < count && !atEnd(); ++skipped) {
        char16_t c = peek();
        if (c == u'{' || c == u'}')
            return;
        ++_position;
        if (c != u'\\' || atEnd())
            continue;
        if (peek() == u'\'') {
            ++_position;
            for (int digits = 0; digits < 2 && !atEnd() && hexValue(peek()) >= 0; ++digits)
                ++_position;
        } else if (isLetter(peek())) {
            // The word, its number and its delimiting space together use up one count.
            while (!atEnd() && isLetter(peek()))
                ++_position;
            if (!atEnd() && peek() == u'-')
                ++_position;
            while (!atEnd() && isDigit(peek()))
                ++_position;
            if (!atEnd() && peek() == u' ')
                ++_position;
        } else if (peek() != u'{' && peek() != u'}') {
            ++_position;
        }
    }
}

void YJIRTFReader::_actionInsertPageBreak() { _actionAppendString(u"\f"); }

void YJIRTFReader::_actionNewParagraph() { _actionAppendString(u"\n"); }

void YJIRTFReader::_actionParagraphDefault() { _currentState->resetParagraphAttributes(); }

void YJIRTFReader::_actionParagraphFirstLineIndent(int32_t twips) {
    _currentState->setParagraphFirstLineIndent(clampIndent(twips));
}

void YJIRTFReader::_actionParagraphLeftIndent(int32_t twips) {
    _currentState->setParagraphLeftIndent(clampIndent(twips));
}

void YJIRTFReader::_actionParagraphRightIndent(int32_t twips) {
    _currentState->setParagraphRightIndent(clampIndent(twips));
}

void YJIRTFReader::_actionBold(int32_t value) { _currentState->setBold(value != 0); }

void YJIRTFReader::_actionItalic(int32_t value) { _currentState->setItalic(value != 0); }

void YJIRTFReader::_actionUnderline(int32_t value) { _actionUnderlineStyle(value != 0 ? 1 : 0); }

void YJIRTFReader::_actionUnderlineStyle(uint32_t style) { _currentState->setUnderlineStyle(style); }

// \fs24 gives 12 points; zero, negative and missing sizes come out as 1 point.
void YJIRTFReader::_actionFontSize(int32_t halfPoints) {
    _currentState->setFontSize(std::clamp(float(halfPoints) * 0.5f, 1.0f, kMaximumFontSize));
}

// The font also fixes how later byte escapes decode. The encoding is looked up now, so the table
// entry must already exist. Inside a font table, the number set here is the one that
// _addFontTableEntry files the name under.
void YJIRTFReader::_actionFontNumber(int32_t number) {
    _currentState->setFontNumber(number);
    _currentState->setStringEncoding(_fontEncodingAtIndex(number));
}

// Steps add up: two \super in a row give level 2, and a \sub then brings it back to 1. A step of 0
// returns to the baseline, and the bounds checks keep the level from overflowing.
void YJIRTFReader::_actionSuperSubScript(int32_t step) {
    int32_t level = _currentState->superscript();
    if (step == 0)
        level = 0;
    else if (step > 0 && level < INT32_MAX)
        ++level;
    else if (step < 0 && level > INT32_MIN)
        --level;
    _currentState->setSuperscript(level);
}

// The index is resolved at once, so the state holds a colour, not a number.
void YJIRTFReader::_actionForegroundColor(int32_t index) { _currentState->setForegroundColor(_colorAtIndex(index)); }

void YJIRTFReader::_actionBackgroundColor(int32_t index) { _currentState->setBackgroundColor(_colorAtIndex(index)); }

// The table keeps its reference; the caller only borrows the pointer.
CGColor* YJIRTFReader::_colorAtIndex(int32_t index) const {
    if (index < 0 || size_t(index) >= _colorTable.size())
        return nullptr;
    return _colorTable[size_t(index)].get();
}

// Dropping text keeps stray characters of the table out of the result. The discard flag is set on
// the group's state and goes with it.
void YJIRTFReader::_actionReadColorTable() {
    _currentState->setDiscardText(true);
    _colorTableRed = _colorTableGreen = _colorTableBlue = -1;
    // One action serves every reader and is never released.
    static YJIRTFReaderAction* addEntry = YJIRTFReaderSelectorAction::initWithSelector(NS("_addColorTableEntry")).leakRef();
    readTableWithSemicolonAction(addEntry);
}

// Returns when the group holding the table keyword closes, so the keyword's action spans the whole
// table. When the depth check throws, the decrement is passed by, but the exception leaves the
// constructor and no reader remains.
void YJIRTFReader::readTableWithSemicolonAction(YJIRTFReaderAction* action) {
    // A table keyword inside a table starts a read of its own: that nests too.
    ++_tableReadDepth;
    checkNestingDepth();
    _parseRTFGroupWithSemicolonAction(action);
    --_tableReadDepth;
}

// Clamping makes a given component 0 to 255 (300 becomes 255, -5 becomes 0), which keeps -1 free
// to mean "not given".
void YJIRTFReader::_actionReadColorTableRedValue(int32_t value) { _colorTableRed = clampComponent(value); }

void YJIRTFReader::_actionReadColorTableGreenValue(int32_t value) { _colorTableGreen = clampComponent(value); }

void YJIRTFReader::_actionReadColorTableBlueValue(int32_t value) { _colorTableBlue = clampComponent(value); }

// Closes one entry at its semicolon. In {\colortbl;\red255\green0\blue0;} the first semicolon adds
// null at index 0 and the second adds opaque red at index 1. An entry lacking any component is
// null too, but still takes its index.
void YJIRTFReader::_addColorTableEntry() {
    ++_position;
    Ref<CGColor> color;
    if (_colorTableRed >= 0 && _colorTableGreen >= 0 && _colorTableBlue >= 0) {
        CGFloat components[] = {_colorTableRed / 255.0, _colorTableGreen / 255.0, _colorTableBlue / 255.0, 1.0};
        color = CGColorCreate(sharedDeviceRGB(), components);
    }
    _colorTable.push_back(std::move(color));
    _colorTableRed = _colorTableGreen = _colorTableBlue = -1;
}

// Text inside the table is collected as font names instead of reaching the result.
void YJIRTFReader::_actionReadFontTable() {
    _currentState->setAlternateDestination(NSMutableString::string());
    static YJIRTFReaderAction* addEntry = YJIRTFReaderSelectorAction::initWithSelector(NS("_addFontTableEntry")).leakRef();
    readTableWithSemicolonAction(addEntry);
}

void YJIRTFReader::_addFontTableEntry() {
    ++_position;
    NSMutableString* destination = _currentState->alternateDestination();
    // The name is copied out before the shared buffer is emptied for the next one.
    Ref<NSString> name = destination ? NSString::stringWithString(destination) : NSString::string();
    if (destination)
        destination->setString(NSString::string());
    int32_t number = _currentState->fontNumber();
    // A repeated number replaces the earlier entry, and a negative one files nothing.
    if (number >= 0)
        _fontTable[number] = make<YJIRTFReaderFontTableEntry>(name, _currentState->fontEncoding());
}

void YJIRTFReader::_actionReadFontCharacterSet(int32_t characterSet) {
    _currentState->setFontCharacterSet(characterSet);
}

// The keyword's delimiter is already consumed, so the count starts at the data. A length beyond
// the input stops at its end; zero or less skips nothing.
void YJIRTFReader::_actionSkipBinaryData(int32_t length) {
    if (length > 0)
        _position += std::min(size_t(length), _input.size() - _position);
}

Ref<NSString> YJIRTFReader::_fontNameAtIndex(int32_t number) const {
    auto found = _fontTable.find(number);
    return found != _fontTable.end() ? found->second->name() : NS("Helvetica");
}

CFStringEncoding YJIRTFReader::_fontEncodingAtIndex(int32_t number) const {
    auto found = _fontTable.find(number);
    return found != _fontTable.end() ? found->second->encoding() : kCFStringEncodingWindowsLatin1;
}
