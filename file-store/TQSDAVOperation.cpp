/*
 * Carries one WebDAV request from its start to a single outcome. The connection's callbacks build
 * up shared state as they arrive: the response's status decides whether later body bytes count as
 * the result or as details of an error, and the data callback goes by that choice. A load that
 * completes and one that fails both end in finish(), which settles the error, tells the target and
 * only then raises the flag that run() waits on. The rest turns a refused request into a
 * descriptive error, using a small Content-Type scanner to find the charset of the server's error
 * text.
 */
#include "file-store/TQSDAVOperation.h"

#include "file-store/TQSDAVFileManager.h"
#include "file-store/TQSErrors.h"
#include "file-store/TQSURLFunctions.h"
#include "foundation/Base/NSError+KZExtensions.h"
#include "foundation/DataStructures/TQMultiValueDictionary.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/IANACharSetNames.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/NSStringEncoding.h"
#include "platform/URLLoading/NSURL+Resolving.h"
#include "platform/URLLoading/NSURLError.h"

VORN_DEFINE_CLASS(TQSDAVOperation, TQSAsynchronousOperation)

namespace {

// The method name has to match exactly, case included; a request without a method matches nothing.
bool methodIs(NSURLRequest* request, const char* method) {
    return request->HTTPMethod() && request->HTTPMethod()->UTF8String() == method;
}

}  // namespace

// The request is copied, so later changes to the caller's object do not reach this operation. The
// target is kept twice: the plain pointer is for calling it, while the reference obtained by
// casting it to NSObject keeps it alive for as long as the operation exists.
Ref<TQSDAVOperation> TQSDAVOperation::initWithFileManager_request_target(
    TQSDAVFileManager* fileManager, NSURLRequest* request, TQSFileManagerAsynchronousOperationTarget* target) {
    auto operation = make<TQSDAVOperation>();
    operation->_fileManager = fileManager;
    operation->_request = cast<NSURLRequest>(request->copy());
    operation->_target = target;
    operation->_targetObject = dynamic_cast<NSObject*>(target);
    operation->_redirections = NSMutableArray::array();
    // Only GET and PROPFIND can hand body bytes to the target. For other methods progress is
    // measured on the upload, so the expected length starts as the size of the request's body, or
    // 0 without one.
    if (operation->isReadingMethod())
        operation->_targetWantsData = target && target->receivesData();
    else
        operation->_expectedBytesToWrite = request->HTTPBody() ? request->HTTPBody()->length() : 0;
    return operation;
}

// An operation that goes before it has finished cancels its request.
TQSDAVOperation::~TQSDAVOperation() {
    if (_connection)
        _connection->cancel();
}

bool TQSDAVOperation::isReadingMethod() const { return methodIs(_request, "GET") || methodIs(_request, "PROPFIND"); }

void TQSDAVOperation::startOperation() {
    _connection = NSURLConnection::connectionWithRequest_delegate(_request, this);
}

void TQSDAVOperation::stopOperation() {
    // The member is emptied before the cancel, so a repeated stop, or the destructor, finds no
    // connection left to cancel.
    if (Ref<NSURLConnection> connection = std::move(_connection))
        connection->cancel();
}

// The error is written only on failure, so the caller should judge by the result and not by what
// outError held before. With a target set, received bytes are not gathered here, and a successful
// run answers the empty buffer made when the response came in.
Ref<NSData> TQSDAVOperation::run(Ref<NSError>* outError) {
    // Holds the operation through the loop, since callbacks running inside it could release the
    // last outside reference.
    Ref<TQSDAVOperation> keep(this);
    startOperation();
    // The exchange can end inside a timer's firing (curl reads a quick answer while it sends), and
    // a timer is not an input that ends a pass; so the finish is checked after every pass, not
    // left to a limit date that a host's own clock may not move past.
    Ref<NSRunLoop> runLoop = NSRunLoop::currentRunLoop();
    while (!_finished)
        runLoop->runMode_untilCondition_beforeDate(NSDefaultRunLoopMode, [this] { return _finished; }, nullptr);
    if (TQSFileManager::debugLevel() >= 2)
        NSLog(NS("%@: redirections = %@"), shortDescription(), _redirections);
    if (_finalError) {
        if (outError)
            *outError = _finalError;
        return nullptr;
    }
    return _resultData;
}

// For reading methods this is the bytes received: a running count when a target is set, otherwise
// the size of the gathered result. For the others it is the body bytes sent so far.
int64_t TQSDAVOperation::processedLength() const {
    if (isReadingMethod())
        return _target ? _bytesReceived : (_resultData ? static_cast<int64_t>(_resultData->length()) : 0);
    return _bodyBytesSent;
}

