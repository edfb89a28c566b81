/*
 * Sends bytes either to the end of a data object or to a stdio file, whichever the consumer was
 * built with. The file is closed on destruction, but only an explicit close() reports whether that
 * worked.
 */
#include "platform/CoreGraphics/CGDataConsumer.h"

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSURL.h"
#include "platform/Foundation/NSString.h"

VORN_DEFINE_CLASS(CGDataConsumer, NSObject)

CGDataConsumer::~CGDataConsumer() { close(); }

bool CGDataConsumer::write(const unsigned char* bytes, size_t length) {
    if (_data) {
        _data->appendBytes_length(bytes, NSUIntegerFromSize(length));
        return true;
    }
    return _file && std::fwrite(bytes, 1, length, _file) == length;
}

bool CGDataConsumer::close() {
    if (!_file)
        return true;
    bool closed = std::fclose(_file) == 0;
    // Cleared even when fclose fails, because the stream is gone either way and the destructor
    // calls close() again.
    _file = nullptr;
    return closed;
}

Ref<CGDataConsumer> CGDataConsumerCreateWithCFData(NSMutableData* data) {
    return data ? make<CGDataConsumer>(data) : nullptr;
}

Ref<CGDataConsumer> CGDataConsumerCreateWithURL(NSURL* url) {
    if (!url || !url->isFileURL())
        return nullptr;
    FILE* file = std::fopen(url->path()->UTF8String().c_str(), "wb");
    return file ? make<CGDataConsumer>(file) : nullptr;
}
