/*
 * Builds a curl handle from each request and runs the handles of one thread on that thread's run
 * loop. Curl names the sockets and the time-out it waits for through socketChanged and
 * timerChanged; when one fires, act lets curl work, and curl's callbacks fill the URLTransfer.
 * Then act marks the finished transfers and deliver tells the connections. Curl holds plain
 * pointers to the transfer and the engine, so a transfer must stay at its address until its handle
 * is cleaned up.
 */
#include "platform/URLLoading/URLTransferEngine.h"

#include <arpa/inet.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/NSRunLoopDescriptorSource.h"
#include "platform/Foundation/NSString.h"
#include "platform/Foundation/NSTimer.h"
#include "platform/URLLoading/NSURLConnection.h"
#include "platform/URLLoading/URLHostAddresses.h"

namespace {

// Takes off the line end and trailing blanks, so the line that closes a header block comes out
// empty.
std::string trimmedLine(const char* text, size_t length) {
    std::string line(text, length);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ' || line.back() == '\t'))
        line.pop_back();
    return line;
}

// Curl calls this once for each header line, the status line included. A status line starts a new
// response and drops the fields of an interim one. Returning anything but the full length would
// make curl abort the transfer.
size_t receiveHeader(char* text, size_t size, size_t count, void* info) {
    auto* transfer = static_cast<URLTransfer*>(info);
    size_t length = size * count;
    std::string line = trimmedLine(text, length);
    if (line.rfind("HTTP/", 0) == 0) {
        size_t space = line.find(' ');
        // In "HTTP/1.1 404 Not Found" the first space is at 8; strtol reads from 9 and stops at
        // the next space, giving 404. A line without a space gives 0.
        transfer->statusCode = space == std::string::npos ? 0 : std::strtol(line.c_str() + space + 1, nullptr, 10);
        transfer->headerFields = NSMutableDictionary::dictionary();
        transfer->headersComplete = false;
    } else if (line.empty()) {
        // The blank line after a 100 Continue leaves this false, so an interim response is never
        // taken for the final one.
        transfer->headersComplete = transfer->statusCode >= 200;
    } else if (size_t colon = line.find(':'); colon != std::string::npos && transfer->headerFields) {
        std::string value = line.substr(colon + 1);
        // A value of blanks only gives npos here, and erasing that many characters leaves it
        // empty.
        value.erase(0, value.find_first_not_of(" \t"));
        Ref<NSString> name = NSString::stringWithUTF8String(line.substr(0, colon));
        Ref<NSString> text = NSString::stringWithUTF8String(value);
        // Repeated fields join as one list, the way HTTP allows.
        if (NSString* key = NSURLHeaderFieldKey(transfer->headerFields, name)) {
            auto* earlier = cast<NSString>(transfer->headerFields->objectForKey(key));
            text = NSString::stringWithFormat(NS("%@, %@"), earlier, text);
            // Storing under the key already present replaces its entry: "Vary: a" followed by
            // "Vary: b" ends as one field, "a, b".
            name = key;
        }
        transfer->headerFields->setObject_forKey(text, name);
    }
    return length;
}

size_t receiveBody(char* bytes, size_t size, size_t count, void* info) {
    auto* transfer = static_cast<URLTransfer*>(info);
    size_t length = size * count;
    transfer->responseReady = true;
    if (!transfer->pendingData)
        transfer->pendingData = NSMutableData::data();
    transfer->pendingData->appendBytes_length(bytes, NSUIntegerFromSize(length));
    return length;
}

// Hands curl the next piece of the body, at most what its buffer holds. A return of 0, with no
// body or at its end, tells curl that the upload is complete.
size_t sendBody(char* buffer, size_t size, size_t count, void* info) {
    auto* transfer = static_cast<URLTransfer*>(info);
    size_t available = transfer->body ? transfer->body->length() - transfer->bodyOffset : 0;
    size_t length = std::min(available, size * count);
    if (length)
        std::memcpy(buffer, transfer->body->bytes() + transfer->bodyOffset, length);
    transfer->bodyOffset += length;
    return length;
}

// curl rewinds the body when it sends it again, after an authentication exchange.
int seekBody(void* info, curl_off_t offset, int origin) {
    auto* transfer = static_cast<URLTransfer*>(info);
    size_t length = transfer->body ? transfer->body->length() : 0;
    // An offset equal to the length is allowed and leaves nothing to send; one beyond it would
    // make the subtraction in sendBody wrap around.
    if (origin != SEEK_SET || offset < 0 || static_cast<size_t>(offset) > length)
        return CURL_SEEKFUNC_CANTSEEK;
    transfer->bodyOffset = static_cast<size_t>(offset);
    return CURL_SEEKFUNC_OK;
}

// Keeps curl's running total of bytes uploaded. Any other return than 0 would abort the transfer.
int reportProgress(void* info, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded) {
    static_cast<URLTransfer*>(info)->bodyBytesSent = uploaded;
    return 0;
}

Ref<NSData> derOf(X509* certificate) {
    unsigned char* bytes = nullptr;
    // With a null pointer passed in, OpenSSL allocates the buffer itself, so it has to be freed
    // here.
    int length = i2d_X509(certificate, &bytes);
    if (length <= 0)
        return nullptr;
    Ref<NSData> data = NSData::dataWithBytes_length(bytes, static_cast<NSUInteger>(length));
    OPENSSL_free(bytes);
    return data;
}

// Verifies the server's chain with OpenSSL, host name included. A chain that fails is kept for
// the delegate unless its certificate is the one the delegate already accepted. A host found over
// mDNS has a name anyone on the network can claim: its certificate passes only as the accepted
// one, however good its chain.
int verifyServer(X509_STORE_CTX* context, void* info) {
    auto* transfer = static_cast<URLTransfer*>(info);
    bool chainVerified = X509_verify_cert(context) > 0;
    if (chainVerified && !transfer->acceptedCertificateOnly)
        return 1;
    // After a good chain the context holds no error, so the untrusted code is put in its place to
    // give the trust object a reason for the refusal.
    long error = chainVerified ? X509_V_ERR_CERT_UNTRUSTED : X509_STORE_CTX_get_error(context);
    auto certificates = NSMutableArray::array();
    X509* leaf = X509_STORE_CTX_get0_cert(context);
    // The server's own certificate goes first in the list, ahead of the others it presented.
    if (leaf) {
        if (Ref<NSData> der = derOf(leaf))
            certificates->addObject(der);
    }
    STACK_OF(X509)* presented = X509_STORE_CTX_get0_untrusted(context);
    for (int index = 0; presented && index < sk_X509_num(presented); ++index) {
        X509* certificate = sk_X509_value(presented, index);
        // The presented certificates can include the server's own; it is skipped so that it is
        // listed once, whether it is the same object or an equal copy.
        if (certificate == leaf || (leaf && X509_cmp(certificate, leaf) == 0))
            continue;
        if (Ref<NSData> der = derOf(certificate))
            certificates->addObject(der);
    }
    auto trust = make<SecTrust>(NSString::stringWithUTF8String(transfer->host), certificates, error);
    Ref<NSString> fingerprint = trust->certificateFingerprint();
    if (!transfer->acceptedFingerprint.empty() && fingerprint &&
        fingerprint->UTF8String() == transfer->acceptedFingerprint) {
        // OpenSSL takes the handshake's verify result from this error, so it is cleared along with
        // returning success.
        X509_STORE_CTX_set_error(context, X509_V_OK);
        return 1;
    }
    // Returning 0 fails the handshake; the trust left here lets the connection see which
    // certificates were refused and why.
    transfer->failedTrust = trust;
    return 0;
}

// Curl calls this with the TLS context before the handshake. It puts the expected host into the
// context's parameters, where X509_verify_cert in verifyServer finds it, and makes verifyServer
// the judge of the chain.
CURLcode prepareTLS(CURL*, void* sslContext, void* info) {
    auto* context = static_cast<SSL_CTX*>(sslContext);
    auto* transfer = static_cast<URLTransfer*>(info);
    X509_VERIFY_PARAM* parameters = SSL_CTX_get0_param(context);
    unsigned char address[16];
    // A literal address is matched against the certificate's IP entries, a name against its DNS
    // names. The brackets of an IPv6 host are already gone, so "::1" parses here. Sixteen bytes
    // hold either family.
    bool literal = inet_pton(AF_INET, transfer->host.c_str(), address) == 1 ||
                   inet_pton(AF_INET6, transfer->host.c_str(), address) == 1;
    int set = literal ? X509_VERIFY_PARAM_set1_ip_asc(parameters, transfer->host.c_str())
                      : X509_VERIFY_PARAM_set1_host(parameters, transfer->host.c_str(), 0);
    // Without the host in place the chain would be verified for no particular server, so the
    // connection is given up instead.
    if (set != 1)
        return CURLE_SSL_CONNECT_ERROR;
    SSL_CTX_set_cert_verify_callback(context, verifyServer, transfer);
    return CURLE_OK;
}

// Both transferForRequest and the engine's constructor come here first, possibly on several
// threads at once; the flag lets one of them initialise while the others wait.
void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Digest is used only when it is named; a null or any other method means Basic.
long authenticationMask(NSString* method) {
    if (method && method->isEqualToString(NSURLAuthenticationMethodHTTPDigest))
        return CURLAUTH_DIGEST;
    return CURLAUTH_BASIC;
}

}  // namespace

