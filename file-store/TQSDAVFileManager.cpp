/*
 * Carries out file manager calls as WebDAV requests: GET and PUT for contents, PROPFIND for
 * listings, MKCOL, MOVE, COPY and DELETE for the rest. Requests are built in requestWithURL;
 * synchronous calls run them through _rawDataByRunningRequest, while asynchronous ones return the
 * operation for the caller to start. Where an answer depends on the final address, the operation's
 * redirects are read after the run. Delegates, trusted hosts and certificate fingerprints belong
 * to the whole process, not to one manager, and sit behind a single lock.
 */
#include "file-store/TQSDAVFileManager.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>

#include "file-store/TQSDAVMultistatus.h"
#include "file-store/TQSDAVOperation.h"
#include "file-store/TQSErrors.h"
#include "file-store/TQSURLFunctions.h"
#include "foundation/Base/NSError+KZExtensions.h"
#include "foundation/DataStructures/TQVersionNumber.h"
#include "foundation/OpenStepExtensions/NSString+TQURLEncoding.h"
#include "foundation/Preferences/TQPreferenceWrapper.h"
#include "foundation/XML/TQXMLDocument.h"
#include "foundation/XML/TQXMLIdentifier.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/URLLoading/NSURL+Resolving.h"
#include "platform/URLLoading/NSURLError.h"

VORN_DEFINE_CLASS(TQSDAVFileManager, TQSFileManager)

namespace {

// One set of delegates and pins serves all managers, so trusting a host through one trusts it for
// the others. Take the lock before touching any field.
struct SharedState {
    // Recursive because delegates are called with the lock held: one that answers a challenge by
    // calling setTrustedHost on the same thread would otherwise deadlock.
    std::recursive_mutex lock;
    TQSDAVFileManagerAuthenticationDelegate* authenticationDelegate = nullptr;
    TQSDAVFileManagerUserAgentDelegate* userAgentDelegate = nullptr;
    // Host -> the fingerprint of its accepted certificate; empty until its first certificate.
    std::map<std::string, std::string> trustedHosts;
    // Host -> the fingerprint of the certificate it last presented untrusted.
    std::map<std::string, std::string> lastUntrusted;
    // The preference's host, pinned like a trusted host.
    std::string preferenceHost;
    // Empty until that host's first certificate, and cleared again when the preference names a
    // different host.
    std::string preferenceFingerprint;
};

// Created on first use and never destroyed, so requests still running while the process exits find
// a live lock and maps.
SharedState& shared() {
    static SharedState* state = new SharedState();
    return *state;
}

// Turns null into an empty string, so lookups can be made before the host itself is checked.
std::string textOf(NSString* string) { return string ? string->UTF8String() : std::string(); }

// Values of the Depth header: the resource alone, the resource with its direct children, or the
// whole tree below it.
NSString* const PROPFINDDepthZero = NS("0");
NSString* const PROPFINDDepthOne = NS("1");
NSString* const PROPFINDDepthInfinity = NS("infinity");

Ref<NSString> hardwareModel() {
    utsname names{};
    if (uname(&names) != 0) {
        perror("sysctl");
        return NS("iPhone");
    }
    return NSString::stringWithUTF8String(names.machine);
}

// The buffer starts zeroed and its last byte is withheld from the call, so a name cut off at 255
// characters still ends in a zero.
Ref<NSString> deviceName() {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return NS("localhost");
    return NSString::stringWithUTF8String(name);
}

// Compares the domain as well as the code, because a number such as 404 is an HTTP status only
// within the DAV error domain. A null error matches nothing.
bool isDAVError(NSError* error, NSInteger code) {
    return error && error->domain()->isEqualToString(TQSDAVHTTPErrorDomain) && error->code() == code;
}

}  // namespace

// Kept as a plain pointer without ownership: set null before the delegate goes away. With null,
// challenges get no credentials and certificate validation is passed to nobody.
void TQSDAVFileManager::setAuthenticationDelegate(TQSDAVFileManagerAuthenticationDelegate* delegate) {
    std::lock_guard guard(shared().lock);
    shared().authenticationDelegate = delegate;
}

