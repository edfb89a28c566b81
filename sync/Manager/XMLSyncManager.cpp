#include "sync/Manager/XMLSyncManager.h"

#include "foundation/Preferences/TQPreference.h"

VORN_DEFINE_CLASS(XMLSyncManager, NSObject)

namespace {

bool isBonjourSyncURI(NSURL* uri) { return uri && uri->scheme() && uri->scheme()->isEqualToString(XMLSyncBonjourScheme); }

}  // namespace

Ref<NSURL> XMLSyncManager::storedURI() {
    Ref<NSString> text = TQPreference::preferenceForKey(XMLSyncRemoteDatabaseURIPreference)->stringValue();
    return text && text->length() ? NSURL::URLWithString(text) : nullptr;
}

Ref<NSURL> XMLSyncManager::syncURIWithBonjourIdentifier_isServer(NSString* identifier, bool isServer) {
    if (!identifier || !identifier->length())
        return nullptr;
    return NSURL::URLWithString(NSString::stringWithFormat(NS("%@:///%@/%@"), XMLSyncBonjourScheme,
                                                           isServer ? NS("server") : NS("client"), identifier));
}

bool XMLSyncManager::isBonjourSyncServerURI(NSURL* uri) {
    return isBonjourSyncURI(uri) && uri->path() && uri->path()->hasPrefix(NS("/server/"));
}

Ref<NSString> XMLSyncManager::bonjourSyncServerIdentifier() {
    Ref<NSURL> uri = storedURI();
    if (!isBonjourSyncURI(uri) || !uri->path())
        return nullptr;
    Ref<NSString> path = uri->path();
    if (path->hasSuffix(NS("/")))
        path = path->substringToIndex(path->length() - 1);
    Ref<NSArray> components = path->componentsSeparatedByString(NS("/"));
    Ref<NSString> last = components->count() ? Ref<NSString>(cast<NSString>(components->lastObject())) : nullptr;
    return last && last->length() ? last : nullptr;
}