// Prepares a handle without starting it; the exchange begins after addTransfer. The callbacks get
// the transfer's raw pointer, which stays valid as ownership moves to the caller because the
// object itself does not move.
std::unique_ptr<URLTransfer> URLTransfer::transferForRequest(NSURLRequest* request, NSURLCredential* credential,
                                                             NSString* authenticationMethod,
                                                             NSString* acceptedFingerprint) {
    initialiseCurlOnce();
    auto transfer = std::make_unique<URLTransfer>();
    transfer->easy = curl_easy_init();
    // Leaving early destroys the transfer, whose destructor cleans up the handle; its engine is
    // still null, so nothing is removed from one.
    if (!transfer->easy || !request->URL())
        return nullptr;
    CURL* easy = transfer->easy;
    transfer->request = request;
    transfer->host = request->URL()->host() ? request->URL()->host()->UTF8String() : std::string();
    // "[::1]" becomes "::1", the form that inet_pton and the certificate check take.
    if (transfer->host.size() > 2 && transfer->host.front() == '[' && transfer->host.back() == ']')
        transfer->host = transfer->host.substr(1, transfer->host.size() - 2);
    transfer->acceptedFingerprint = acceptedFingerprint ? acceptedFingerprint->UTF8String() : std::string();
    std::string method = request->HTTPMethod() ? request->HTTPMethod()->UTF8String() : "GET";
    // Curl copies string options, so the temporary strings here need not outlive the call. Other
    // protocols than http and https are refused.
    bool ok = curl_easy_setopt(easy, CURLOPT_URL, request->URL()->absoluteString()->UTF8String().c_str()) == CURLE_OK &&
              curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
    if (!ok)
        return nullptr;
    // A host found over mDNS is reached at the addresses recorded for it; nothing else changes.
    NSNumber* explicitPort = request->URL()->port();
    NSString* scheme = request->URL()->scheme();
    long port = explicitPort ? explicitPort->intValue()
                             : (scheme && scheme->caseInsensitiveCompare(NS("https")) == NSOrderedSame ? 443 : 80);
    if (std::string entry = URLConnectEntryForHost_port(transfer->host, port); !entry.empty()) {
        // Curl does not copy this list; the transfer keeps it until its handle is gone. The flag
        // set with it makes verifyServer refuse even a good chain unless the fingerprint matches.
        transfer->resolveList = curl_slist_append(nullptr, entry.c_str());
        curl_easy_setopt(easy, CURLOPT_RESOLVE, transfer->resolveList);
        transfer->acceptedCertificateOnly = true;
    }
    // This pointer is how act gets from a finished handle back to its transfer.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorBuffer);
    // Keeps curl from using signals, which do not work well with several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // A redirect is left to the connection as an ordinary response with its status and fields.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, receiveHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, receiveBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    // Curl calls reportProgress only when this is 0.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, reportProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, transfer.get());
    // The host name is checked by OpenSSL with the chain (prepareTLS), so that a certificate the
    // delegate accepted passes both; verification itself stays on.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, prepareTLS);
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, transfer.get());
    // A resumed session would skip verification.
    curl_easy_setopt(easy, CURLOPT_SSL_SESSIONID_CACHE, 0L);
    // Closes the connection after the exchange, so that a transfer which has not accepted this
    // certificate cannot reuse it and so pass by verifyServer.
    if (!transfer->acceptedFingerprint.empty())
        curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    // The time-out is an idle time-out: no connection, or no byte moving, for that long.
    long seconds = std::max(1L, static_cast<long>(request->timeoutInterval()));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, seconds);
    // Together these two end the transfer when it moves less than one byte a second for that many
    // seconds.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, seconds);

    // NOBODY also stops curl from waiting for a body after HEAD. CUSTOMREQUEST changes only the
    // method word, so a POST with a body runs as an upload under the name POST.
    if (method == "HEAD")
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    else if (method != "GET")
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    // A body on GET or HEAD is not sent. The transfer keeps a reference because sendBody reads the
    // bytes while the exchange runs.
    if (NSData* body = request->HTTPBody(); body && method != "GET" && method != "HEAD") {
        transfer->body = body;
        curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
        // Knowing the size, curl can announce the length up front.
        curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(body->length()));
        curl_easy_setopt(easy, CURLOPT_READFUNCTION, sendBody);
        curl_easy_setopt(easy, CURLOPT_READDATA, transfer.get());
        curl_easy_setopt(easy, CURLOPT_SEEKFUNCTION, seekBody);
        curl_easy_setopt(easy, CURLOPT_SEEKDATA, transfer.get());
    }
    Ref<NSDictionary> fields = request->allHTTPHeaderFields();
    Ref<NSArray> names = fields->allKeys();
    for (NSUInteger index = 0; index < names->count(); ++index) {
        auto* name = cast<NSString>(names->objectAtIndex(index));
        auto* value = cast<NSString>(fields->objectForKey(name));
        if (!name || !value)
            continue;
        // "Accept" with "text/html" gives "Accept: text/html". An empty value gives "Name:", which
        // curl would read as an order to leave the field out, so the colon is replaced below.
        std::string line = name->UTF8String() + ":" + (value->length() ? " " + value->UTF8String() : std::string());
        // A field with an empty value is spelled "Name;" for curl to send it.
        if (!value->length())
            line.back() = ';';
        // A line break in a name or value would start another header line, so such a field is
        // dropped.
        if (line.find_first_of("\r\n") != std::string::npos)
            continue;
        transfer->headerList = curl_slist_append(transfer->headerList, line.c_str());
    }
    // A body waits for the server to accept the request: one refused (a challenge, a missing
    // folder) never sees it.
    if (transfer->body && transfer->body->length() && !request->valueForHTTPHeaderField(NS("Expect")))
        transfer->headerList = curl_slist_append(transfer->headerList, "Expect: 100-continue");
    // Set once the list is complete; curl keeps only the pointer, so the list lives as long as the
    // transfer.
    if (transfer->headerList)
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headerList);
    // Without a user name no authentication is set up, even if a method was given.
    if (credential && credential->user()) {
        curl_easy_setopt(easy, CURLOPT_HTTPAUTH, authenticationMask(authenticationMethod));
        curl_easy_setopt(easy, CURLOPT_USERNAME, credential->user()->UTF8String().c_str());
        curl_easy_setopt(easy, CURLOPT_PASSWORD,
                         credential->password() ? credential->password()->UTF8String().c_str() : "");
    }
    return transfer;
}