TQSDAVFileManagerAuthenticationDelegate* TQSDAVFileManager::authenticationDelegate() {
    std::lock_guard guard(shared().lock);
    return shared().authenticationDelegate;
}

// Also a plain pointer. While it is null, requestWithURL falls back to the standard string.
void TQSDAVFileManager::setUserAgentDelegate(TQSDAVFileManagerUserAgentDelegate* delegate) {
    std::lock_guard guard(shared().lock);
    shared().userAgentDelegate = delegate;
}

TQSDAVFileManagerUserAgentDelegate* TQSDAVFileManager::userAgentDelegate() {
    std::lock_guard guard(shared().lock);
    return shared().userAgentDelegate;
}

// Built once, on the first call, and deliberately leaked so that the returned pointer stays valid
// for the life of the process. Later changes to the device name are not picked up. The model and
// device name are URL-encoded because they may hold spaces or characters that do not belong in a
// header.
NSString* TQSDAVFileManager::standardUserAgentString() {
    static NSString* const userAgent = [] {
        NSBundle* bundle = NSBundle::mainBundle();
        TQVersionNumber* system = TQVersionNumber::userVisibleOperatingSystemVersionNumber();
        Ref<NSString> model = NSString_TQURLEncoding::encodeURLString_asQuery_leaveSlashes_leaveColons(
            hardwareModel(), false, true, true);
        Ref<NSString> device = NSString_TQURLEncoding::encodeURLString_asQuery_leaveSlashes_leaveColons(
            deviceName(), false, true, true);
        return NSString::stringWithFormat(NS("%@/%@ Darwin/%@ (%@) (%@)"),
                                          bundle ? bundle->objectForInfoDictionaryKey(NS("CFBundleName")) : nullptr,
                                          bundle ? bundle->objectForInfoDictionaryKey(NS("CFBundleVersion")) : nullptr,
                                          system ? system->originalVersionString() : nullptr, model, device)
            .leakRef();
    }();
    return userAgent;
}

// Trusts the certificate the host last presented untrusted, as recorded by
// acceptsUntrustedCertificate. If none was recorded, the pin stays empty and the host's next
// certificate fills it. Calling this again for a trusted host replaces its pin by the same rule.
void TQSDAVFileManager::setTrustedHost(NSString* host) {
    if (!host)
        return;
    std::lock_guard guard(shared().lock);
    std::string name = textOf(host);
    auto seen = shared().lastUntrusted.find(name);
    shared().trustedHosts[name] = seen == shared().lastUntrusted.end() ? std::string() : seen->second;
}

// Restores a known pin. An empty fingerprint is refused because an empty pin means that the next
// certificate will be taken.
void TQSDAVFileManager::setTrustedHost_fingerprint(NSString* host, NSString* fingerprint) {
    if (!host || !fingerprint || !fingerprint->length())
        return;
    std::lock_guard guard(shared().lock);
    shared().trustedHosts[textOf(host)] = textOf(fingerprint);
}

// Null both for a host that is not trusted and for one that is trusted but has shown no
// certificate yet; isTrustedHost tells the two apart.
Ref<NSString> TQSDAVFileManager::trustedFingerprintForHost(NSString* host) {
    std::lock_guard guard(shared().lock);
    auto trusted = shared().trustedHosts.find(textOf(host));
    if (!host || trusted == shared().trustedHosts.end() || trusted->second.empty())
        return nullptr;
    return NSString::stringWithUTF8String(trusted->second);
}

// Removes only the explicit trust. The last untrusted fingerprint is kept, so a later
// setTrustedHost can pin it again, and the host named by the preference is unaffected.
void TQSDAVFileManager::removeTrustedHost(NSString* host) {
    std::lock_guard guard(shared().lock);
    shared().trustedHosts.erase(textOf(host));
}

bool TQSDAVFileManager::isTrustedHost(NSString* host) {
    std::lock_guard guard(shared().lock);
    return host && shared().trustedHosts.count(textOf(host));
}

