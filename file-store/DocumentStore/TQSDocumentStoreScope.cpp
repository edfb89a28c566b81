/*
 * Works out which folder a scope's documents live in and whether a file lies inside it. A scope is
 * fixed at construction: documentsURL hands back a local URL as it stands, or looks up the cloud
 * container through the file manager and appends its documents folder. The instance membership
 * test asks documentsURL for that folder, then leaves the decision to the static test, which
 * compares path text. The shared cloud scope is built once, behind switches that are read on each
 * call.
 */
#include "file-store/DocumentStore/TQSDocumentStoreScope.h"

#include "foundation/Base/KZError.h"
#include "foundation/Base/NSError+KZExtensions.h"
#include "foundation/DataStructures/TQVersionNumber.h"
#include "foundation/Preferences/TQPreference.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSPathUtilities.h"

VORN_DEFINE_CLASS(TQSDocumentStoreScope, NSObject)

Ref<TQSDocumentStoreScope> TQSDocumentStoreScope::initUbiquitousScopeWithContainerID(NSString* containerID) {
    // The identifier is copied so that a mutable string changed later by the caller cannot change
    // the scope.
    return make<TQSDocumentStoreScope>(containerID ? Ref<NSString>(cast<NSString>(containerID->copy())) : nullptr, nullptr);
}

Ref<TQSDocumentStoreScope> TQSDocumentStoreScope::initLocalScopeWithURL(NSURL* url) {
    return make<TQSDocumentStoreScope>(nullptr, url);
}

TQSDocumentStoreScope* TQSDocumentStoreScope::defaultUbiquitousScope() {
    // These switches are read before the static below is reached, so a changed preference counts
    // from the next call, even when the shared scope already exists.
    if (TQPreference::preferenceForKey(NS("TQSDocumentStoreDisableUbiquity"))->boolValue() ||
        !TQVersionNumber::isOperatingSystemiOS51OrLater())
        return nullptr;
    static TQSDocumentStoreScope* const shared = [] {
        NSBundle* bundle = NSBundle::mainBundle();
        auto* cloudID = cast<NSString>(bundle->objectForInfoDictionaryKey(NS("YJIApplicationCloudID")));
        auto* containerID = cast<NSString>(bundle->objectForInfoDictionaryKey(NS("YJIApplicationCloudContainerID")));
        // A cloud ID "ABC" and a container ID "com.example.docs" give "ABC.com.example.docs".
        Ref<NSString> identifier = cloudID ? NSString::stringWithFormat(NS("%@.%@"), cloudID, containerID) : nullptr;
        return immortal(make<TQSDocumentStoreScope>(identifier, nullptr));
    }();
    return shared;
}

Ref<NSURL> TQSDocumentStoreScope::containerURL() const {
    if (!_containerID)
        return nullptr;
    return NSFileManager::defaultManager()->URLForUbiquityContainerIdentifier(_containerID.get());
}

Ref<NSURL> TQSDocumentStoreScope::documentsURL(Ref<NSError>* outError) const {
    if (_url)
        return _url;
    Ref<NSURL> container = containerURL();
    // A scope without an identifier and a platform that offers no container end up here alike; the
    // caller cannot tell them apart.
    if (!container) {
        if (outError)
            *outError = KZMakeErrorWithUserInfoPairs(nullptr, NSCocoaErrorDomain, NSUserCancelledError, __FILE__, __LINE__);
        return nullptr;
    }
    Ref<NSString> path = stringByAppendingPathComponent(container->path(), NS("Documents"));
    NSFileManager* manager = NSFileManager::defaultManager();
    Ref<NSError> error;
    // The folder is created only when no attributes can be read at its path. outError is written
    // only on failure, so callers must go by the returned URL.
    if (!manager->attributesOfItemAtPath_error(path.get(), nullptr) &&
        !manager->createDirectoryAtPath_withIntermediateDirectories_attributes_error(path.get(), true, nullptr, &error)) {
        NSLog(NS("Error creating ubiquitous documents directory \"%@\": %@"), path.get(), toPropertyList(error.get()).get());
        if (outError)
            *outError = error;
        return nullptr;
    }
    return NSURL::fileURLWithPath_isDirectory(path.get(), true);
}

namespace {

// The platform's private variable-data folder has a short alias; both forms lose the prefix.
Ref<NSString> comparablePath(NSURL* url) {
    Ref<NSString> path = stringByStandardizingPath(stringByResolvingSymlinksInPath(url->path()).get());
    // "/private/var/mobile/C/x" and "/var/mobile/C/x" both become "C/x". The result may be
    // relative, so it serves for comparing and not for opening a file.
    for (NSString* prefix : {NS("/var/mobile/"), NS("/private/var/mobile/")})
        if (path->hasPrefix(prefix))
            path = path->substringFromIndex(prefix->length());
    return path;
}

}  // namespace

bool TQSDocumentStoreScope::isFile_inContainer(NSURL* fileURL, NSURL* containerURL) {
    if (!fileURL || !containerURL || !fileURL->path() || !containerURL->path())
        return false;
    Ref<NSString> container = comparablePath(containerURL);
    // The closing slash stops a match in the middle of a name: "/r/Docs2/b" starts with "/r/Docs"
    // but not with "/r/Docs/". It also means that a container is not inside itself.
    if (!container->hasSuffix(NS("/")))
        container = container->stringByAppendingString(NS("/"));
    return comparablePath(fileURL)->hasPrefix(container.get());
}

bool TQSDocumentStoreScope::isFileInContainer(NSURL* fileURL) const {
    // For a cloud scope this call can create the documents folder. When it yields null, the answer
    // is false whatever the file.
    Ref<NSURL> documents = documentsURL(nullptr);
    return documents && isFile_inContainer(fileURL, documents.get());
}

Ref<NSString> TQSDocumentStoreScope::shortDescription() {
    Ref<NSString> text = NSString::stringWithFormat(NS("<%@:%p"), objectClass()->nameString().get(), static_cast<const void*>(this));
    if (_containerID)
        text = text->stringByAppendingFormat(NS(" container=\"%@\""), _containerID.get());
    if (_url)
        text = text->stringByAppendingFormat(NS(" url=\"%@\""), _url.get());
    return text->stringByAppendingString(NS(">"));
}