// The order matters: a handle must leave the multi handle before it is cleaned up, and the lists
// are freed only when no handle points at them. Freeing a null list does nothing.
URLTransfer::~URLTransfer() {
    if (engine)
        engine->removeTransfer(this);
    if (easy)
        curl_easy_cleanup(easy);
    curl_slist_free_all(headerList);
    curl_slist_free_all(resolveList);
}

// Each thread gets its own engine, destroyed when the thread ends, so the tables below need no
// lock. A transfer has to be added and removed on the same thread.
URLTransferEngine* URLTransferEngine::currentEngine() {
    static thread_local std::unique_ptr<URLTransferEngine> engine;
    if (!engine)
        engine.reset(new URLTransferEngine());
    return engine.get();
}

URLTransferEngine::URLTransferEngine() : _runLoop(NSRunLoop::currentRunLoop()) {
    initialiseCurlOnce();
    _multi = curl_multi_init();
    // With these callbacks curl does not wait by itself; it reports what to watch and relies on
    // act being called.
    curl_multi_setopt(_multi, CURLMOPT_SOCKETFUNCTION, socketChanged);
    curl_multi_setopt(_multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(_multi, CURLMOPT_TIMERFUNCTION, timerChanged);
    curl_multi_setopt(_multi, CURLMOPT_TIMERDATA, this);
}

URLTransferEngine::~URLTransferEngine() {
    // The table is moved to a local, so the connections are released only at the end, when each
    // transfer has a null engine and its destructor no longer calls back into this one.
    auto transfers = std::move(_transfers);
    _transfers.clear();
    for (auto& [transfer, connection] : transfers) {
        // Removing a handle may make curl call socketChanged, so this comes before the loop over
        // the sources.
        curl_multi_remove_handle(_multi, transfer->easy);
        transfer->engine = nullptr;
    }
    for (auto& [socket, source] : _sources)
        source->invalidate();
    _sources.clear();
    if (_timer)
        _timer->invalidate();
    curl_multi_cleanup(_multi);
}

// The table entry is made before curl gets the handle. Adding it makes curl ask for a timer, so
// the work starts from the run loop and not inside this call.
void URLTransferEngine::addTransfer(URLTransfer* transfer, NSURLConnection* connection) {
    transfer->engine = this;
    _transfers[transfer] = connection;
    curl_multi_add_handle(_multi, transfer->easy);
}

// A transfer that is not in the table is ignored, so a second removal does no harm.
void URLTransferEngine::removeTransfer(URLTransfer* transfer) {
    auto found = _transfers.find(transfer);
    if (found == _transfers.end())
        return;
    curl_multi_remove_handle(_multi, transfer->easy);
    transfer->engine = nullptr;
    // The connection may go with its last owner here; take it out of the table first.
    Ref<NSURLConnection> connection = std::move(found->second);
    _transfers.erase(found);
}

// Curl calls this while it works, once for each change in what it wants from a socket. The first
// call makes a source, later ones change its events, and CURL_POLL_REMOVE ends it.
int URLTransferEngine::socketChanged(CURL*, curl_socket_t socket, int what, void* info, void*) {
    auto* engine = static_cast<URLTransferEngine*>(info);
    auto found = engine->_sources.find(socket);
    if (what == CURL_POLL_REMOVE) {
        if (found != engine->_sources.end()) {
            found->second->invalidate();
            engine->_sources.erase(found);
        }
        return 0;
    }
    // CURL_POLL_INOUT has both bits set, so it asks for reading and writing.
    uint32_t events = ((what & CURL_POLL_IN) ? NSRunLoopDescriptorReadable : 0u) |
                      ((what & CURL_POLL_OUT) ? NSRunLoopDescriptorWritable : 0u);
    if (found != engine->_sources.end()) {
        found->second->setEvents(events);
        return 0;
    }
    // The block holds a plain engine pointer; the engine's destructor invalidates each source
    // still in the table.
    auto source = make<NSRunLoopDescriptorSource>(socket, events, [engine](NSRunLoopDescriptorSource* ready,
                                                                          uint32_t found) {
        // An error or hang-up is passed on as well, so that curl notices the broken socket and
        // ends the transfer.
        int mask = ((found & NSRunLoopDescriptorReadable) ? CURL_CSELECT_IN : 0) |
                   ((found & NSRunLoopDescriptorWritable) ? CURL_CSELECT_OUT : 0) |
                   ((found & (NSRunLoopDescriptorError | NSRunLoopDescriptorHangUp)) ? CURL_CSELECT_ERR : 0);
        engine->act(ready->descriptor(), mask);
    });
    engine->_sources[socket] = source;
    engine->_runLoop->addDescriptorSource_forMode(source, NSDefaultRunLoopMode);
    return 0;
}

// Curl has a single time-out for the whole multi handle, so each call replaces the timer before
// it. A negative time means that none is wanted; 1500 gives a timer of 1.5 seconds.
int URLTransferEngine::timerChanged(CURLM*, long milliseconds, void* info) {
    auto* engine = static_cast<URLTransferEngine*>(info);
    if (engine->_timer) {
        engine->_timer->invalidate();
        engine->_timer = nullptr;
    }
    if (milliseconds < 0)
        return 0;
    engine->_timer = NSTimer::timerWithTimeInterval_repeats_block(
        static_cast<double>(milliseconds) / 1000.0, false, [engine](NSTimer* timer) {
            // Cleared before act, because curl may set a new timer from within it; clearing
            // afterwards would lose that one.
            if (engine->_timer == timer)
                engine->_timer = nullptr;
            engine->act(CURL_SOCKET_TIMEOUT, 0);
        });
    engine->_runLoop->addTimer_forMode(engine->_timer, NSDefaultRunLoopMode);
    return 0;
}

// Lets curl handle one ready socket, or its time-outs when given CURL_SOCKET_TIMEOUT, then
// collects the transfers that ended. The connections are told last, when curl has returned, so
// they may add or remove transfers.
void URLTransferEngine::act(curl_socket_t socket, int events) {
    int running = 0;
    curl_multi_socket_action(_multi, socket, events, &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(_multi, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        URLTransfer* transfer = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
        if (!transfer)
            continue;
        transfer->done = true;
        transfer->result = message->data.result;
        // A response without a body, such as a 204 or the answer to HEAD, never reaches
        // receiveBody; it becomes ready here. A transfer that failed before its headers is done
        // but not ready.
        if (transfer->headersComplete)
            transfer->responseReady = true;
    }
    deliver();
}

void URLTransferEngine::deliver() {
    // A connection may remove its transfer or add another while it is told, which would upset a
    // walk over the table. The copied references also keep each connection alive until the loop
    // ends. All connections are told, whether or not their transfer changed.
    std::vector<Ref<NSURLConnection>> connections;
    for (auto& [transfer, connection] : _transfers)
        connections.push_back(connection);
    for (auto& connection : connections)
        connection->deliverTransferProgress();
}
