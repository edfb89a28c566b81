/*
 * Turns Bonjour discovery callbacks into an observable set of peers. A service that is found waits
 * in _resolvingServices until it resolves, fails or is removed; once resolved, its TXT record must
 * pass _acceptedRecord before the service becomes an entry, and that record is then monitored for
 * changes. Entries change through setEntries, and the tails are recomputed from them after each
 * discovery change. resolveClientURI turns an entry into a URL, first handing over the host's
 * addresses and certificate trust, and saves the server that is later shown as offline.
 */
#include "sync/Bonjour/XMLSyncServiceBrowser.h"

#include "file-store/TQSURLFunctions.h"
#include "foundation/Bindings/TQSetMutableSet.h"
#include "foundation/Preferences/TQPreference.h"
#include "platform/Foundation/KeyValueCoding.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSUserDefaults.h"
#include "platform/UIKit/UIApplicationNotificationNames.h"
#include "platform/URLLoading/URLHostAddresses.h"
#include "sync/Bonjour/XMLSyncServerCertificatePins.h"
#include "sync/Bonjour/XMLSyncServiceRegistration.h"
#include "sync/Bonjour/XMLSyncTXTRecord.h"
#include "sync/Manager/XMLSyncManager.h"
#include "sync/XMLData/XMLDataErrors.h"

VORN_DEFINE_CLASS(XMLSyncServiceBrowser, TQObject)
VORN_PROPERTIES(XMLSyncServiceBrowser,
    VORN_READONLY_PROPERTY(entries, &XMLSyncServiceBrowser::entries),
    VORN_READONLY_PROPERTY(tailIdentifiers, &XMLSyncServiceBrowser::tailIdentifiers))

namespace {

NSString* const nameKey = NS("name");
NSString* const serviceKey = NS("service");
NSString* const txtKey = NS("txt");
NSString* const clientURIKey = NS("clientURI");
NSString* const entriesKey = NS("entries");
NSString* const tailIdentifiersKey = NS("tailIdentifiers");

// Equal, or equal once the shorter gets a trailing "/".
bool URIsMatch(NSURL* first, NSURL* second) {
    if (!first || !second)
        return false;
    if (first->isEqual(second))
        return true;
    // Only the shorter one gets the slash: "x/a" matches "x/a/", while "x/a" and "x/b" have equal
    // lengths, so the slashed one is longer than the other and cannot match.
    NSURL* shorter = first->absoluteString()->length() < second->absoluteString()->length() ? first : second;
    NSURL* longer = shorter == first ? second : first;
    Ref<NSURL> slashed = TQSURLWithTrailingSlash(shorter);
    return slashed && slashed->absoluteString()->isEqualToString(longer->absoluteString());
}

NSNetService* serviceOf(NSDictionary* entry) { return cast<NSNetService>(entry->objectForKey(serviceKey)); }

}  // namespace

// The observers go first because their blocks hold a bare this, and a notification after
// destruction would reach a dead object. _observing is still false for an object that was
// constructed but not initialised, which has nothing to remove.
XMLSyncServiceBrowser::~XMLSyncServiceBrowser() {
    if (_observing)
        NSNotificationCenter::defaultCenter()->removeObserver(this);
    invalidate();
}

XMLSyncServiceBrowser* XMLSyncServiceBrowser::allServersBrowser() {
    static XMLSyncServiceBrowser* const shared = [] {
        Ref<XMLSyncServiceBrowser> browser = make<XMLSyncServiceBrowser>();
        browser->_initWithPeerIdentifier_lookForServers(nullptr, true);
        // The reference is given up on purpose: the shared browser is never released and its
        // destructor never runs.
        return browser.leakRef();
    }();
    return shared;
}

Ref<XMLSyncServiceBrowser> XMLSyncServiceBrowser::initServerBrowser(NSString* serverIdentifier) {
    Ref<XMLSyncServiceBrowser> browser = make<XMLSyncServiceBrowser>();
    browser->_initWithPeerIdentifier_lookForServers(serverIdentifier, true);
    return browser;
}

Ref<XMLSyncServiceBrowser> XMLSyncServiceBrowser::initClientBrowserForServer(NSString* serverIdentifier) {
    Ref<XMLSyncServiceBrowser> browser = make<XMLSyncServiceBrowser>();
    browser->_initWithPeerIdentifier_lookForServers(serverIdentifier, false);
    return browser;
}