// A reading method answers -1 until a response has arrived, as the length is not known before
// that.
int64_t TQSDAVOperation::expectedLength() const {
    if (isReadingMethod())
        return _response ? _response->expectedContentLength() : -1;
    return _expectedBytesToWrite;
}

Ref<NSString> TQSDAVOperation::shortDescription() {
    return NSString::stringWithFormat(NS("%@ %@"), _request->HTTPMethod(), _request->URL()->absoluteString());
}

// Adds one hop to the list that redirects() exposes. A missing URL is left out of the record
// instead of being stored as null, and the two caching headers are copied when present so that a
// reader can tell how long the hop may be remembered.
void TQSDAVOperation::appendRedirectRecord(NSString* type, NSURL* from, NSURL* to, NSHTTPURLResponse* response) {
    auto record = NSMutableDictionary::dictionary();
    record->setObject_forKey(type, NS("type"));
    if (from)
        record->setObject_forKey(from, NS("from"));
    if (to)
        record->setObject_forKey(to, NS("to"));
    for (NSString* header : {NS("Cache-Control"), NS("Expires")}) {
        if (NSString* value = response ? response->valueForHTTPHeaderField(header) : nullptr)
            record->setObject_forKey(value, header);
    }
    _redirections->addObject(record);
}

Ref<NSURLRequest> TQSDAVOperation::connection_willSendRequest_redirectResponse(NSURLConnection*,
                                                                              NSURLRequest* request,
                                                                              NSURLResponse* redirectResponse) {
    // Without an HTTP redirect response this is not a redirect, so the request goes out unchanged
    // and no record is made.
    auto* redirect = cast<NSHTTPURLResponse>(redirectResponse);
    if (!redirect)
        return request;
    Ref<NSURLRequest> answer;
    // These methods are sent again from the original request with only the URL replaced, so
    // method, headers and body survive the hop. The request proposed by the URL loader may have
    // been turned into a GET, which would lose a PUT's body or make a DELETE a mere read.
    if (methodIs(_request, "PROPFIND") || methodIs(_request, "MKCOL") || methodIs(_request, "DELETE") ||
        methodIs(_request, "PUT")) {
        Ref<NSMutableURLRequest> copy = _request->mutableRequest();
        copy->setURL(request->URL());
        answer = cast<NSURLRequest>(copy->copy());
    } else if (methodIs(_request, "MOVE")) {
        // A MOVE names two places, so a redirected source needs a Destination worked out anew from
        // the old source, the old destination and the new source. If none can be derived, null
        // declines the redirect instead of moving the item to a place that no longer fits.
        Ref<NSString> destination = TQSURLStringForRedirectedSibling(
            _request->URL(), _request->valueForHTTPHeaderField(NS("Destination")), request->URL());
        if (!destination)
            return nullptr;
        Ref<NSMutableURLRequest> copy = _request->mutableRequest();
        copy->setURL(request->URL());
        copy->setValue_forHTTPHeaderField(destination, NS("Destination"));
        answer = cast<NSURLRequest>(copy->copy());
    } else {
        answer = request;
    }
    if (TQSFileManager::debugLevel() >= 3)
        NSLog(NS("%@: will send request %@, redirect response %@"), shortDescription(), answer, redirect);
    // The record's type is the status code as text, such as "301", and its target is the URL
    // really requested next, taken from the answer built above.
    appendRedirectRecord(NSString::stringWithFormat(NS("%u"), static_cast<NSUInteger>(redirect->statusCode())),
                         redirect->URL(), answer->URL(), redirect);
    return answer;
}

void TQSDAVOperation::connection_willSendRequestForAuthenticationChallenge(NSURLConnection*,
                                                                           NSURLAuthenticationChallenge* challenge) {
    NSURLProtectionSpace* space = challenge->protectionSpace();
    if (TQSFileManager::debugLevel() >= 3)
        NSLog(NS("%@: will send request for authentication challenge %@ (previous failures %d)"), shortDescription(),
              space, challenge->previousFailureCount());
    // Server trust concerns the certificate and not a login, so it is settled before credentials
    // are looked for.
    if (space->authenticationMethod()->isEqualToString(NSURLAuthenticationMethodServerTrust)) {
        answerServerTrust(challenge);
        return;
    }
    Ref<NSURLCredential> credential = TQSDAVFileManager::findCredentialsForChallenge(_fileManager, challenge);
    if (credential) {
        challenge->sender()->useCredential_forAuthenticationChallenge(credential, challenge);
        return;
    }
    // No credentials were found, so the refusal becomes the outcome. The response and the flag are
    // set before the cancel because finish() uses them to replace the connection's own error with
    // an HTTP one, for example a 401 that prettyErrorForDAVError can explain.
    _response = cast<NSHTTPURLResponse>(challenge->failureResponse());
    _shouldCollectDetailsForError = true;
    challenge->sender()->cancelAuthenticationChallenge(challenge);
}