// Checks explicit trust first, then the host named in the preference, and records the fingerprint
// if both decline. For example, a host pinned to A1 that presents B2 gets false and B2 is
// remembered; setTrustedHost then pins B2, and the next check of B2 returns true. Without a
// fingerprint nothing can be compared, so the answer is false and nothing is recorded.
bool TQSDAVFileManager::acceptsUntrustedCertificate(SecTrust* trust) {
    Ref<NSString> fingerprintText = trust ? trust->certificateFingerprint() : nullptr;
    if (!fingerprintText)
        return false;
    std::string host = textOf(trust->host());
    std::string fingerprint = textOf(fingerprintText);
    // Takes the pin by reference: an empty one is filled with the current fingerprint and so
    // matches, while a filled one is only compared.
    auto pinned = [&](std::string& pin) {
        if (pin.empty())
            pin = fingerprint;
        return pin == fingerprint;
    };
    SharedState& state = shared();
    std::lock_guard guard(state.lock);
    auto trusted = state.trustedHosts.find(host);
    if (trusted != state.trustedHosts.end() && pinned(trusted->second))
        return true;
    // A host pinned to another certificate is asked about again: the preference's trust on
    // first use does not pin it anew.
    const bool pinnedElsewhere = trusted != state.trustedHosts.end();
    Ref<NSString> preference =
        cast<NSString>(TQPreferenceWrapper::sharedPreferenceWrapper()->objectForKey(TQSTrustedSyncHostPreference));
    if (!pinnedElsewhere && preference && textOf(preference) == host) {
        // A pin belongs to the host it was taken from. When the preference moves to another host,
        // the old fingerprint must go, or the new host would be measured against it.
        if (state.preferenceHost != host) {
            state.preferenceHost = host;
            state.preferenceFingerprint.clear();
        }
        if (pinned(state.preferenceFingerprint))
            return true;
    }
    // This is what setTrustedHost reads, so the record must be made before the user is asked about
    // the certificate.
    state.lastUntrusted[host] = fingerprint;
    return false;
}

// Null without a delegate. The lock is held throughout the delegate's answer, which keeps the
// delegate from being swapped meanwhile but makes other threads wait; a delegate that waits for
// another thread needing this lock would deadlock.
Ref<NSURLCredential> TQSDAVFileManager::findCredentialsForChallenge(TQSDAVFileManager* manager,
                                                                   NSURLAuthenticationChallenge* challenge) {
    std::lock_guard guard(shared().lock);
    if (!shared().authenticationDelegate)
        return nullptr;
    return shared().authenticationDelegate->DAVFileManager_findCredentialsForChallenge(manager, challenge);
}

void TQSDAVFileManager::validateCertificateForChallenge(TQSDAVFileManager* manager,
                                                        NSURLAuthenticationChallenge* challenge) {
    std::lock_guard guard(shared().lock);
    if (shared().authenticationDelegate)
        shared().authenticationDelegate->DAVFileManager_validateCertificateForChallenge(manager, challenge);
}

bool TQSDAVFileManager::initWithBaseURL_error(NSURL* baseURL, Ref<NSError>* outError) {
    if (!baseURL || !isAbsolutePath(baseURL->path())) {
        NSLog(NS("Error: The path of the url \"%@\" is not absolute. Cannot create DAV-based file manager."), baseURL);
        TQSFillError(outError, TQSUnusableBaseURLError, NS("An error has occurred."),
                     NS("Ensure that the server address, user name, and password are correct and please try again."));
        return false;
    }
    return TQSFileManager::initWithBaseURL_error(baseURL, outError);
}

// Common start of the manager's requests, with a timeout of 300 seconds. The method is set before
// the user agent delegate is asked, so the delegate can take it into account. Callers add their
// own headers and body afterwards.
Ref<NSMutableURLRequest> TQSDAVFileManager::requestWithURL(NSURL* url, NSString* method) {
    Ref<NSMutableURLRequest> request =
        NSMutableURLRequest::requestWithURL_cachePolicy_timeoutInterval(url, NSURLRequestUseProtocolCachePolicy, 300);
    request->setHTTPMethod(method);
    Ref<NSString> userAgent;
    {
        std::lock_guard guard(shared().lock);
        if (shared().userAgentDelegate)
            userAgent = shared().userAgentDelegate->DAVFileManager_userAgentForRequest(this, request);
        else
            userAgent = standardUserAgentString();
    }
    // A delegate may answer null; the header is then not set here, and the standard string is not
    // put in its place.
    if (userAgent)
        request->setValue_forHTTPHeaderField(userAgent, NS("User-Agent"));
    return request;
}

