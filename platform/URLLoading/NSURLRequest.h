#pragma once
// A URL request: the URL, the method, header fields (names compared without regard to case), a
// body, the idle time-out and the cache policy. NSURLRequest is immutable; NSMutableURLRequest
// changes in place.
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSURL.h"

enum NSURLRequestCachePolicy : NSUInteger {
    NSURLRequestUseProtocolCachePolicy = 0,
    NSURLRequestReloadIgnoringLocalCacheData = 1,
};

class NSURLRequest : public NSObject {
    VORN_DECLARE_CLASS(NSURLRequest)
public:
    // Method GET, no header, no body, time-out 60 seconds.
    [[nodiscard]] static Ref<NSURLRequest> requestWithURL(NSURL* url);
    [[nodiscard]] static Ref<NSURLRequest> requestWithURL_cachePolicy_timeoutInterval(
        NSURL* url, NSURLRequestCachePolicy cachePolicy, NSTimeInterval timeoutInterval);

    NSURL* URL() const { return _URL; }
    NSString* HTTPMethod() const { return _HTTPMethod; }
    // A copy, in the order the fields were set.
    Ref<NSDictionary> allHTTPHeaderFields() const;
    // Null when the request has no such field.
    NSString* valueForHTTPHeaderField(NSString* field) const;
    NSData* HTTPBody() const { return _HTTPBody; }
    NSTimeInterval timeoutInterval() const { return _timeoutInterval; }
    NSURLRequestCachePolicy cachePolicy() const { return _cachePolicy; }

    id copy() override;
    Ref<class NSMutableURLRequest> mutableRequest() const;
    Ref<NSString> description() override;

protected:
    friend class NSMutableURLRequest;
    Ref<NSURL> _URL;
    Ref<NSString> _HTTPMethod;
    Ref<NSMutableDictionary> _headerFields;
    Ref<NSData> _HTTPBody;
    NSTimeInterval _timeoutInterval = 60;
    NSURLRequestCachePolicy _cachePolicy = NSURLRequestUseProtocolCachePolicy;

    void copyFieldsFrom(const NSURLRequest* other);
};

class NSMutableURLRequest : public NSURLRequest {
    VORN_DECLARE_CLASS(NSMutableURLRequest)
public:
    [[nodiscard]] static Ref<NSMutableURLRequest> requestWithURL(NSURL* url);
    [[nodiscard]] static Ref<NSMutableURLRequest> requestWithURL_cachePolicy_timeoutInterval(
        NSURL* url, NSURLRequestCachePolicy cachePolicy, NSTimeInterval timeoutInterval);

    void setURL(NSURL* url) { _URL = url; }
    // Null stands for GET.
    void setHTTPMethod(NSString* method);
    // Replaces a field of the same name whatever its case; a null value removes it.
    void setValue_forHTTPHeaderField(NSString* value, NSString* field);
    void setAllHTTPHeaderFields(NSDictionary* fields);
    void setHTTPBody(NSData* body);
    void setTimeoutInterval(NSTimeInterval interval) { _timeoutInterval = interval; }
    void setCachePolicy(NSURLRequestCachePolicy policy) { _cachePolicy = policy; }

    id copy() override;
};

// The key of a header dictionary equal to the field's name without regard to case, or null.
NSString* NSURLHeaderFieldKey(NSDictionary* fields, NSString* field);