void TQSDAVOperation::answerServerTrust(NSURLAuthenticationChallenge* challenge) {
    SecTrust* trust = challenge->protectionSpace()->serverTrust();
    SecTrustResultType result = kSecTrustResultInvalid;
    // Only a recoverable trust failure is decided here. A missing trust object, a failed
    // evaluation and every other result, good or bad, are left to the system's default handling.
    if (!trust || SecTrustEvaluate(trust, &result) != errSecSuccess || result != kSecTrustResultRecoverableTrustFailure) {
        challenge->sender()->continueWithoutCredentialForAuthenticationChallenge(challenge);
        return;
    }
    // An accepted certificate is answered with a credential made from this very trust object,
    // which lets the connection proceed despite the failed evaluation.
    if (TQSDAVFileManager::acceptsUntrustedCertificate(trust)) {
        challenge->sender()->useCredential_forAuthenticationChallenge(NSURLCredential::credentialForTrust(trust),
                                                                      challenge);
        return;
    }
    // The manager is told of the certificate, but this challenge is cancelled regardless of what
    // comes of that. The error-details flag is not set on this path, since no HTTP response exists
    // to describe.
    TQSDAVFileManager::validateCertificateForChallenge(_fileManager, challenge);
    challenge->sender()->cancelAuthenticationChallenge(challenge);
}

void TQSDAVOperation::connection_didReceiveResponse(NSURLConnection*, NSURLResponse* response) {
    // Cleared first, so that a reply which is not HTTP does not leave an earlier response in
    // place.
    _response = nullptr;
    auto* http = cast<NSHTTPURLResponse>(response);
    if (!http) {
        NSLog(NS("%@: Unexpected response: %@"), shortDescription(), response);
        return;
    }
    _response = http;
    if (TQSFileManager::debugLevel() >= 3)
        NSLog(NS("%@: did receive response %@\n  statusCode: %ld\n  allHeaderFields: %@"), shortDescription(), http,
              http->statusCode(), http->allHeaderFields());
    NSInteger status = http->statusCode();
    // Each successful response starts with an empty buffer and a zero count, so bytes from an
    // earlier response do not mix with this one. The empty buffer also lets a success without a
    // body answer empty data instead of null.
    if (status >= 200 && status <= 299) {
        _resultData = NSMutableData::data();
        _bytesReceived = 0;
        if (NSString* location = http->valueForHTTPHeaderField(NS("Content-Location")))
            appendRedirectRecord(NS("Content-Location"), http->URL(),
                                 NSURL_Resolving::URLWithString_relativeToURL(location, http->URL()), http);
    } else if (status >= 300) {
        // A redirect that was not followed lands here too, so a 3xx status counts as an error just
        // like a 404. The flag is not lowered again during the operation.
        _shouldCollectDetailsForError = true;
    }
}

void TQSDAVOperation::connection_didReceiveData(NSURLConnection*, NSData* data) {
    // The body of an error reply is kept apart, so a target never receives a server's error page
    // as file content.
    if (_shouldCollectDetailsForError) {
        if (!_errorData)
            _errorData = NSMutableData::data();
        _errorData->appendData(data);
    } else if (_target) {
        // Counted before the target is called, so processedLength() already includes this piece
        // when the target asks for it. A target that wants data gets only the data call, not a
        // progress call as well.
        _bytesReceived += data->length();
        if (_targetWantsData)
            _target->fileManager_operation_didReceiveData(_fileManager, this, data);
        else if (_target->receivesProgress())
            _target->fileManager_operation_didProcessBytes(_fileManager, this, data->length());
    } else {
        if (!_resultData)
            _resultData = NSMutableData::data();
        _resultData->appendData(data);
    }
}

void TQSDAVOperation::connection_didSendBodyData_totalBytesWritten_totalBytesExpectedToWrite(NSURLConnection*,
                                                                                             int64_t bytesWritten,
                                                                                             int64_t,
                                                                                             int64_t expected) {
    // bytesWritten is the size of this piece, so pieces of 1000 and 500 bytes bring the sum to
    // 1500. The connection's expected total replaces the estimate made from the request's body.
    _bodyBytesSent += bytesWritten;
    _expectedBytesToWrite = expected;
    if (_target && _target->receivesProgress())
        _target->fileManager_operation_didProcessBytes(_fileManager, this, bytesWritten);
}

