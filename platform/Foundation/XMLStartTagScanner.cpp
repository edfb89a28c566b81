/*
 * Turns raw bytes into code units and feeds them to a state machine that counts the quoted values
 * of the tag being read. scan() settles unit width, byte order and EBCDIC from the first four
 * bytes, replays those bytes through itself, then builds units and passes them to take(). Progress
 * lives in the members, so a document may come in pieces of any size, but in order and with one
 * scanner per document. Once _refused is set, it stays set.
 */
#include "platform/Foundation/XMLStartTagScanner.h"

namespace {

bool isSpace(uint32_t unit) { return unit == ' ' || unit == '\t' || unit == '\n' || unit == '\r'; }

// What cannot begin or continue a name: markup and white space.
bool endsName(uint32_t unit) {
    return isSpace(unit) || unit == '<' || unit == '>' || unit == '/' || unit == '=' || unit == '"' || unit == '\'';
}

// The markup characters, which every EBCDIC code page places alike; other units stand for
// themselves, which are no markup there.
uint32_t fromEBCDIC(uint32_t unit) {
    switch (unit) {
    case 0x40: return ' ';
    case 0x05: return '\t';
    case 0x15:
    case 0x25: return '\n';
    case 0x4C: return '<';
    case 0x6E: return '>';
    case 0x61: return '/';
    case 0x7E: return '=';
    case 0x7F: return '"';
    case 0x7D: return '\'';
    case 0x5A: return '!';
    case 0x6F: return '?';
    // Other low values move to 0x80, a plain name character here, so that a byte such as 0x3C,
    // which is "<" in ASCII, is not mistaken for markup.
    default: return unit < 0x80 && unit != '\r' ? 0x80 : unit;
    }
}

}  // namespace

bool XMLStartTagScanner::scan(std::string_view bytes) {
    if (_refused)
        return false;
    size_t at = 0;
    if (_width == 0) {
        // The first four bytes tell the width, as they tell the library the encoding.
        size_t needed = 4 - _pending.size();
        _pending.append(bytes.substr(0, needed));
        at = std::min(needed, bytes.size());
        // An empty piece ends the wait: the width is then settled from the fewer bytes held.
        if (_pending.size() < 4 && !bytes.empty())
            return true;
        std::string_view start = _pending;
        // The lengths are spelled out because a literal with zero bytes would otherwise be cut at
        // the first one.
        if (start.starts_with(std::string_view("<\0\0\0", 4)))
            _width = 4;
        else if (start.starts_with(std::string_view("\0\0\0<", 4)))
            _width = 4, _bigEndian = true;
        else if (start.starts_with("\xFF\xFE") || start.starts_with(std::string_view("<\0?\0", 4)))
            _width = 2;
        else if (start.starts_with("\xFE\xFF") || start.starts_with(std::string_view("\0<\0?", 4)))
            _width = 2, _bigEndian = true;
        else
            _width = 1;
        _ebcdic = start.starts_with("\x4C\x6F\xA7\x94");
        std::string first;
        // _pending is also the buffer for units, so it must be empty before the loop uses it. The
        // nested call finds _width set and goes straight to that loop.
        first.swap(_pending);
        if (!scan(first))
            return false;
    }
    for (; at < bytes.size() && !_refused; ++at) {
        _pending.push_back(bytes[at]);
        if (_pending.size() < _width)
            continue;
        uint32_t unit = 0;
        for (size_t i = 0; i < _width; ++i) {
            // Little-endian units are read from their last byte: 3C 00 gives 0x00, then 0x003C,
            // which is "<".
            auto byte = static_cast<uint8_t>(_pending[_bigEndian ? i : _width - 1 - i]);
            unit = (unit << 8) | byte;
        }
        _pending.clear();
        take(_ebcdic ? fromEBCDIC(unit) : unit);
    }
    return !_refused;
}

void XMLStartTagScanner::take(uint32_t unit) {
    if (unit == '<' && _state != State::Open) {
        _state = State::Open;
        return;
    }
    switch (_state) {
    case State::Text:
        break;
    case State::Open:
        if (unit == '<')
            break;
        // End tags, declarations and processing instructions go back to Text, so quotes inside
        // them are not counted.
        _state = endsName(unit) || unit == '!' || unit == '?' ? State::Text : State::Name;
        _attributes = 0;
        break;
    case State::Name:
        if (isSpace(unit))
            _state = State::BeforeAttribute;
        else if (endsName(unit))
            _state = State::Text;
        break;
    case State::BeforeAttribute:
        if (!isSpace(unit))
            _state = endsName(unit) ? State::Text : State::AttributeName;
        break;
    case State::AttributeName:
        if (isSpace(unit))
            _state = State::AfterAttributeName;
        else if (unit == '=')
            _state = State::AfterEquals;
        else if (endsName(unit))
            _state = State::Text;
        break;
    case State::AfterAttributeName:
        if (!isSpace(unit))
            _state = unit == '=' ? State::AfterEquals : State::Text;
        break;
    case State::AfterEquals:
        if (unit == '"' || unit == '\'') {
            _quote = unit;
            _state = State::Value;
            // Counted at the opening quote, so the 1025th attribute is refused before its value is
            // read.
            _refused = ++_attributes > XMLMaximumAttributesPerTag;
        } else if (!isSpace(unit)) {
            _state = State::Text;
        }
        break;
    case State::Value:
        // The library wants white space before the next attribute; without it the tag fails
        // there anyway.
        if (unit == _quote)
            _state = State::Name;
        break;
    }
}