void XMLSyncServiceBrowser::_initWithPeerIdentifier_lookForServers(NSString* peerIdentifier, bool lookForServers) {
    _lookForServers = lookForServers;
    _peerIdentifier = peerIdentifier ? NSString::stringWithString(peerIdentifier) : nullptr;
    // The remembered server is added before the search starts, so the browser for all servers can
    // show it as offline at once instead of staying empty until something resolves.
    _addCachedServerEntryIfMissing();
    _startBrowser();
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    center->addObserver_selector_name_object(
        this, [this](NSNotification* note) { _applicationDidEnterBackground(note); },
        UIApplicationDidEnterBackgroundNotification, nullptr);
    center->addObserver_selector_name_object(
        this, [this](NSNotification* note) { _applicationWillEnterForeground(note); },
        UIApplicationWillEnterForegroundNotification, nullptr);
    _observing = true;
}

void XMLSyncServiceBrowser::_startBrowser() {
    _browser = make<NSNetServiceBrowser>();
    _browser->setDelegate(this);
    _browser->searchForServicesOfType_inDomain(XMLSyncServiceType, XMLSyncServiceDomain);
}

void XMLSyncServiceBrowser::_applicationDidEnterBackground(NSNotification*) { invalidate(); }

void XMLSyncServiceBrowser::_applicationWillEnterForeground(NSNotification*) {
    // Entering the background cleared _browser through invalidate(). When a search is still
    // running, a second one must not replace it.
    if (!_browser)
        _startBrowser();
}

// Callers get a copy, so a set they hold does not change under them when peers come and go.
Ref<NSSet> XMLSyncServiceBrowser::entries() const { return NSSet::setWithSet(_entries); }

void XMLSyncServiceBrowser::setEntries(NSSet* entries) {
    // An equal set causes no change notification, so observers hear of real changes only.
    if (_entries->isEqual(entries))
        return;
    willChangeValueForKey(entriesKey);
    _entries = entries ? NSMutableSet::setWithSet(entries) : NSMutableSet::set();
    didChangeValueForKey(entriesKey);
}

void XMLSyncServiceBrowser::_replaceEntry(NSDictionary* old, NSDictionary* replacement) {
    // Works on a copy and assigns it once, so a replacement reaches observers as a single change
    // rather than a removal and an addition. A null old only adds, a null replacement only
    // removes, and an old entry that is a duplicate of nothing in the set leaves it as it was.
    Ref<NSMutableSet> entries = NSMutableSet::setWithSet(_entries);
    if (old)
        entries->removeObject(old);
    if (replacement)
        entries->addObject(replacement);
    setEntries(entries);
}

Ref<NSDictionary> XMLSyncServiceBrowser::_acceptedRecord(NSData* data) {
    Ref<NSString> problem;
    Ref<NSDictionary> record = XMLSyncDictionaryFromTXTRecordData(data, false, &problem);
    if (!record) {
        NSLog(NS("Unable to interpret TXT record data '%@' : %@"), data, problem);
        return nullptr;
    }
    NSString* server = cast<NSString>(record->objectForKey(NS("s")));
    NSString* client = cast<NSString>(record->objectForKey(NS("c")));
    // The two keys exclude each other: a record with both "s" and "c", or with neither, is neither
    // a server nor a client and is turned down by both kinds of browser.
    bool isServer = server && !client;
    bool isClient = client && !server;
    if (_lookForServers ? !isServer : !isClient)
        return nullptr;
    if (_peerIdentifier && !_peerIdentifier->isEqualToString(_lookForServers ? server : client))
        return nullptr;
    return record;
}

void XMLSyncServiceBrowser::netServiceBrowser_didFindService_moreComing(NSNetServiceBrowser*, NSNetService* service,
                                                                       bool) {
    // The same object reported again while it is still resolving is ignored. The list compares by
    // identity and also keeps the service alive until an answer comes, at the latest after the
    // timeout of five seconds.
    if (_resolvingServices->indexOfObjectIdenticalTo(service) != NSNotFound)
        return;
    _resolvingServices->addObject(service);
    service->setDelegate(this);
    service->resolveWithTimeout(5.0);
}