// Runs the operation synchronously, with no target to report to. The operation is handed out
// before the run, so the caller can read its redirects once run returns.
Ref<NSData> TQSDAVFileManager::_rawDataByRunningRequest(NSURLRequest* request, Ref<TQSDAVOperation>* operation,
                                                        Ref<NSError>* outError) {
    Ref<TQSDAVOperation> running = TQSDAVOperation::initWithFileManager_request_target(this, request, nullptr);
    if (operation)
        *operation = running;
    return running->run(outError);
}

// For requests whose reply body does not matter. Success is judged by the error and not by the
// data, so an empty reply is fine. The answer is the address the request ended at, which callers
// should use from then on; null means failure.
Ref<NSURL> TQSDAVFileManager::_runRequestExpectingEmptyResultData(NSURLRequest* request, Ref<NSError>* outError) {
    Ref<TQSDAVOperation> operation;
    Ref<NSError> error;
    Ref<NSData> data = _rawDataByRunningRequest(request, &operation, &error);
    if (error) {
        if (outError)
            *outError = error;
        return nullptr;
    }
    if (data && data->length() && debugLevel() >= 2)
        NSLog(NS("Unused response data: %@"), NSString::stringWithUTF8String(data->view()));
    NSURL* answer = request->URL();
    // Only the last redirect counts: after a to b and b to c, the answer is c. Without redirects
    // it is the request's own URL.
    if (NSArray* redirects = operation->redirects(); redirects->count()) {
        auto* last = cast<NSDictionary>(redirects->lastObject());
        auto* to = last ? cast<NSURL>(last->objectForKey(NS("to"))) : nullptr;
        if (to && !to->isEqual(answer))
            answer = to;
    }
    return answer;
}

// Null with the operation's error if the request fails, or with the parser's error if the reply is
// not readable XML. The operation is filled in either way, as it is set before the run.
Ref<TQXMLDocument> TQSDAVFileManager::_documentBySendingRequest(NSURLRequest* request,
                                                                Ref<TQSDAVOperation>* operation,
                                                                Ref<NSError>* outError) {
    Ref<NSData> data = _rawDataByRunningRequest(request, operation, outError);
    if (!data)
        return nullptr;
    if (debugLevel() >= 2)
        NSLog(NS("xmlString: %@"), NSString::stringWithUTF8String(data->view()));
    auto document = make<TQXMLDocument>();
    // Must be set before parsing starts, since the reply comes from a server and the limits are to
    // apply while it is read.
    document->setHoldsInputLimits(true);
    Ref<NSError> error;
    if (!document->initWithData_whitespaceBehavior_error(data, TQXMLWhitespaceBehavior::ignoreWhitespaceBehavior(),
                                                         &error)) {
        if (error)
            NSLog(NS("Unable to decode XML from WebDAV response: %@"), toPropertyList(error));
        else
            NSLog(NS("Unable to decode XML from WebDAV response: %@"), NS("Unknown error"));
        if (outError)
            *outError = error;
        return nullptr;
    }
    return document;
}

