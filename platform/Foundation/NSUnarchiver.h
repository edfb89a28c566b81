#pragma once
// Reads an archive that NSArchiver wrote, item by item. A wrong type tag, a short item or text
// that is not UTF-8 fails that decode and every later one.
#include "platform/Foundation/NSCoder.h"
#include "platform/Foundation/NSData.h"

class NSUnarchiver : public NSCoder {
    VORN_DECLARE_CLASS(NSUnarchiver)
public:
    explicit NSUnarchiver(NSData* data);

    bool isAtEnd() const { return _offset == _data->byteVector().size(); }

    // An unarchiver only reads: encoding raises NSInvalidArgumentException.
    void encodeChar(int8_t) override { refuseEncoding(); }
    void encodeInt32(int32_t) override { refuseEncoding(); }
    void encodeUInt32(uint32_t) override { refuseEncoding(); }
    void encodeFloat(float) override { refuseEncoding(); }
    void encodeString(NSString*) override { refuseEncoding(); }

    bool decodeChar(int8_t* value) override;
    bool decodeInt32(int32_t* value) override;
    bool decodeUInt32(uint32_t* value) override;
    bool decodeFloat(float* value) override;
    bool decodeString(Ref<NSString>* string) override;

private:
    [[noreturn]] static void refuseEncoding();
    bool readTagged(uint8_t tag, uint32_t* bits);
    bool readBits(uint32_t* bits);

    Ref<NSData> _data;
    size_t _offset = 0;
    bool _failed = false;
};
