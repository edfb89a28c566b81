// Where the location is and who else syncs with it: resolving a Bonjour client location to its
// server, publishing this client and listening for the tails other peers announce.
#include "file-store/TQSFileManager.h"
#include "foundation/Bindings/TQBinding.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "sync/Bonjour/XMLSyncServiceBrowser.h"
#include "sync/Bonjour/XMLSyncServiceRegistration.h"
#include "sync/Manager/XMLSyncManager.h"
#include "sync/XMLData/XMLDataErrors.h"
#include "sync/XMLSync/XMLSyncClient.h"

namespace {

constexpr NSInteger bonjourServerUnsupportedErrorCode = 50;
constexpr NSInteger serverNotFoundErrorCode = 51;

// True for a Bonjour location that names a server elsewhere. A location that makes this side the
// server is excluded, as there is nothing to look up.
bool isBonjourClientURI(NSURL* uri) {
    return XMLSyncManager::syncTypeForURI(uri) == XMLSyncTypeBonjour && !XMLSyncManager::isBonjourSyncServerURI(uri);
}

}  // namespace

Ref<NSURL> XMLSyncManager::resolvedRemoteDatabaseURL_error(NSURL* uri, Ref<NSError>* outError) {
    return _resolvedRemoteDatabaseURL_inBrowser_error(uri, nullptr, outError);
}

// A Bonjour client location is looked up in the given browser, or in the shared one when that is
// null. Another location is returned unchanged if a file manager class handles its scheme. In the
// remaining cases, a null location among them, the result is null with outError filled.
Ref<NSURL> XMLSyncManager::_resolvedRemoteDatabaseURL_inBrowser_error(NSURL* uri, XMLSyncServiceBrowser* browser,
                                                                      Ref<NSError>* outError) {
    if (isBonjourClientURI(uri)) {
        Ref<NSURL> resolved = (browser ? browser : XMLSyncServiceBrowser::allServersBrowser())->resolveClientURI(uri);
        if (!resolved)
            XMLDataFillError(outError, serverNotFoundErrorCode, NS("Unable to find sync server."),
                             NS("No server could be found that matches your sync settings.\n\nPlease make sure that "
                                "your sync server is awake and that Vornix is open."));
        return resolved;
    }
    if (uri && TQSFileManager::fileManagerClassForURLScheme(uri->scheme()))
        return Ref<NSURL>(uri);
    XMLDataFillError(outError, XMLSyncManagerConfigurationErrorCode, NS("Cannot configure synchronization."),
                     NSString::stringWithFormat(XMLDataLocalizedString(NS("Unable to resolve URI \"%@\".")),
                                                uri ? uri->absoluteString() : NS("")));
    return nullptr;
}

// Tries the manager's own browser first, which was made for this server's identifier. A miss there
// is not final, so its error is dropped; the shared browser is asked next and its error is the one
// reported.
Ref<NSURL> XMLSyncManager::resolvedRemoteDatabaseURL(Ref<NSError>* outError) {
    if (_peerBrowser) {
        Ref<NSError> ignored;
        if (Ref<NSURL> url = _resolvedRemoteDatabaseURL_inBrowser_error(_remoteDatabaseURI, _peerBrowser, &ignored))
            return url;
    }
    return _resolvedRemoteDatabaseURL_inBrowser_error(_remoteDatabaseURI, nullptr, outError);
}

// For a Bonjour client the server's name, otherwise the full URL text, or null without a location.
Ref<NSString> XMLSyncManager::resolvedRemoteDatabaseName() {
    if (isBonjourClientURI(_remoteDatabaseURI))
        return XMLSyncServiceBrowser::allServersBrowser()->serverNameForURI(_remoteDatabaseURI);
    return _remoteDatabaseURI ? Ref<NSString>(_remoteDatabaseURI->absoluteString()) : nullptr;
}

// Sets up browsing and publishing for a Bonjour client location; for other types it succeeds with
// nothing to do. When the registration fails, the browser made before it stays set, and the
// initializer releases it through invalidate.
bool XMLSyncManager::setupLocalSync_error(Ref<NSError>* outError) {
    if (syncTypeForURI(_remoteDatabaseURI) != XMLSyncTypeBonjour)
        return true;
    if (isBonjourSyncServerURI(_remoteDatabaseURI)) {
        XMLDataFillError(outError, bonjourServerUnsupportedErrorCode,
                         NS("This edition of Vornix doesn't support being a Bonjour sync server."),
                         NS("Please report a bug describing how you got here."));
        return false;
    }
    // The last part of the path identifies the server: "/abc" gives "abc".
    Ref<NSString> identifier = lastPathComponent(_remoteDatabaseURI->path());
    _peerBrowser = XMLSyncServiceBrowser::initServerBrowser(identifier);
    _serviceRegistration = XMLSyncServiceRegistration::createClientRegistrationWithTailTransactionIdentifiers_error(
        _lastClientState ? cast<NSArray>(_lastClientState->objectForKey(XMLSyncClientTailIdentifiersKey)) : nullptr,
        outError);
    if (!_serviceRegistration)
        return false;
    // Set before the binding exists, so the first value it delivers is compared with an empty set.
    _peerSynchronizedIdentifiers = NSSet::set();
    _peerSynchronizedIdentifiersBinding =
        make<TQSetBinding>(_peerBrowser, NS("tailIdentifiers"), this, NS("peerSynchronizedIdentifiers"));
    // The browser may have found peers already, and the binding alone would report only later
    // changes. This can start a sync before the setup returns.
    _peerSynchronizedIdentifiersBinding->propagateCurrentValue();
    return true;
}

// Reacts to tails that are new both to the known set and to this client's last state. With {a}
// known and own tail b, a set {a, b, c} leaves c and triggers a sync; {b} leaves nothing, so the
// method returns and the known set stays {a}.
void XMLSyncManager::setPeerSynchronizedIdentifiers(NSSet* identifiers) {
    Ref<NSMutableSet> added = NSMutableSet::set();
    if (identifiers)
        added->unionSet(identifiers);
    if (_peerSynchronizedIdentifiers)
        added->minusSet(_peerSynchronizedIdentifiers);
    if (auto* tails = _lastClientState ? cast<NSArray>(_lastClientState->objectForKey(XMLSyncClientTailIdentifiersKey))
                                       : nullptr)
        added->minusSet(NSSet::setWithArray(tails));
    if (!added->count())
        return;
    _peerSynchronizedIdentifiers = NSSet::setWithSet(identifiers);
    Ref<NSError> error;
    Ref<NSURL> url;
    // The location is resolved only when no run is in progress, and the automatic sync test needs
    // the result.
    if (!_currentSynchronizer && (url = resolvedRemoteDatabaseURL(&error)) && shouldAutoSyncNowWithRemoteDatabaseURL(url)) {
        // Clears whatever resolving left behind, so that the test below sees only an error from
        // the start.
        error = nullptr;
        if (!syncNowWithType_remoteDatabaseURL_error(XMLSynchronizerTypeIntegrate, url, &error) && error)
            (void)handleSynchronizationError_synchronizer(error, nullptr);
        return;
    }
    // When no sync can start right away, the news is treated like a saved local edit instead of
    // being lost.
    localEditSaved();
}
