/*
 * Decodes a byte buffer as a run of items, each a tag byte and four value bytes, with a string's
 * text following its length. The typed decoders share readTagged, which checks the tag and
 * advances the offset, and readBits, which assembles the value. Items have to be asked for in the
 * order they were written, because a mismatch sets a flag that nothing clears.
 */
#include "platform/Foundation/NSUnarchiver.h"

#include <bit>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSArchiveTags.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSString.h"

VORN_DEFINE_CLASS(NSUnarchiver, NSCoder)

NSUnarchiver::NSUnarchiver(NSData* data) : _data(data ? Ref<NSData>(data) : NSData::data()) {}

void NSUnarchiver::refuseEncoding() {
    NSException::raise(NSInvalidArgumentException, NS("an unarchiver cannot encode"));
}

// The lowest byte comes first whatever the host's byte order: 90 EE FE FF gives 0xFFFEEE90, which
// is -70000 as an int32.
bool NSUnarchiver::readBits(uint32_t* bits) {
    const std::vector<uint8_t>& bytes = _data->byteVector();
    // The subtraction is unsigned; it cannot wrap because the offset never passes the end.
    if (bytes.size() - _offset < 4)
        return false;
    *bits = static_cast<uint32_t>(bytes[_offset]) | static_cast<uint32_t>(bytes[_offset + 1]) << 8 |
            static_cast<uint32_t>(bytes[_offset + 2]) << 16 | static_cast<uint32_t>(bytes[_offset + 3]) << 24;
    _offset += 4;
    return true;
}

bool NSUnarchiver::readTagged(uint8_t tag, uint32_t* bits) {
    const std::vector<uint8_t>& bytes = _data->byteVector();
    if (_failed || _offset >= bytes.size() || bytes[_offset] != tag) {
        _failed = true;
        return false;
    }
    ++_offset;
    if (!readBits(bits))
        _failed = true;
    return !_failed;
}

// A char also takes four value bytes, of which the lowest is kept.
bool NSUnarchiver::decodeChar(int8_t* value) {
    uint32_t bits;
    if (!readTagged(NSArchiveTag::Char, &bits))
        return false;
    *value = static_cast<int8_t>(bits);
    return true;
}

bool NSUnarchiver::decodeInt32(int32_t* value) {
    uint32_t bits;
    if (!readTagged(NSArchiveTag::Int32, &bits))
        return false;
    *value = static_cast<int32_t>(bits);
    return true;
}

bool NSUnarchiver::decodeUInt32(uint32_t* value) { return readTagged(NSArchiveTag::UInt32, value); }

bool NSUnarchiver::decodeFloat(float* value) {
    uint32_t bits;
    if (!readTagged(NSArchiveTag::Float, &bits))
        return false;
    *value = std::bit_cast<float>(bits);
    return true;
}

bool NSUnarchiver::decodeString(Ref<NSString>* string) {
    uint32_t length;
    if (!readTagged(NSArchiveTag::String, &length))
        return false;
    // A reserved length marks a null string, which decodes successfully and has no text bytes.
    if (length == NSArchiveTag::NullStringLength) {
        *string = nullptr;
        return true;
    }
    const std::vector<uint8_t>& bytes = _data->byteVector();
    Ref<NSString> decoded;
    if (bytes.size() - _offset >= length)
        decoded = NSString::stringWithUTF8String({reinterpret_cast<const char*>(bytes.data() + _offset), length});
    // Still null here if the text runs past the end or is not UTF-8; the caller's string is then
    // left untouched.
    if (!decoded) {
        _failed = true;
        return false;
    }
    _offset += length;
    *string = decoded;
    return true;
}
