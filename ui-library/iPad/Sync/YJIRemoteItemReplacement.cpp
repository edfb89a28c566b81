/*
 * Swaps a finished temporary item into its final name in a fixed order: look up, keep the old item
 * aside, move the new one in, then delete or restore the aside item. The two helpers choose their
 * request by casting the manager to the DAV type, so YJIReplaceRemoteItem runs the same sequence
 * for both kinds of storage.
 */
#include "ui-library/iPad/Sync/YJIRemoteItemReplacement.h"

#include "file-store/TQSDAVFileManager.h"
#include "file-store/TQSURLFunctions.h"
#include "foundation/XML/TQXMLIdentifier.h"

namespace {

constexpr NSString* ReplacedAffix = NS("-replaced-");

bool exists(TQSFileManager* manager, NSURL* url, Ref<NSError>* outError) {
    Ref<TQSFileInfo> info = manager->fileInfoAtURL_error(url, outError);
    return info && info->exists();
}

// The old item kept aside: copied on a server, which then replaces it in one request; moved
// locally, where a move does not replace.
bool keepAside(TQSFileManager* manager, NSURL* finalURL, NSURL* asideURL, Ref<NSError>* outError) {
    if (auto* dav = cast<TQSDAVFileManager>(manager))
        return dav->copyURL_toURL_overwrite_error(finalURL, asideURL, false, outError);
    return manager->moveURL_toURL_error(finalURL, asideURL, outError);
}

bool moveIn(TQSFileManager* manager, NSURL* temporaryURL, NSURL* finalURL, Ref<NSError>* outError) {
    if (auto* dav = cast<TQSDAVFileManager>(manager))
        return dav->moveURL_toURL_overwrite_error(temporaryURL, finalURL, true, outError);
    return manager->moveURL_toURL_error(temporaryURL, finalURL, outError);
}

}  // namespace

Ref<NSURL> YJIURLWithTemporaryAffix(NSURL* url, NSString* affix) {
    Ref<NSString> identifier = TQXMLCreateRandomIdentifier();
    return TQSURLWithNameAffix(url, affix->stringByAppendingString(identifier), false, false);
}

bool YJIReplaceRemoteItem(TQSFileManager* manager, NSURL* temporaryURL, NSURL* finalURL, Ref<NSError>* outError) {
    Ref<NSError> lookupError;
    Ref<TQSFileInfo> existing = manager->fileInfoAtURL_error(finalURL, &lookupError);
    // A null record means the lookup itself failed, so nothing is touched. A record whose exists()
    // is false is a normal answer: there is nothing to keep aside.
    if (!existing) {
        if (outError)
            *outError = lookupError;
        return false;
    }
    Ref<NSURL> asideURL;
    if (existing->exists()) {
        asideURL = YJIURLWithTemporaryAffix(finalURL, ReplacedAffix);
        if (!keepAside(manager, finalURL, asideURL, outError))
            return false;
    }
    if (!moveIn(manager, temporaryURL, finalURL, outError)) {
        if (asideURL) {
            // If the final name is still occupied, the aside item is surplus; if it is empty, as
            // after a local move aside, the old item goes back. Both calls pass null for the error
            // so that outError keeps the failed move's own.
            if (exists(manager, finalURL, nullptr))
                (void)manager->deleteURL_error(asideURL, nullptr);
            else
                (void)manager->moveURL_toURL_error(asideURL, finalURL, nullptr);
        }
        return false;
    }
    if (asideURL)
        (void)manager->deleteURL_error(asideURL, nullptr);
    return true;
}
