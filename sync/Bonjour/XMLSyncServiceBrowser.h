#pragma once
// Finds sync peers on the local network: the servers (or the clients of one server) that publish
// "_vornx-sync._tcp." in "local.". Each service found is resolved; a server is kept when its TXT
// record has "s" and not "c", a client when it has "c" and not "s", and, for a browser of one
// peer, only when that entry names the peer. The peers kept make up "entries" (dictionaries:
// "name", "service", "txt", and "clientURI" for servers) and the union of their announced tails
// makes up "tailIdentifiers"; both are observable. The browser for all servers also remembers the
// last server resolved for a sync and shows it as "<name> (offline)" while it is away. Used on
// the main thread; the search stops while the application is in the background.
#include "foundation/Base/TQObject.h"
#include "platform/Foundation/NSNetServiceBrowser.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSSet.h"
#include "platform/Foundation/NSURL.h"

inline constexpr NSString* XMLSyncServiceCachedServerEntryPreference = NS("XMLSyncServiceCachedServerEntry");

class XMLSyncServiceBrowser : public TQObject, public NSNetServiceDelegate, public NSNetServiceBrowserDelegate {
    VORN_DECLARE_CLASS(XMLSyncServiceBrowser)
public:
    XMLSyncServiceBrowser() = default;
    ~XMLSyncServiceBrowser() override;

    // The shared browser for all servers, made on first use.
    static XMLSyncServiceBrowser* allServersBrowser();
    // A browser for the server of the identifier.
    [[nodiscard]] static Ref<XMLSyncServiceBrowser> initServerBrowser(NSString* serverIdentifier);
    // A browser for the clients of the server of the identifier.
    [[nodiscard]] static Ref<XMLSyncServiceBrowser> initClientBrowserForServer(NSString* serverIdentifier);

    Ref<NSSet> entries() const;
    void setEntries(NSSet* entries);
    NSSet* tailIdentifiers() const { return _tailIdentifiers; }

    // The entry whose client URI matches (with or without a trailing "/") and whose service has
    // been resolved to a host; else null.
    Ref<NSDictionary> entryForClientURI(NSURL* uri);
    // "https://host:port/Vornix.vornx" for the server of the client URI, its certificate pinned
    // to the server's identifier (XMLSyncServerCertificatePins.h) and its host reached at the
    // resolved addresses (URLHostAddresses.h); null when it is not found.
    Ref<NSURL> resolveClientURI(NSURL* uri);
    // The matching entry's name, else the cached entry's when its URI matches, else null.
    Ref<NSString> serverNameForURI(NSURL* uri);
    // Stops the search and forgets every peer.
    void invalidate();

    void netServiceBrowser_didFindService_moreComing(NSNetServiceBrowser* browser, NSNetService* service,
                                                     bool moreComing) override;
    void netServiceBrowser_didRemoveService_moreComing(NSNetServiceBrowser* browser, NSNetService* service,
                                                       bool moreComing) override;
    void netServiceDidResolveAddress(NSNetService* service) override;
    void netService_didNotResolve(NSNetService* service, NSDictionary* errorDict) override;
    void netService_didUpdateTXTRecordData(NSNetService* service, NSData* data) override;

    void _applicationDidEnterBackground(NSNotification* notification);
    void _applicationWillEnterForeground(NSNotification* notification);
    // The remembered server as an offline entry, or null.
    static Ref<NSDictionary> _cachedServerEntry();

private:
    void _initWithPeerIdentifier_lookForServers(NSString* peerIdentifier, bool lookForServers);
    void _startBrowser();
    Ref<NSDictionary> _entryForService(NSNetService* service);
    Ref<NSDictionary> _entryForClientURI_onlyIfHasServer_hasServer(NSURL* uri, bool onlyIfHasServer, bool hasServer);
    // The decoded record when it is a peer this browser keeps; else null.
    Ref<NSDictionary> _acceptedRecord(NSData* data);
    void _replaceEntry(NSDictionary* old, NSDictionary* replacement);
    void _updateTailIdentifiers();
    bool _keepsCachedEntry() const { return _lookForServers && !_peerIdentifier; }
    void _addCachedServerEntryIfMissing();
    void _removeCachedEntryIfRedundant();

    Ref<NSNetServiceBrowser> _browser;
    Ref<NSMutableArray> _resolvingServices = NSMutableArray::array();
    bool _lookForServers = true;
    Ref<NSString> _peerIdentifier;
    Ref<NSMutableSet> _entries = NSMutableSet::set();
    Ref<NSMutableSet> _tailIdentifiers = NSMutableSet::set();
    bool _observing = false;
};
