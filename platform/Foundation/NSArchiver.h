#pragma once
// Writes a sequential archive into memory: each item is a one-byte type tag and its value in
// little-endian order (a string: its UTF-8 length as 32 bits and its bytes; length 0xFFFFFFFF
// for null). NSUnarchiver reads it back.
#include "platform/Foundation/NSCoder.h"
#include "platform/Foundation/NSData.h"

class NSArchiver : public NSCoder {
    VORN_DECLARE_CLASS(NSArchiver)
public:
    NSArchiver();

    NSData* archiverData() const { return _data; }

    void encodeChar(int8_t value) override;
    void encodeInt32(int32_t value) override;
    void encodeUInt32(uint32_t value) override;
    void encodeFloat(float value) override;
    void encodeString(NSString* string) override;

    // An archiver only writes: every decode fails.
    bool decodeChar(int8_t*) override { return false; }
    bool decodeInt32(int32_t*) override { return false; }
    bool decodeUInt32(uint32_t*) override { return false; }
    bool decodeFloat(float*) override { return false; }
    bool decodeString(Ref<NSString>*) override { return false; }

private:
    void appendTagged(uint8_t tag, uint32_t bits);

    Ref<NSMutableData> _data;
};