// Asks for type, length, modification date and entity tag, and turns the multistatus reply into
// file records. The redirects met are appended to the given array, if there is one, and earlier
// entries stay.
Ref<NSArray> TQSDAVFileManager::_propfind_depth_redirects(NSURL* url, NSString* depth, NSMutableArray* redirects,
                                                          Ref<NSError>* outError) {
    if (debugLevel() >= 1)
        NSLog(NS("DAV operation: PROPFIND depth=%@ %@"), depth, url);
    Ref<NSMutableURLRequest> request = requestWithURL(url, NS("PROPFIND"));
    request->setValue_forHTTPHeaderField(depth, NS("Depth"));
    request->setValue_forHTTPHeaderField(NS("text/xml; charset=\"utf-8\""), NS("Content-Type"));
    request->setValue_forHTTPHeaderField(NS("text/xml,application/xml"), NS("Accept"));
    auto body = make<TQXMLDocument>();
    if (!body->initWithRootElementName_namespaceURL_whitespaceBehavior_stringEncoding_error(
            NS("propfind"), NSURL::URLWithString(NS("DAV:")), TQXMLWhitespaceBehavior::ignoreWhitespaceBehavior(),
            NSUTF8StringEncoding, outError))
        return nullptr;
    body->pushElement(NS("prop"));
    // Each push and pop pair leaves an empty element inside prop, which is how PROPFIND names a
    // property it wants.
    for (NSString* property : {NS("resourcetype"), NS("getcontentlength"), NS("getlastmodified"), NS("getetag")}) {
        body->pushElement(property);
        body->popElement();
    }
    body->popElement();
    Ref<NSData> bodyData = body->xmlData(outError);
    if (!bodyData)
        return nullptr;
    request->setHTTPBody(bodyData);

    Ref<TQSDAVOperation> operation;
    Ref<TQXMLDocument> document = _documentBySendingRequest(request, &operation, outError);
    if (!document)
        return nullptr;
    // The reply describes the address that finally answered, so after a redirect that address
    // becomes the base, while the requested URL is still passed along.
    NSURL* base = url;
    if (NSArray* met = operation->redirects(); met->count()) {
        if (redirects)
            redirects->addObjectsFromArray(met);
        auto* last = cast<NSDictionary>(met->lastObject());
        if (auto* to = last ? cast<NSURL>(last->objectForKey(NS("to"))) : nullptr)
            base = to;
    }
    return TQSFileInfosFromDAVMultistatus(document, base, url, outError);
}

// A missing resource is an answer and not a failure: the record returned then has exists set to
// false, and the error is left alone. Null is kept for requests that failed otherwise or replies
// without a record.
Ref<TQSFileInfo> TQSDAVFileManager::fileInfoAtURL_error(NSURL* url, Ref<NSError>* outError) {
    Ref<NSError> error;
    Ref<NSArray> records = _propfind_depth_redirects(url, PROPFINDDepthZero, nullptr, &error);
    if (!records) {
        // 406 is treated like 404 here, though
        // directoryContentsAtURL_collectingRedirects_options_error singles out only 404.
        if (isDAVError(error, 404) || isDAVError(error, 406))
            return TQSFileInfo::initWithOriginalURL_name_exists_directory_size_lastModifiedDate(url, nullptr, false,
                                                                                             false, 0, nullptr);
        if (outError)
            *outError = error;
        return nullptr;
    }
    if (!records->count()) {
        if (outError)
            *outError = TQSDAVBadServerResponseError(url);
        return nullptr;
    }
    return cast<TQSFileInfo>(records->objectAtIndex(0));
}

// Lists without collecting redirects, then filters by extension. A null extension returns the list
// unfiltered.
Ref<NSArray> TQSDAVFileManager::directoryContentsAtURL_havingExtension_options_error(NSURL* url, NSString* extension,
                                                                                    NSUInteger options,
                                                                                    Ref<NSError>* outError) {
    Ref<NSArray> records = directoryContentsAtURL_collectingRedirects_options_error(url, nullptr, options, outError);
    if (!records || !extension)
        return records;
    Ref<NSMutableArray> kept = NSMutableArray::arrayWithArray(records);
    // Goes from the end so that a removal does not shift records still to be looked at. The test
    // comes before the decrement takes effect, so an empty list ends at once without the unsigned
    // index wrapping into the loop.
    for (NSUInteger index = kept->count(); index-- > 0;) {
        if (!cast<TQSFileInfo>(kept->objectAtIndex(index))->hasExtension(extension))
            kept->removeObjectAtIndex(index);
    }
    return kept;
}

