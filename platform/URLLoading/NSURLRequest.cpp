/*
 * Creates and copies URL requests and edits their header fields. The immutable class's factories
 * build a mutable request first and return its immutable copy, so the defaults are set in one
 * place. State passes between the two kinds through copyFieldsFrom, which must therefore list each
 * field a request has. Header access goes through NSURLHeaderFieldKey, which finds the spelling
 * under which a name is stored; that spelling then serves as the dictionary key.
 */
#include "platform/URLLoading/NSURLRequest.h"

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSString.h"

VORN_DEFINE_CLASS(NSURLRequest, NSObject)
VORN_DEFINE_CLASS(NSMutableURLRequest, NSURLRequest)

NSString* NSURLHeaderFieldKey(NSDictionary* fields, NSString* field) {
    if (!fields || !field)
        return nullptr;
    Ref<NSString> wanted = field->lowercaseString();
    Ref<NSArray> keys = fields->allKeys();
    // Compares lower-cased names one by one, so "content-type" finds a stored "Content-Type".
    for (NSUInteger index = 0; index < keys->count(); ++index) {
        auto* key = cast<NSString>(keys->objectAtIndex(index));
        // The key is returned without a reference of its own; the caller relies on the dictionary
        // still holding it.
        if (key && key->lowercaseString()->isEqualToString(wanted))
            return key;
    }
    return nullptr;
}

Ref<NSURLRequest> NSURLRequest::requestWithURL(NSURL* url) {
    return requestWithURL_cachePolicy_timeoutInterval(url, NSURLRequestUseProtocolCachePolicy, 60);
}

Ref<NSURLRequest> NSURLRequest::requestWithURL_cachePolicy_timeoutInterval(NSURL* url,
                                                                           NSURLRequestCachePolicy cachePolicy,
                                                                           NSTimeInterval timeoutInterval) {
    // This calls the mutable class's copy(), which makes a new immutable request rather than
    // returning the same object.
    return cast<NSURLRequest>(
        NSMutableURLRequest::requestWithURL_cachePolicy_timeoutInterval(url, cachePolicy, timeoutInterval)->copy());
}

Ref<NSDictionary> NSURLRequest::allHTTPHeaderFields() const {
    return NSDictionary::dictionaryWithDictionary(_headerFields);
}

NSString* NSURLRequest::valueForHTTPHeaderField(NSString* field) const {
    NSString* key = NSURLHeaderFieldKey(_headerFields, field);
    return key ? cast<NSString>(_headerFields->objectForKey(key)) : nullptr;
}

void NSURLRequest::copyFieldsFrom(const NSURLRequest* other) {
    _URL = other->_URL;
    _HTTPMethod = other->_HTTPMethod;
    // The dictionary is duplicated because setValue_forHTTPHeaderField edits it in place; if it
    // were shared, editing a mutable request would change the immutable one it came from. The
    // other fields can be shared, since the setters replace them whole.
    _headerFields = NSMutableDictionary::dictionaryWithDictionary(other->_headerFields);
    _HTTPBody = other->_HTTPBody;
    _timeoutInterval = other->_timeoutInterval;
    _cachePolicy = other->_cachePolicy;
}

// An immutable request can stand as its own copy; the mutable class must override this.
id NSURLRequest::copy() { return this; }

Ref<NSMutableURLRequest> NSURLRequest::mutableRequest() const {
    auto request = make<NSMutableURLRequest>();
    request->copyFieldsFrom(this);
    return request;
}

Ref<NSString> NSURLRequest::description() {
    return NSString::stringWithFormat(NS("<%s %@ %@>"), objectClass()->name().c_str(), _HTTPMethod, _URL);
}

Ref<NSMutableURLRequest> NSMutableURLRequest::requestWithURL(NSURL* url) {
    return requestWithURL_cachePolicy_timeoutInterval(url, NSURLRequestUseProtocolCachePolicy, 60);
}

Ref<NSMutableURLRequest> NSMutableURLRequest::requestWithURL_cachePolicy_timeoutInterval(
    NSURL* url, NSURLRequestCachePolicy cachePolicy, NSTimeInterval timeoutInterval) {
    auto request = make<NSMutableURLRequest>();
    request->_URL = url;
    request->_HTTPMethod = NS("GET");
    // Must exist from the start, since setValue_forHTTPHeaderField writes to it without a null
    // check.
    request->_headerFields = NSMutableDictionary::dictionary();
    request->_cachePolicy = cachePolicy;
    request->_timeoutInterval = timeoutInterval;
    return request;
}

// Copies the method so that a mutable string changed later by the caller does not change the
// request.
void NSMutableURLRequest::setHTTPMethod(NSString* method) { _HTTPMethod = method ? cast<NSString>(method->copy()) : Ref<NSString>(NS("GET")); }

void NSMutableURLRequest::setValue_forHTTPHeaderField(NSString* value, NSString* field) {
    if (!field)
        return;
    // Removing the old key first lets the new spelling take over: after "Accept", setting "ACCEPT"
    // leaves just "ACCEPT". The Ref holds the key while the dictionary lets go of it.
    if (NSString* key = NSURLHeaderFieldKey(_headerFields, field))
        _headerFields->removeObjectForKey(Ref<NSString>(key));
    if (value)
        _headerFields->setObject_forKey(value, field);
}

void NSMutableURLRequest::setAllHTTPHeaderFields(NSDictionary* fields) {
    // Starts from an empty dictionary, so earlier fields are dropped and null leaves the request
    // without headers.
    _headerFields = NSMutableDictionary::dictionary();
    if (!fields)
        return;
    Ref<NSArray> keys = fields->allKeys();
    for (NSUInteger index = 0; index < keys->count(); ++index) {
        auto* key = cast<NSString>(keys->objectAtIndex(index));
        // Goes through the setter so that names differing only in case end as one field, the last
        // one visited.
        setValue_forHTTPHeaderField(cast<NSString>(fields->objectForKey(key)), key);
    }
}

void NSMutableURLRequest::setHTTPBody(NSData* body) { _HTTPBody = body ? cast<NSData>(body->copy()) : nullptr; }

// Yields an immutable snapshot, not another mutable request; mutableRequest() gives an editable
// copy.
id NSMutableURLRequest::copy() {
    auto request = make<NSURLRequest>();
    request->copyFieldsFrom(this);
    return request;
}
