#pragma once
// A sequential coder: an object writes its state as a run of typed items and reads them back
// in the same order. Decoding an item of another type, or past the end, fails: the decode
// operation answers false, and every later one too, so that an object's set-up can stop.
#include <cstdint>

#include "platform/Foundation/NSObject.h"

class NSString;

class NSCoder : public NSObject {
    VORN_DECLARE_CLASS(NSCoder)
public:
    virtual void encodeChar(int8_t value) = 0;
    virtual void encodeInt32(int32_t value) = 0;
    virtual void encodeUInt32(uint32_t value) = 0;
    virtual void encodeFloat(float value) = 0;
    // A null string is kept as null.
    virtual void encodeString(NSString* string) = 0;

    [[nodiscard]] virtual bool decodeChar(int8_t* value) = 0;
    [[nodiscard]] virtual bool decodeInt32(int32_t* value) = 0;
    [[nodiscard]] virtual bool decodeUInt32(uint32_t* value) = 0;
    [[nodiscard]] virtual bool decodeFloat(float* value) = 0;
    [[nodiscard]] virtual bool decodeString(Ref<NSString>* string) = 0;
};
