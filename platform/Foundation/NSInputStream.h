#pragma once
// A stream of bytes read from data in memory or from a file, opened and closed by its reader.
#include <cstdint>
#include <string>

#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSError.h"
#include "platform/Foundation/NSURL.h"

enum NSStreamStatus : NSUInteger {
    NSStreamStatusNotOpen = 0,
    NSStreamStatusOpening = 1,
    NSStreamStatusOpen = 2,
    NSStreamStatusReading = 3,
    NSStreamStatusWriting = 4,
    NSStreamStatusAtEnd = 5,
    NSStreamStatusClosed = 6,
    NSStreamStatusError = 7,
};

class NSInputStream : public NSObject {
    VORN_DECLARE_CLASS(NSInputStream)
public:
    NSInputStream() = default;
    ~NSInputStream() override;

    [[nodiscard]] static Ref<NSInputStream> inputStreamWithData(NSData* data);
    // Null for a URL that is not a file URL.
    [[nodiscard]] static Ref<NSInputStream> inputStreamWithURL(NSURL* url);
    [[nodiscard]] static Ref<NSInputStream> inputStreamWithFileAtPath(NSString* path);

    // A file that cannot be opened puts the stream in the error status.
    virtual void open();
    virtual void close();
    // The number of bytes read; 0 at the end; -1 on an error, which streamError then holds.
    virtual NSInteger read_maxLength(uint8_t* buffer, NSUInteger maxLength);
    NSStreamStatus streamStatus() const { return _status; }
    NSError* streamError() const { return _error; }

protected:
    void setStatus(NSStreamStatus status) { _status = status; }
    void setError(NSError* error) {
        _error = error;
        _status = NSStreamStatusError;
    }

private:
    NSStreamStatus _status = NSStreamStatusNotOpen;
    Ref<NSError> _error;
    Ref<NSData> _data;
    size_t _position = 0;
    std::string _path;
    int _descriptor = -1;
};