// Lists a folder with one PROPFIND, of depth one or infinity as the options say, and drops the
// folder's own record from the result. Errors are gathered locally first, because a 404 is
// reworded and a 403 may lead to a second attempt instead of a failure.
Ref<NSArray> TQSDAVFileManager::directoryContentsAtURL_collectingRedirects_options_error(NSURL* url,
                                                                                        NSMutableArray* redirects,
                                                                                        NSUInteger options,
                                                                                        Ref<NSError>* outError) {
    bool oneLevel = options & TQSDirectoryEnumerationSkipsSubdirectoryDescendants;
    Ref<NSError> error;
    Ref<NSArray> records =
        _propfind_depth_redirects(url, oneLevel ? PROPFINDDepthOne : PROPFINDDepthInfinity, redirects, &error);
    if (!records) {
        if (isDAVError(error, 404)) {
            KZFillError(&error, TQSErrorDomain, TQSNoSuchFolderError,
                        {{NSLocalizedDescriptionKey, NS("Unable to read document.")},
                         {NSLocalizedRecoverySuggestionErrorKey,
                          NSString::stringWithFormat(NS("No document exists at \"%@\"."), url)}});
        } else if ((options & TQSDirectoryEnumerationFallsBackToFolderWalk) && !oneLevel && isDAVError(error, 403)) {
            // Servers may refuse infinite depth with 403. If the options allow it, the tree is
            // then walked folder by folder. The walk asks for one level at a time, so oneLevel is
            // true there and this branch cannot be entered again.
            if (outError)
                *outError = nullptr;
            return _recursivelyCollectDirectoryContentsAtURL(url, redirects, options, outError);
        }
        if (outError)
            *outError = error;
        return nullptr;
    }
    // A folder's reply includes the folder itself, so a lone record that is not a directory means
    // the URL names a file. An empty folder also gives one record but passes, since that record is
    // a directory.
    if (records->count() == 1 && !cast<TQSFileInfo>(records->objectAtIndex(0))->isDirectory()) {
        if (outError)
            *outError = NSError::errorWithDomain_code_userInfo(
                NSPOSIXErrorDomain, ENOTDIR,
                NSDictionary::dictionaryWithObject_forKey(url->absoluteString(), NSURLErrorFailingURLStringErrorKey));
        return nullptr;
    }
    NSURL* folderURL = url;
    // After a redirect the server lists the folder under its new address, and comparing with the
    // requested URL would miss its record.
    if (redirects && redirects->count()) {
        auto* last = cast<NSDictionary>(redirects->lastObject());
        if (auto* to = last ? cast<NSURL>(last->objectForKey(NS("to"))) : nullptr)
            folderURL = to;
    }
    auto kept = NSMutableArray::array();
    bool foundFolder = false;
    for (NSUInteger index = 0; index < records->count(); ++index) {
        auto* record = cast<TQSFileInfo>(records->objectAtIndex(index));
        // Only the first match is taken as the folder itself; the flag also turns off the guess by
        // path length below.
        if (!foundFolder && record->originalURL()->isEqual(folderURL)) {
            foundFolder = true;
            continue;
        }
        NSString* name = record->name();
        if ((options & TQSDirectoryEnumerationSkipsHiddenFiles) && name && name->hasPrefix(NS(".")))
            continue;
        // Names starting with ._ are dropped whatever the options say, as macOS uses them for
        // companion files holding metadata. Other dot names go only when hidden files are skipped.
        if (name && name->hasPrefix(NS("._")))
            continue;
        if (record->exists())
            kept->addObject(record);
    }
    // No record matched the folder's address, so the server listed it under another one. The
    // folder's path is a prefix of its children's, hence the shortest: /srv/docs has 9 characters
    // and /srv/docs/a.txt has 15. That record is taken out, and on a tie the first one is chosen.
    if (!foundFolder && kept->count()) {
        NSUInteger shortest = 0;
        for (NSUInteger index = 1; index < kept->count(); ++index) {
            if (cast<TQSFileInfo>(kept->objectAtIndex(index))->originalURL()->path()->length() <
                cast<TQSFileInfo>(kept->objectAtIndex(shortest))->originalURL()->path()->length())
                shortest = index;
        }
        Ref<TQSFileInfo> folder = cast<TQSFileInfo>(kept->objectAtIndex(shortest));
        kept->removeObjectAtIndex(shortest);
        // Recorded in the same form as a real redirect, with its target under the key to, so
        // callers can follow the rewritten address in the same way.
        if (redirects) {
            redirects->addObject(NSDictionary::dictionaryWithPairs(
                {{NS("type"), NS("PROPFIND")}, {NS("from"), url}, {NS("to"), folder->originalURL()}}));
            if (debugLevel() >= 1)
                NSLog(NS("PROPFIND rewrite <%@> -> <%@>"), url, folder->originalURL());
        }
    }
    return kept;
}