void TQSDAVOperation::connection_didFailWithError(NSURLConnection*, NSError* error) {
    // This error is provisional: finish() overrides it when an HTTP error reply has been recorded.
    _finalError = error;
    finish();
}

void TQSDAVOperation::connectionDidFinishLoading(NSURLConnection*) { finish(); }

void TQSDAVOperation::finish() {
    // Dropping the connection or calling the target may release the last other reference to the
    // operation, and members are still used after both.
    Ref<TQSDAVOperation> keep(this);
    _connection = nullptr;
    if (_shouldCollectDetailsForError)
        _finalError = _generateErrorForResponse();
    if (_finalError && TQSFileManager::debugLevel() >= 1)
        NSLog(NS("%@: did fail with error: %@"), shortDescription(), toPropertyList(_finalError));
    else if (!_finalError && TQSFileManager::debugLevel() >= 3)
        NSLog(NS("%@: did finish loading"), shortDescription());
    if (_target)
        _target->fileManager_operationDidFinish_withError(_fileManager, this, _finalError);
    // Raised last, so run() returns only after the target has heard the outcome. During the
    // target's callback finished() therefore still answers false.
    _finished = true;
}

// The HTTP status becomes the error's code, or 0 when no response was recorded. The rest of the
// exchange goes into the user info for callers and logs.
Ref<NSError> TQSDAVOperation::_generateErrorForResponse() {
    NSInteger status = _response ? _response->statusCode() : 0;
    NSURL* url = _request->URL();
    auto userInfo = NSMutableDictionary::dictionary();
    userInfo->setObject_forKey(NS("Unable to perform WebDAV operation."), NSLocalizedDescriptionKey);
    userInfo->setObject_forKey(
        NSString::stringWithFormat(NS("The %@ server returned \"%@\" (%d) in response to a request to \"%@ %@\"."),
                                   url->host(), NSHTTPURLResponse::localizedStringForStatusCode(status), status,
                                   _request->HTTPMethod(), url->path()),
        NSLocalizedRecoverySuggestionErrorKey);
    if (_response && _response->URL())
        userInfo->setObject_forKey(_response->URL(), NSURLErrorFailingURLErrorKey);
    // The request's fields, without the credentials that a log of the error would show.
    Ref<NSMutableDictionary> headers = NSMutableDictionary::dictionaryWithDictionary(_request->allHTTPHeaderFields());
    for (NSString* secret : {NS("Authorization"), NS("Proxy-Authorization"), NS("Cookie")}) {
        // Removal needs the key as the dictionary holds it, so that key is looked up first. The
        // extra reference keeps it alive while the dictionary drops its entry.
        if (NSString* key = NSURLHeaderFieldKey(headers, secret))
            headers->removeObjectForKey(Ref<NSString>(key));
    }
    userInfo->setObject_forKey(headers, NS("headers"));
    if (NSString* location = _response ? _response->valueForHTTPHeaderField(NS("Location")) : nullptr)
        userInfo->setObject_forKey(location, NS("Location"));
    // The raw bytes are stored whenever there are any; a readable string is tried only if the
    // reply named a content type. The last charset parameter wins, and Windows Latin-1 stands in
    // when there is none.
    if (_errorData) {
        userInfo->setObject_forKey(_errorData, NS("errorData"));
        NSString* contentType = _response ? _response->valueForHTTPHeaderField(NS("Content-Type")) : nullptr;
        if (contentType) {
            userInfo->setObject_forKey(contentType, NS("errorDataContentType"));
            auto parameters = make<TQMultiValueDictionary>();
            _parseContentTypeHeaderValue_intoDictionary(contentType, parameters);
            auto* charset = cast<NSString>(parameters->lastObjectForKey(NS("charset")));
            CFStringEncoding encoding = charset ? CFStringConvertIANACharSetNameToEncoding(charset)
                                                : kCFStringEncodingWindowsLatin1;
            std::optional<std::u16string> text = decodeTextBytes(_errorData->view(), encoding);
            // A charset that is unknown or does not fit the bytes should not cost the reader the
            // message, so Windows Latin-1 gets a second try.
            if (!text)
                text = decodeTextBytes(_errorData->view(), kCFStringEncodingWindowsLatin1);
            if (text)
                userInfo->setObject_forKey(NSString::stringWithUTF16(*text), NS("errorString"));
            else
                NSLog(NS("Error content cannot be turned into string using encoding '%@' (%ld)"), charset,
                      static_cast<NSInteger>(encoding));
        }
    }
    Ref<NSError> error = NSError::errorWithDomain_code_userInfo(TQSDAVHTTPErrorDomain, status, userInfo);
    return prettyErrorForDAVError(error);
}

