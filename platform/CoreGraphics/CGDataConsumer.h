#pragma once
// Where a PDF context writes its bytes: the end of a mutable data object, or a file.
#include <cstdio>

#include "platform/Foundation/NSData.h"

class NSURL;

class CGDataConsumer : public NSObject {
    VORN_DECLARE_CLASS(CGDataConsumer)
public:
    explicit CGDataConsumer(NSMutableData* data) : _data(data) {}
    explicit CGDataConsumer(FILE* file) : _file(file) {}
    ~CGDataConsumer() override;

    // False when the bytes could not all be written.
    bool write(const unsigned char* bytes, size_t length);
    // Closes a file; false when that fails.
    bool close();

private:
    Ref<NSMutableData> _data;
    FILE* _file = nullptr;
};

using CGDataConsumerRef = CGDataConsumer*;

Ref<CGDataConsumer> CGDataConsumerCreateWithCFData(NSMutableData* data);
// Creates or truncates the file of a file URL; null when it cannot be opened.
Ref<CGDataConsumer> CGDataConsumerCreateWithURL(NSURL* url);