// Walks the tree depth first with one listing per folder. The result holds files only: folders are
// entered but not added themselves. Null is returned when the starting folder cannot be listed.
Ref<NSArray> TQSDAVFileManager::_recursivelyCollectDirectoryContentsAtURL(NSURL* url, NSMutableArray* redirects,
                                                                         NSUInteger options, Ref<NSError>* outError) {
    // The added option forces depth one, whatever the caller asked for; the unchanged options go
    // down to the next level, where it is added again.
    Ref<NSArray> listed = directoryContentsAtURL_collectingRedirects_options_error(
        url, redirects, options | TQSDirectoryEnumerationSkipsSubdirectoryDescendants, outError);
    if (!listed)
        return nullptr;
    auto files = NSMutableArray::array();
    auto collected = NSMutableArray::array();
    for (NSUInteger index = 0; index < listed->count(); ++index) {
        auto* record = cast<TQSFileInfo>(listed->objectAtIndex(index));
        if (!record->isDirectory()) {
            files->addObject(record);
            continue;
        }
        if (Ref<NSArray> below = _recursivelyCollectDirectoryContentsAtURL(record->originalURL(), redirects, options,
                                                                          outError))
            collected->addObjectsFromArray(below);
    }
    // Files directly in this folder come before those from its subfolders.
    files->addObjectsFromArray(collected);
    return files;
}

Ref<NSData> TQSDAVFileManager::dataWithContentsOfURL_error(NSURL* url, Ref<NSError>* outError) {
    if (debugLevel() >= 1)
        NSLog(NS("DAV operation: GET %@"), url);
    return _rawDataByRunningRequest(requestWithURL(url, NS("GET")), nullptr, outError);
}

// A plain write is a single PUT. An atomic one uploads to a sibling with a random name and then
// moves it over the target, so the target is not touched until the upload has succeeded. The
// result is the address the data ended at, which can differ from the one given.
Ref<NSURL> TQSDAVFileManager::writeData_toURL_atomically_error(NSData* data, NSURL* url, bool atomically,
                                                              Ref<NSError>* outError) {
    if (debugLevel() >= 1)
        NSLog(NS("DAV operation: PUT %@ (data of %ld bytes) atomically:%d"), url, data ? data->length() : 0,
              atomically ? 1 : 0);
    if (!atomically) {
        Ref<NSMutableURLRequest> request = requestWithURL(url, NS("PUT"));
        // Null data is written as an empty file, so the request still has a body.
        request->setHTTPBody(data ? data : NSData::data().get());
        return _runRequestExpectingEmptyResultData(request, outError);
    }
    Ref<NSURL> temporary = TQSURLWithNameAffix(
        url, NSString::stringWithFormat(NS("-write-in-progress-%@"), TQXMLCreateRandomIdentifier()), false, true);
    if (!temporary) {
        if (outError)
            *outError = TQSDAVBadServerResponseError(url);
        return nullptr;
    }
    // Calls itself with atomically false, so the recursion is one level deep.
    Ref<NSURL> written = writeData_toURL_atomically_error(data, temporary, false, outError);
    if (!written)
        return nullptr;
    Ref<NSURL> target = url;
    // If the upload was redirected, the target has to move along with it, or the file would be
    // sent back to the old address. When no matching address can be worked out, the original
    // target stays.
    if (!written->isEqual(temporary)) {
        if (Ref<NSString> moved = TQSURLStringForRedirectedSibling(temporary, url->absoluteString(), written))
            target = NSURL::URLWithString(moved);
    }
    if (!moveURL_toURL_error(written, target, outError))
        return nullptr;
    return target;
}