void XMLSyncServiceBrowser::netServiceDidResolveAddress(NSNetService* service) {
    // The list may hold the last reference, so the service is kept alive for the rest of the
    // method before it is taken out.
    Ref<NSNetService> held(service);
    _resolvingServices->removeObjectIdenticalTo(service);
    // Cleared before the record is judged, so a service that is turned down no longer calls back.
    // An accepted one gets its delegate again below, for the updates of its record.
    service->setDelegate(nullptr);
    Ref<NSDictionary> record = _acceptedRecord(service->TXTRecordData());
    if (!record)
        return;
    Ref<NSMutableDictionary> entry = NSMutableDictionary::dictionary();
    entry->setObject_forKey(service->name(), nameKey);
    entry->setObject_forKey(service, serviceKey);
    entry->setObject_forKey(record, txtKey);
    if (_lookForServers)
        if (Ref<NSURL> clientURI = XMLSyncManager::syncURIWithBonjourIdentifier_isServer(
                cast<NSString>(record->objectForKey(NS("s"))), false))
            entry->setObject_forKey(clientURI, clientURIKey);
    service->setDelegate(this);
    service->startMonitoring();
    // An entry already made for this service is replaced, otherwise the new one is simply added.
    // This has to come before the cached entry is checked, since the offline entry is redundant
    // only once a live entry with the same client URI is in the set.
    _replaceEntry(_entryForService(service), NSDictionary::dictionaryWithDictionary(entry));
    _removeCachedEntryIfRedundant();
    _updateTailIdentifiers();
}

void XMLSyncServiceBrowser::netService_didNotResolve(NSNetService* service, NSDictionary*) {
    Ref<NSNetService> held(service);
    // A service that fails to resolve leaves no entry and is not retried here; it gets another
    // chance when the browser reports it again.
    _resolvingServices->removeObjectIdenticalTo(service);
    service->setDelegate(nullptr);
}

void XMLSyncServiceBrowser::netServiceBrowser_didRemoveService_moreComing(NSNetServiceBrowser*, NSNetService* service,
                                                                         bool) {
    Ref<NSNetService> held(service);
    service->setDelegate(nullptr);
    if (_resolvingServices->indexOfObjectIdenticalTo(service) != NSNotFound) {
        service->stop();
        _resolvingServices->removeObjectIdenticalTo(service);
    }
    // Walks an array copy because _replaceEntry assigns a new _entries inside the loop; the array
    // also keeps each entry alive while it is removed. Entries are matched by service name here,
    // not by object identity as in the resolving list.
    Ref<NSArray> current = _entries->allObjects();
    for (NSObject* object : *current) {
        NSDictionary* entry = cast<NSDictionary>(object);
        NSNetService* entryService = serviceOf(entry);
        if (entryService && entryService->name()->isEqualToString(service->name())) {
            entryService->stopMonitoring();
            entryService->setDelegate(nullptr);
            _replaceEntry(entry, nullptr);
        }
    }
    // Has to follow the removal: while the live entry is still in the set it matches the cached
    // client URI, and the offline entry would not be added.
    _addCachedServerEntryIfMissing();
    _updateTailIdentifiers();
}

void XMLSyncServiceBrowser::netService_didUpdateTXTRecordData(NSNetService* service, NSData* data) {
    // Holding the entry also keeps its service alive after the entry has left the set, which the
    // calls below rely on.
    Ref<NSDictionary> entry = _entryForService(service);
    if (!entry)
        return;
    // A peer whose new record no longer names the peer this browser keeps is dropped, so that a
    // record change cannot turn a kept entry into another server's.
    Ref<NSDictionary> record = _acceptedRecord(data);
    if (!record) {
        service->stopMonitoring();
        service->setDelegate(nullptr);
        _replaceEntry(entry, nullptr);
        _addCachedServerEntryIfMissing();
    } else {
        // Entries are immutable and members of a set, so a changed record means a new entry in
        // place of the old one. Name, service and client URI are carried over; only "txt" differs.
        Ref<NSMutableDictionary> updated = NSMutableDictionary::dictionaryWithDictionary(entry);
        updated->setObject_forKey(record, txtKey);
        _replaceEntry(entry, NSDictionary::dictionaryWithDictionary(updated));
    }
    _updateTailIdentifiers();
}

