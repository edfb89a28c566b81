/*
 * Decodes a chunk of bytes into UTF-16 units in a buffer of fixed capacity. Single-byte encodings
 * go through a 256-entry table, one unit per byte. UTF-8 goes through a small decoder that can
 * stop inside a character and resume from the returned state, so input may arrive in pieces. The
 * caller passes that state to the next call and uses its bytesConsumed and charactersProduced,
 * which count the latest call alone, to advance.
 */
#include "foundation/CoreFoundationExtensions/TQFastStringDecoder.h"

#include <algorithm>
#include <array>
#include <optional>

#include "foundation/CoreFoundationExtensions/TQByteCharacters.h"
#include "platform/Foundation/IANACharSetNames.h"
#include "platform/Foundation/NSException.h"

namespace {

constexpr unichar kReplacementCharacter = 0xFFFD;

using ByteTable = std::array<unichar, 256>;

// Windows-1252 from 0x80 to 0x9F; its five unassigned bytes give the replacement character.
constexpr unichar windowsLatin1Controls[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

ByteTable tableFromRule(unichar (*unitOfByte)(unsigned)) {
    ByteTable table{};
    for (unsigned byte = 0; byte < 256; ++byte)
        table[byte] = unitOfByte(byte);
    return table;
}

// The platform's conversion of each byte alone, which for these encodings is the conversion of
// any chunk of them.
ByteTable tableFromPlatform(CFStringEncoding encoding) {
    ByteTable table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        char single = char(byte);
        std::optional<std::u16string> unit = decodeTextBytes(std::string_view(&single, 1), encoding);
        // A byte that does not convert alone, or does not give exactly one unit, gets the
        // replacement character, so the table keeps its one unit per byte.
        table[byte] = unit && unit->size() == 1 ? (*unit)[0] : kReplacementCharacter;
    }
    return table;
}

template <CFStringEncoding encoding>
const ByteTable* platformTable() {
    // Each encoding has its own instantiation and so its own static table, built when that
    // encoding is first asked for.
    static const ByteTable table = tableFromPlatform(encoding);
    return &table;
}

// The one-unit-per-byte table of a single-byte encoding, built once; null for UTF-8 and for
// encodings the decoder does not know.
const ByteTable* singleByteTable(CFStringEncoding encoding) {
    // These four tables are built together on the first call, whichever encoding it asks for, and
    // stay for the life of the program, so the returned pointers remain valid.
    static const ByteTable deferred = tableFromRule(
        [](unsigned byte) -> unichar { return byte < 0x80 ? unichar(byte) : TQByteCharacterFromByte(uint8_t(byte)); });
    static const ByteTable ascii =
        tableFromRule([](unsigned byte) -> unichar { return byte < 0x80 ? unichar(byte) : kReplacementCharacter; });
    // Bytes 0x80 to 0x9F become the replacement character here, while 0xE9, for example, maps
    // straight to U+00E9.
    static const ByteTable latin1 = tableFromRule(
        [](unsigned byte) -> unichar { return byte >= 0x80 && byte <= 0x9F ? kReplacementCharacter : unichar(byte); });
    // Differs from Latin 1 in the 0x80 to 0x9F block: byte 0x80 reads entry 0 and gives U+20AC.
    static const ByteTable windowsLatin1 = tableFromRule([](unsigned byte) -> unichar {
        return byte >= 0x80 && byte <= 0x9F ? windowsLatin1Controls[byte - 0x80] : unichar(byte);
    });
    switch (encoding) {
    case TQDeferredCFStringEncoding:
        return &deferred;
    case kCFStringEncodingASCII:
        return &ascii;
    case kCFStringEncodingISOLatin1:
        return &latin1;
    case kCFStringEncodingWindowsLatin1:
        return &windowsLatin1;
    case kCFStringEncodingMacRoman:
        return platformTable<kCFStringEncodingMacRoman>();
    case kCFStringEncodingKOI8_R:
        return platformTable<kCFStringEncodingKOI8_R>();
    case kCFStringEncodingNextStepLatin:
        return platformTable<kCFStringEncodingNextStepLatin>();
    default:
        // Mac Roman Latin 1 would decode through the platform too, but no converter or table
        // of it exists here.
        return nullptr;
    }
}

[[noreturn]] void raiseUnsupported(CFStringEncoding encoding) {
    NSException::raise_format(NSInvalidArgumentException,
                              NS("Unsupported character encoding in fast string decoder: %lu (%@)"), encoding,
                              CFStringConvertEncodingToIANACharSetName(encoding));
}

bool isContinuation(uint8_t byte) { return byte >= 0x80 && byte <= 0xBF; }

// Does the work of one call. The state is held by reference, so a character left unfinished and
// the final counts reach the caller's copy directly.
class UTF8Decoder {
public:
    UTF8Decoder(TQFastDecoderState& state, const uint8_t* bytes, NSUInteger count, unichar* buffer,
                NSUInteger capacity)
        : _state(state), _bytes(bytes), _count(count), _buffer(buffer), _capacity(capacity) {}

    void run() {
        while (_produced < _capacity) {
            // An unfinished character comes first, including one carried over from an earlier
            // call; its bytes must be used up before the next byte can be taken as a lead.
            if (_state.expectedContinuationBytes > 0) {
                if (!continuePartialCharacter())
                    break;
                continue;
            }
            if (_consumed == _count)
                break;
            startCharacter();
        }
        _state.bytesConsumed = _consumed;
        _state.charactersProduced = _produced;
    }

private:
    void emit(unichar unit) { _buffer[_produced++] = unit; }

