#pragma once
// Where documents live: a folder of this device (a local scope) or the documents folder of a
// cloud container (a cloud scope, named by its container identifier). Exactly one of the two is
// set. Scopes are values: a copy is the scope itself.
#include "platform/Foundation/NSError.h"
#include "platform/Foundation/NSString.h"
#include "platform/Foundation/NSURL.h"

class TQSDocumentStoreScope : public NSObject {
    VORN_DECLARE_CLASS(TQSDocumentStoreScope)
public:
    [[nodiscard]] static Ref<TQSDocumentStoreScope> initUbiquitousScopeWithContainerID(NSString* containerID);
    [[nodiscard]] static Ref<TQSDocumentStoreScope> initLocalScopeWithURL(NSURL* url);

    // The application's shared cloud scope, made on first use from the bundle's
    // "YJIApplicationCloudID" and "YJIApplicationCloudContainerID"; null while the cloud is
    // disabled by preference. Without a cloud ID the shared scope names no container.
    static TQSDocumentStoreScope* defaultUbiquitousScope();

    NSString* containerID() const { return _containerID; }
    NSURL* url() const { return _url; }
    bool isUbiquitous() const { return _containerID != nullptr; }
    // Asked of the platform afresh each time; null for a local scope.
    Ref<NSURL> containerURL() const;
    // The local scope's URL, or the container's "Documents" folder (made when missing). Without a
    // container: null with the user-cancelled error.
    Ref<NSURL> documentsURL(Ref<NSError>* outError) const;

    // Paths are compared with symbolic links resolved, so two spellings of one file meet.
    bool isFileInContainer(NSURL* fileURL) const;
    static bool isFile_inContainer(NSURL* fileURL, NSURL* containerURL);

    Ref<NSString> shortDescription();
    Ref<NSString> description() override { return shortDescription(); }
    id copy() override { return this; }

    TQSDocumentStoreScope(Ref<NSString> containerID, Ref<NSURL> url)
        : _containerID(std::move(containerID)), _url(std::move(url)) {}

private:
    const Ref<NSString> _containerID;
    const Ref<NSURL> _url;
};