// Domain and code stay the same, so callers can still test the status. The detailed fields, such
// as the headers and the error body, are not copied over: they must be read from the underlying
// error. A 404 comes back as the same object.
Ref<NSError> TQSDAVOperation::prettyErrorForDAVError(NSError* error) {
    if (!error || !error->domain()->isEqualToString(TQSDAVHTTPErrorDomain))
        return error;
    NSString* suggestion = nullptr;
    switch (error->code()) {
    case 401:
        suggestion = NS("Please check that the user name and password you provided are correct.");
        break;
    case 402:
        suggestion = NS("Please make sure that the account information is correct.");
        break;
    case 409:
        suggestion = NS("Please make sure that the destination folder exists.");
        break;
    default:
        return error;
    }
    return NSError::errorWithDomain_code_userInfo(
        TQSDAVHTTPErrorDomain, error->code(),
        NSDictionary::dictionaryWithPairs(
            {{NSLocalizedDescriptionKey, NSString::stringWithFormat(NS("Could not access the WebDAV location <%@>."),
                                                                    _request->URL()->absoluteString())},
             {NSLocalizedRecoverySuggestionErrorKey, suggestion},
             {NSUnderlyingErrorKey, error}}));
}

namespace {

// Accepts the codes 33 to 126 except the listed separators. The slash is deliberately not among
// them, so "text/html" is read as one token.
bool isTokenCharacter(unichar character) {
    if (character <= 32 || character >= 127)
        return false;
    static const char separators[] = "()<>@,;:\\\"[]?=";
    for (const char* separator = separators; *separator; ++separator) {
        if (character == static_cast<unichar>(*separator))
            return false;
    }
    return true;
}

// A cursor over the header's text. Each step checks the end before reading, so the position never
// passes the text's size and an exhausted text simply yields empty tokens.
struct ContentTypeScanner {
    std::u16string text;
    size_t at = 0;

    void skipWhitespace() {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n'))
            ++at;
    }
    bool take(char16_t character) {
        if (at < text.size() && text[at] == character) {
            ++at;
            return true;
        }
        return false;
    }
    std::u16string token() {
        size_t start = at;
        while (at < text.size() && isTokenCharacter(text[at]))
            ++at;
        return text.substr(start, at - start);
    }
    // Expects the opening quote to be taken already. A backslash makes the next character literal,
    // so a\"b followed by a closing quote reads as a"b. An unclosed string runs to the end of the
    // text, and a lone backslash there is kept.
    std::u16string quoted() {
        std::u16string value;
        while (at < text.size() && text[at] != u'"') {
            if (text[at] == u'\\' && at + 1 < text.size())
                ++at;
            value += text[at++];
        }
        take(u'"');
        return value;
    }
};

Ref<NSString> lowercased(const std::u16string& text) { return NSString::stringWithUTF16(text)->lowercaseString(); }

}  // namespace

// Reading stops at the first malformed parameter, keeping those already added. For Text/HTML;
// Charset="UTF-8"; q the result is text/html, with UTF-8 stored under charset; q has no equals
// sign and ends the loop. Values keep their case, and the dictionary may be null when only the
// media type is wanted.
Ref<NSString> TQSDAVOperation::_parseContentTypeHeaderValue_intoDictionary(NSString* value,
                                                                           TQMultiValueDictionary* parameters) {
    if (!value)
        return nullptr;
    ContentTypeScanner scanner{std::u16string(value->characters()), 0};
    scanner.skipWhitespace();
    std::u16string mediaType = scanner.token();
    while (true) {
        scanner.skipWhitespace();
        if (!scanner.take(u';'))
            break;
        scanner.skipWhitespace();
        std::u16string name = scanner.token();
        // A trailing semicolon leads here: no name follows it, so the list is over.
        if (name.empty())
            break;
        scanner.skipWhitespace();
        if (!scanner.take(u'='))
            break;
        scanner.skipWhitespace();
        std::u16string parameter = scanner.take(u'"') ? scanner.quoted() : scanner.token();
        if (parameters)
            parameters->addObject_forKey(NSString::stringWithUTF16(parameter), lowercased(name));
    }
    return mediaType.empty() ? nullptr : lowercased(mediaType);
}
