/*
 * Loads a whole file into memory through an input stream and hands the bytes to the platform's
 * property-list reader. Failures come from three stages, making the stream, reading it and
 * parsing, and each returns null with an error of its own.
 */
#include "foundation/CoreFoundationExtensions/TQCreatePropertyListFromFile.h"

#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSInputStream.h"
#include "platform/Foundation/NSPropertyListSerialization.h"
#include "platform/Foundation/NSURL.h"

namespace {

// Returns null so that a caller can report and leave in one statement; a null outError means the
// error is not wanted.
id fail(Ref<NSError>* outError, NSError* error) {
    if (outError)
        *outError = error;
    return nullptr;
}

// A stream over the file, or null when the path names no file that a stream could read: no
// path, an empty one, or one with a NUL character.
Ref<NSInputStream> streamForPath(NSString* path) {
    if (!path || !path->length() || path->characters().find(u'\0') != std::u16string_view::npos)
        return nullptr;
    Ref<NSURL> url = NSURL::fileURLWithPath_isDirectory(path, false);
    return url ? NSInputStream::inputStreamWithURL(url) : nullptr;
}

}  // namespace

id TQCreatePropertyListFromFile(NSString* path, NSUInteger options, Ref<NSError>* outError) {
    Ref<NSInputStream> stream = streamForPath(path);
    if (!stream) {
        // A null path cannot be a dictionary value, so the error then carries an empty userInfo.
        Ref<NSDictionary> userInfo =
            path ? NSDictionary::dictionaryWithObject_forKey(path, NSFilePathErrorKey) : NSDictionary::dictionary();
        return fail(outError, NSError::errorWithDomain_code_userInfo(NSCocoaErrorDomain, NSFileReadUnknownError, userInfo));
    }
    stream->open();
    Ref<NSMutableData> bytes = NSMutableData::data();
    uint8_t buffer[16384];
    NSInteger got = 0;
    // The status is tested before each read, so a stream that failed to open is not read at all. A
    // result of 0 ends the loop at the end of the file.
    while (stream->streamStatus() != NSStreamStatusError && (got = stream->read_maxLength(buffer, sizeof buffer)) > 0)
        bytes->appendBytes_length(buffer, static_cast<NSUInteger>(got));
    if (stream->streamStatus() == NSStreamStatusError) {
        // The reference is taken before the stream is closed, so the error stays valid for the
        // caller.
        Ref<NSError> error = stream->streamError();
        stream->close();
        return fail(outError, error);
    }
    id propertyList =
        NSPropertyListSerialization::propertyListWithData_options_format_error(bytes, options, nullptr, outError);
    stream->close();
    return propertyList;
}