Ref<NSDictionary> XMLSyncServiceBrowser::_entryForService(NSNetService* service) {
    for (NSObject* object : *_entries) {
        NSDictionary* entry = cast<NSDictionary>(object);
        if (serviceOf(entry) == service)
            return Ref<NSDictionary>(entry);
    }
    return nullptr;
}

Ref<NSDictionary> XMLSyncServiceBrowser::_entryForClientURI_onlyIfHasServer_hasServer(NSURL* uri,
                                                                                     bool onlyIfHasServer,
                                                                                     bool hasServer) {
    // The two flags give three searches: onlyIfHasServer false takes any entry and ignores
    // hasServer, true with hasServer true takes live entries, and true with false takes the
    // offline one.
    for (NSObject* object : *_entries) {
        NSDictionary* entry = cast<NSDictionary>(object);
        if (onlyIfHasServer && (serviceOf(entry) != nullptr) != hasServer)
            continue;
        if (URIsMatch(cast<NSURL>(entry->objectForKey(clientURIKey)), uri))
            return Ref<NSDictionary>(entry);
    }
    return nullptr;
}

Ref<NSDictionary> XMLSyncServiceBrowser::entryForClientURI(NSURL* uri) {
    for (NSObject* object : *_entries) {
        NSDictionary* entry = cast<NSDictionary>(object);
        NSNetService* service = serviceOf(entry);
        // Offline entries have no service and are skipped, as are services without a host name.
        // resolveClientURI depends on this and uses the service and its host without further
        // checks.
        if (service && service->hostName() && URIsMatch(cast<NSURL>(entry->objectForKey(clientURIKey)), uri))
            return Ref<NSDictionary>(entry);
    }
    return nullptr;
}

Ref<NSURL> XMLSyncServiceBrowser::resolveClientURI(NSURL* uri) {
    Ref<NSDictionary> entry = entryForClientURI(uri);
    if (!entry)
        return nullptr;
    NSNetService* service = serviceOf(entry);
    Ref<NSString> host = service->hostName();
    // A fully qualified name such as "desk.local." becomes "desk.local". The URL, the addresses
    // and the certificate trust below all use this one spelling, so they refer to the same host.
    if (host->hasSuffix(NS(".")))
        host = host->substringToIndex(host->length() - 1);
    // Without a port there is no URL, and returning here leaves the addresses, the trust and the
    // remembered server untouched.
    if (service->port() <= 0) {
        NSLog(NS("Unable to get port from net service %@"), service);
        return nullptr;
    }
    Ref<NSURL> url = NSURL::URLWithString(
        NSString::stringWithFormat(NS("https://%@:%d/Vornix.vornx"), host, service->port()));
    // The system's resolver need not know the host: the request goes to the resolved addresses.
    URLSetAddressesForHost_port(host, service->port(), service->addresses());
    NSDictionary* record = cast<NSDictionary>(entry->objectForKey(txtKey));
    // Set up before the URL is returned, so that the trust is in place when the caller makes its
    // first request. The identifier is present because _acceptedRecord keeps a server only with
    // "s".
    XMLSyncTrustServerAtHost(cast<NSString>(record->objectForKey(NS("s"))), host);
    NSURL* clientURI = cast<NSURL>(entry->objectForKey(clientURIKey));
    // The URI is stored as text, which _cachedServerEntry parses again. The name is the plain one,
    // because an offline entry never gets this far, so "(offline)" cannot pile up. Browsers of a
    // single server write this too, though only the browser for all servers shows it.
    TQPreference::preferenceForKey(XMLSyncServiceCachedServerEntryPreference)
        ->setDictionaryValue(NSDictionary::dictionaryWithPairs(
            {{nameKey, entry->objectForKey(nameKey)}, {clientURIKey, clientURI->absoluteString()}}));
    NSUserDefaults::standardUserDefaults()->synchronize();
    return url;
}

Ref<NSString> XMLSyncServiceBrowser::serverNameForURI(NSURL* uri) {
    // The entry found may be the offline one, in which case the name already carries the suffix.
    // The cached entry is asked next because browsers of one peer never put it into their set.
    if (Ref<NSDictionary> entry = _entryForClientURI_onlyIfHasServer_hasServer(uri, false, false))
        return Ref<NSString>(cast<NSString>(entry->objectForKey(nameKey)));
    Ref<NSDictionary> cached = _cachedServerEntry();
    if (cached && URIsMatch(cast<NSURL>(cached->objectForKey(clientURIKey)), uri))
        return Ref<NSString>(cast<NSString>(cached->objectForKey(nameKey)));
    return nullptr;
}