Ref<NSURL> TQSDAVFileManager::createDirectoryAtURL_attributes_error(NSURL* url, NSDictionary*,
                                                                   Ref<NSError>* outError) {
    if (debugLevel() >= 1)
        NSLog(NS("DAV operation: MKCOL %@"), url);
    return _runRequestExpectingEmptyResultData(requestWithURL(url, NS("MKCOL")), outError);
}

// Overwrites an existing destination, which the atomic write relies on to replace the old file.
bool TQSDAVFileManager::moveURL_toURL_error(NSURL* url, NSURL* destination, Ref<NSError>* outError) {
    return moveURL_toURL_overwrite_error(url, destination, true, outError);
}

bool TQSDAVFileManager::moveURL_toURL_overwrite_error(NSURL* url, NSURL* destination, bool overwrite,
                                                      Ref<NSError>* outError) {
    return _sendURL_toURL_method_overwrite_error(url, destination, NS("MOVE"), overwrite, outError);
}

bool TQSDAVFileManager::copyURL_toURL_overwrite_error(NSURL* url, NSURL* destination, bool overwrite,
                                                      Ref<NSError>* outError) {
    return _sendURL_toURL_method_overwrite_error(url, destination, NS("COPY"), overwrite, outError);
}

// Shared by move and copy, which differ only in the method. The destination travels in a header as
// an absolute URL, and Overwrite is T or F; with F the server must refuse to replace an existing
// resource.
bool TQSDAVFileManager::_sendURL_toURL_method_overwrite_error(NSURL* url, NSURL* destination, NSString* method,
                                                             bool overwrite, Ref<NSError>* outError) {
    if (debugLevel() >= 1)
        NSLog(NS("DAV operation: %@ %@ to %@"), method, url, destination);
    Ref<NSMutableURLRequest> request = requestWithURL(url, method);
    NSString* destinationString = destination->absoluteString();
    request->setValue_forHTTPHeaderField(destinationString, NS("Destination"));
    request->setValue_forHTTPHeaderField(overwrite ? NS("T") : NS("F"), NS("Overwrite"));
    Ref<NSError> error;
    if (_runRequestExpectingEmptyResultData(request, &error))
        return true;
    if (isDAVError(error, 502) && destinationString->hasPrefix(NS("https"))) {
        request->setValue_forHTTPHeaderField(
            NSString::stringWithFormat(NS("http%@"), destinationString->substringFromIndex(5)), NS("Destination"));
        // Cleared so that a failure of the retry is reported, not the first 502.
        error = nullptr;
        if (_runRequestExpectingEmptyResultData(request, &error))
            return true;
    }
    if (outError)
        *outError = error;
    return false;
}

// The returned address serves only as a sign of success; null means the request failed and the
// error was passed on.
bool TQSDAVFileManager::deleteURL_error(NSURL* url, Ref<NSError>* outError) {
    if (debugLevel() >= 1)
        NSLog(NS("DAV operation: DELETE %@"), url);
    return _runRequestExpectingEmptyResultData(requestWithURL(url, NS("DELETE")), outError) != nullptr;
}

// Uses the same request as the synchronous read, but gives the operation a target and does not run
// it.
Ref<TQSAsynchronousOperation> TQSDAVFileManager::asynchronousReadContentsOfURL_withTarget(
    NSURL* url, TQSFileManagerAsynchronousOperationTarget* target) {
    if (debugLevel() >= 1)
        NSLog(NS("DAV operation: GET %@"), url);
    return TQSDAVOperation::initWithFileManager_request_target(this, requestWithURL(url, NS("GET")), target);
}

// The body is attached before the operation is made, and null data again becomes an empty file.
// The PUT goes straight to the given URL.
Ref<TQSAsynchronousOperation> TQSDAVFileManager::asynchronousWriteData_toURL_atomically_withTarget(
    NSData* data, NSURL* url, bool, TQSFileManagerAsynchronousOperationTarget* target) {
    if (debugLevel() >= 1)
        NSLog(NS("DAV operation: PUT %@ (data of %ld bytes)"), url, data ? data->length() : 0);
    Ref<NSMutableURLRequest> request = requestWithURL(url, NS("PUT"));
    request->setHTTPBody(data ? data : NSData::data().get());
    return TQSDAVOperation::initWithFileManager_request_target(this, request, target);
}
