#pragma once
// A run of bytes.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/Foundation/NSObject.h"

class NSError;
class NSString;

enum NSDataWritingOptions : NSUInteger {
    // Through a temporary file beside the target, renamed over it once complete.
    NSDataWritingAtomic = 1,
};

enum NSDataReadingOptions : NSUInteger {
    // A hint that the file may be mapped; the stand-in reads it whole all the same.
    NSDataReadingMappedIfSafe = 1,
    // The file's pages are dropped from the system's cache once read.
    NSDataReadingUncached = 2,
};

class NSData : public NSObject {
    VORN_DECLARE_CLASS(NSData)
public:
    NSData() = default;
    explicit NSData(std::vector<uint8_t> bytes) : _bytes(std::move(bytes)) {}

    [[nodiscard]] static Ref<NSData> data();
    [[nodiscard]] static Ref<NSData> dataWithBytes_length(const void* bytes, NSUInteger length);
    [[nodiscard]] static Ref<NSData> dataWithData(NSData* other);
    // The whole file, or null when it cannot be read.
    [[nodiscard]] static Ref<NSData> dataWithContentsOfFile(NSString* path);
    // The whole file, or null with NSFileManager's errors (NSCocoaErrorDomain over POSIX).
    [[nodiscard]] static Ref<NSData> dataWithContentsOfFile_options_error(NSString* path, NSUInteger options,
                                                                          Ref<NSError>* outError);

    const uint8_t* bytes() const { return _bytes.data(); }
    NSUInteger length() const { return NSUIntegerFromSize(_bytes.size()); }
    const std::vector<uint8_t>& byteVector() const { return _bytes; }
    std::string_view view() const { return {reinterpret_cast<const char*>(_bytes.data()), _bytes.size()}; }
    Ref<NSData> subdataWithRange(NSRange range);
    bool isEqualToData(NSData* other) const { return other && _bytes == other->_bytes; }
    // Fails with NSCocoaErrorDomain 512 (a write error), the POSIX error underneath.
    [[nodiscard]] bool writeToFile_options_error(NSString* path, NSUInteger options, Ref<NSError>* outError);

    // "<01020304 05>": hexadecimal in groups of four bytes.
    Ref<NSString> description() override;
    bool isEqual(NSObject* other) override;
    NSUInteger hash() override;
    id copy() override;
    id mutableCopy() override;

protected:
    std::vector<uint8_t> _bytes;
};

class NSMutableData : public NSData {
    VORN_DECLARE_CLASS(NSMutableData)
public:
    NSMutableData() = default;
    explicit NSMutableData(std::vector<uint8_t> bytes) : NSData(std::move(bytes)) {}

    [[nodiscard]] static Ref<NSMutableData> data();
    [[nodiscard]] static Ref<NSMutableData> dataWithLength(NSUInteger length);
    [[nodiscard]] static Ref<NSMutableData> dataWithData(NSData* other);

    uint8_t* mutableBytes() { return _bytes.data(); }
    void appendBytes_length(const void* bytes, NSUInteger length);
    void appendData(NSData* other);
    // New bytes are zero.
    void setLength(NSUInteger length) { _bytes.resize(length); }
    void increaseLengthBy(NSUInteger extra);
    void replaceBytesInRange_withBytes(NSRange range, const void* bytes);
    void replaceBytesInRange_withBytes_length(NSRange range, const void* bytes, NSUInteger length);
    void setData(NSData* other);

    id copy() override;
};
