#pragma once
// What a server answered before the body: the URL, the media type and text encoding named by
// the "Content-Type" header, the expected length and, for HTTP, the status and header fields.
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSURL.h"

class NSURLResponse : public NSObject {
    VORN_DECLARE_CLASS(NSURLResponse)
public:
    NSURLResponse(NSURL* url, NSString* MIMEType, int64_t expectedContentLength, NSString* textEncodingName);

    NSURL* URL() const { return _URL; }
    NSString* MIMEType() const { return _MIMEType; }
    // -1 when the length is not known.
    int64_t expectedContentLength() const { return _expectedContentLength; }
    NSString* textEncodingName() const { return _textEncodingName; }
    // The last path component of the URL, or null.
    Ref<NSString> suggestedFilename() const;
    id copy() override { return this; }

private:
    Ref<NSURL> _URL;
    Ref<NSString> _MIMEType;
    int64_t _expectedContentLength;
    Ref<NSString> _textEncodingName;
};

class NSHTTPURLResponse : public NSURLResponse {
    VORN_DECLARE_CLASS(NSHTTPURLResponse)
public:
    // The media type, encoding and length are read from the header fields.
    NSHTTPURLResponse(NSURL* url, NSInteger statusCode, NSDictionary* headerFields);

    NSInteger statusCode() const { return _statusCode; }
    NSDictionary* allHeaderFields() const { return _headerFields; }
    // Looked up without regard to the case of the name; null when absent.
    NSString* valueForHTTPHeaderField(NSString* field) const;
    // The lower-case English reason phrase of a status ("not found"); "server error" or "client
    // error" and the like for statuses without one of their own.
    static Ref<NSString> localizedStringForStatusCode(NSInteger statusCode);
    Ref<NSString> description() override;

private:
    NSInteger _statusCode;
    Ref<NSDictionary> _headerFields;
};