void XMLSyncServiceBrowser::_updateTailIdentifiers() {
    // The union is built afresh instead of subtracting what a lost peer announced, since two peers
    // may announce the same tail and it must stay until the last of them drops it. An offline
    // entry has no "txt", so its record is null here.
    Ref<NSMutableSet> tails = NSMutableSet::set();
    for (NSObject* object : *_entries) {
        NSDictionary* record = cast<NSDictionary>(cast<NSDictionary>(object)->objectForKey(txtKey));
        Ref<NSSet> announced = XMLSyncTailIdentifiersFromTXTRecord(record);
        tails->unionSet(announced);
    }
    if (!tails->isEqual(_tailIdentifiers))
        TQSetMutableSet(this, tailIdentifiersKey, &_tailIdentifiers, tails);
}

Ref<NSDictionary> XMLSyncServiceBrowser::_cachedServerEntry() {
    Ref<NSDictionary> stored =
        TQPreference::preferenceForKey(XMLSyncServiceCachedServerEntryPreference)->dictionaryValue();
    // A preference that is missing, empty or lacks a usable name or URI counts as no remembered
    // server.
    if (!stored || stored->count() == 0)
        return nullptr;
    NSString* name = cast<NSString>(stored->objectForKey(nameKey));
    NSString* clientURIText = cast<NSString>(stored->objectForKey(clientURIKey));
    Ref<NSURL> clientURI = clientURIText ? NSURL::URLWithString(clientURIText) : nullptr;
    if (!name || !clientURI)
        return nullptr;
    return NSDictionary::dictionaryWithPairs(
        {{nameKey, NSString::stringWithFormat(XMLDataLocalizedString(NS("%@ (offline)")), name)},
         {clientURIKey, clientURI}});
}

void XMLSyncServiceBrowser::_addCachedServerEntryIfMissing() {
    if (!_keepsCachedEntry())
        return;
    Ref<NSDictionary> cached = _cachedServerEntry();
    // Any match is enough, live or offline, so repeated calls do not add a second offline entry.
    if (!cached || _entryForClientURI_onlyIfHasServer_hasServer(cast<NSURL>(cached->objectForKey(clientURIKey)),
                                                                 false, false))
        return;
    _replaceEntry(nullptr, cached);
}

void XMLSyncServiceBrowser::_removeCachedEntryIfRedundant() {
    if (!_keepsCachedEntry())
        return;
    Ref<NSDictionary> cached = _cachedServerEntry();
    if (!cached)
        return;
    NSURL* uri = cast<NSURL>(cached->objectForKey(clientURIKey));
    // The offline entry goes only when a live one for the same client URI has taken its place; the
    // resolving of some other server leaves it alone.
    if (!_entryForClientURI_onlyIfHasServer_hasServer(uri, true, true))
        return;
    if (Ref<NSDictionary> offline = _entryForClientURI_onlyIfHasServer_hasServer(uri, true, false))
        _replaceEntry(offline, nullptr);
}

// Delegates are cleared before stopping, so that stopping cannot call back into a browser that is
// being emptied. The sets are emptied after the loops, as the loops read them, and the cached
// entry is not put back. A second call, such as the destructor's after an explicit one, finds
// nothing left to do.
void XMLSyncServiceBrowser::invalidate() {
    if (_browser) {
        _browser->setDelegate(nullptr);
        _browser->stop();
        _browser = nullptr;
    }
    for (NSObject* object : *_resolvingServices) {
        NSNetService* service = cast<NSNetService>(object);
        service->setDelegate(nullptr);
        service->stop();
    }
    _resolvingServices->removeAllObjects();
    for (NSObject* object : *_entries)
        if (NSNetService* service = serviceOf(cast<NSDictionary>(object))) {
            service->stopMonitoring();
            service->setDelegate(nullptr);
        }
    setEntries(NSSet::set());
    if (_tailIdentifiers->count())
        TQSetMutableSet(this, tailIdentifiersKey, &_tailIdentifiers, NSSet::set());
}