    // False when decoding stops: the input ended, or a surrogate pair has no room.
    bool continuePartialCharacter() {
        if (_consumed == _count)
            return false;
        uint32_t character = (_state.partialCharacter << 6) | (_bytes[_consumed] & 0x3F);
        // The room check waits for the last byte, when the value is known to need two units. With
        // F0 9F 98 80 and room for one unit, the value is 0x1F600, so consumption goes back to the
        // F0 and nothing is emitted.
        if (_state.expectedContinuationBytes == 1 && character > 0xFFFF && character <= 0x10FFFF &&
            _capacity - _produced < 2) {
            // Stop before the character, so that a caller that starts again from its lead byte
            // with an empty state loses nothing; a character begun in an earlier call stays in
            // the state.
            if (_sequenceStart) {
                _consumed = *_sequenceStart;
                _state.partialCharacter = 0;
                _state.expectedContinuationBytes = 0;
            }
            return false;
        }
        ++_consumed;
        _state.partialCharacter = character;
        // Returning true here sends run() round its loop again for the next continuation byte.
        if (--_state.expectedContinuationBytes > 0)
            return true;
        _state.partialCharacter = 0;
        if (character <= 0xFFFF) {
            emit(unichar(character));
        } else if (character <= 0x10FFFF) {
            // For 0x1F600 the remainder is 0xF600: its upper bits, 0x3D, give 0xD83D and its lower
            // ten, 0x200, give 0xDE00.
            character -= 0x10000;
            emit(unichar(0xD800 + (character >> 10)));
            emit(unichar(0xDC00 + (character & 0x3FF)));
        } else {
            // Longer sequences can add up to more than 0x10FFFF, which UTF-16 cannot express; the
            // whole sequence then yields one unit.
            emit(kReplacementCharacter);
        }
        return true;
    }

    // Moves a character into the state, with the lead's payload bits and the number of bytes still
    // to come. The start position is noted first, so that continuePartialCharacter can go back to
    // the lead.
    void expect(uint32_t bits, uint16_t continuationBytes) {
        _sequenceStart = _consumed;
        _state.partialCharacter = bits;
        _state.expectedContinuationBytes = continuationBytes;
        ++_consumed;
    }

    void startCharacter() {
        uint8_t lead = _bytes[_consumed];
        NSUInteger following = _count - _consumed - 1;
        if (lead < 0x80) {
            emit(lead);
            ++_consumed;
        } else if (lead >= 0xC0 && lead <= 0xDF) {
            // The state is used for a two-byte character only when the chunk ends after its lead.
            // With C3 at the end, the bits 3 are kept, and A9 in the next call completes (3 << 6)
            // | 0x29, which is 0xE9.
            if (following < 1)
                return expect(lead & 0x1F, 1);
            uint8_t next = _bytes[_consumed + 1];
            emit(isContinuation(next) ? unichar(((lead & 0x1F) << 6) | (next & 0x3F)) : kReplacementCharacter);
            _consumed += 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            if (following < 2)
                return expect(lead & 0x0F, 2);
            uint8_t second = _bytes[_consumed + 1], third = _bytes[_consumed + 2];
            emit(isContinuation(second) && isContinuation(third)
                     ? unichar(((lead & 0x0F) << 12) | ((second & 0x3F) << 6) | (third & 0x3F))
                     : kReplacementCharacter);
            _consumed += 3;
        } else if (lead >= 0xF0 && lead <= 0xF7) {
            // Four-byte characters go through the state even when all their bytes are at hand,
            // because they may need two units and the check for room is made there.
            expect(lead & 0x07, 3);
        } else if (lead >= 0xF8 && lead <= 0xFB) {
            expect(lead & 0x03, 4);
        } else if (lead >= 0xFC && lead <= 0xFD) {
            // One bit from the lead and six from each of five continuation bytes make 31, which
            // fits the 32-bit partial character.
            expect(lead & 0x01, 5);
        } else {
            // Reached by 0x80 to 0xBF, which cannot begin a character, and by 0xFE and 0xFF. One
            // byte is skipped, so decoding resumes at the next.
            emit(kReplacementCharacter);
            ++_consumed;
        }
    }

    TQFastDecoderState& _state;
    const uint8_t* _bytes;
    NSUInteger _count;
    unichar* _buffer;
    NSUInteger _capacity;
    NSUInteger _consumed = 0;
    NSUInteger _produced = 0;
    // Where the character in the state began, when it began in this call.
    std::optional<NSUInteger> _sequenceStart;
};

}  // namespace

bool TQFastStringDecoderSupportsEncoding(CFStringEncoding encoding) {
    // Shares the table lookup with TQFastStringDecode, so an encoding refused here is one for
    // which decoding raises.
    return encoding == kCFStringEncodingUTF8 || singleByteTable(encoding) != nullptr;
}

TQFastDecoderState TQFastStringDecode(TQFastDecoderState stateIn, CFStringEncoding encoding, const uint8_t* bytes,
                                      NSUInteger byteCount, unichar* buffer, NSUInteger capacity) {
    TQFastDecoderState state = stateIn;
    state.encoding = encoding;
    if (encoding == kCFStringEncodingUTF8) {
        UTF8Decoder(state, bytes, byteCount, buffer, capacity).run();
        return state;
    }
    const ByteTable* table = singleByteTable(encoding);
    if (!table)
        raiseUnsupported(encoding);
    // One byte gives one unit, so the smaller of input and room is both the number consumed and
    // the number produced. With 10 bytes and room for 4, both are 4 and the caller continues at
    // byte 4.
    NSUInteger count = std::min(byteCount, capacity);
    for (NSUInteger i = 0; i < count; ++i)
        buffer[i] = (*table)[bytes[i]];
    state.bytesConsumed = count;
    state.charactersProduced = count;
    return state;
}
