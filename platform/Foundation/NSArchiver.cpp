/*
 * Builds the archive by appending to one data object made in the constructor, so items lie in the
 * order of the encode calls. Each value is reduced to 32 bits and written behind its tag by one
 * helper; a string then adds its bytes.
 */
#include "platform/Foundation/NSArchiver.h"

#include <bit>
#include <string>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSArchiveTags.h"
#include "platform/Foundation/NSString.h"

VORN_DEFINE_CLASS(NSArchiver, NSCoder)

NSArchiver::NSArchiver() : _data(NSMutableData::data()) {}

// Shifting fixes the byte order on every host: tag 'i' with 0x01020304 becomes 'i', 04, 03, 02,
// 01.
void NSArchiver::appendTagged(uint8_t tag, uint32_t bits) {
    const uint8_t bytes[5] = {tag, static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                              static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
    _data->appendBytes_length(bytes, sizeof bytes);
}

// The cast to uint8_t prevents sign extension: -1 is stored as FF 00 00 00.
void NSArchiver::encodeChar(int8_t value) { appendTagged(NSArchiveTag::Char, static_cast<uint8_t>(value)); }

void NSArchiver::encodeInt32(int32_t value) { appendTagged(NSArchiveTag::Int32, static_cast<uint32_t>(value)); }

void NSArchiver::encodeUInt32(uint32_t value) { appendTagged(NSArchiveTag::UInt32, value); }

void NSArchiver::encodeFloat(float value) { appendTagged(NSArchiveTag::Float, std::bit_cast<uint32_t>(value)); }

void NSArchiver::encodeString(NSString* string) {
    if (!string) {
        appendTagged(NSArchiveTag::String, NSArchiveTag::NullStringLength);
        return;
    }
    // The length counts UTF-8 bytes, not characters. An empty string writes length 0 and so stays
    // distinct from null.
    std::string utf8 = string->UTF8String();
    appendTagged(NSArchiveTag::String, NSUIntegerFromSize(utf8.size()));
    _data->appendBytes_length(utf8.data(), NSUIntegerFromSize(utf8.size()));
}
