/*
 * Runs one mDNS search at a time and turns the daemon's callbacks into delegate calls. A new
 * search ends the previous one, then registers serviceChanged with this object as its raw user
 * data, so stop() must free the daemon's browser before the object goes. Finds and removals reach
 * the delegate directly from that callback, while failures go through reportError, which queues
 * them on the run loop.
 */
#include "platform/Foundation/NSNetServiceBrowser.h"

#include <avahi-common/error.h>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/NetServiceConnection.h"

VORN_DEFINE_CLASS(NSNetServiceBrowser, NSObject)

NSNetServiceBrowser::~NSNetServiceBrowser() { stop(); }

void NSNetServiceBrowser::searchForServicesOfType_inDomain(NSString* type, NSString* domain) {
    stop();
    if (!_connection)
        _connection = NetServiceConnection::forCurrentThread();
    if (!_connection->client()) {
        reportError(_connection->error());
        return;
    }
    // Kept in named strings because the call below takes their c_str pointers. An empty domain is
    // passed as null, which selects the default one.
    std::string daemonType = NetServiceConnection::daemonName(type);
    std::string daemonDomain = NetServiceConnection::daemonName(domain);
    _browser = avahi_service_browser_new(_connection->client(), AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC,
                                         daemonType.c_str(), daemonDomain.empty() ? nullptr : daemonDomain.c_str(),
                                         static_cast<AvahiLookupFlags>(0), &serviceChanged, this);
    if (!_browser)
        reportError(_connection->error());
}

void NSNetServiceBrowser::stop() {
    if (_browser) {
        avahi_service_browser_free(_browser);
        _browser = nullptr;
    }
    _services.clear();
}

void NSNetServiceBrowser::reportError(int error) {
    NSInteger code = error == AVAHI_ERR_INVALID_SERVICE_TYPE || error == AVAHI_ERR_INVALID_DOMAIN_NAME
                         ? NSNetServicesBadArgumentError
                         : NSNetServicesUnknownError;
    Ref<NSDictionary> errorDict = NSDictionary::dictionaryWithPairs(
        {{NSNetServicesErrorCode, NSNumber::numberWithInteger(code)},
         {NSNetServicesErrorDomain, NSNumber::numberWithInteger(error)}});
    Ref<NSRunLoop> runLoop = _connection ? Ref<NSRunLoop>(_connection->runLoop()) : NSRunLoop::currentRunLoop();
    // The block holds a reference, so the browser outlives the wait. The delegate is read only
    // when the block runs: one cleared in the meantime hears nothing.
    runLoop->performBlock([browser = Ref<NSNetServiceBrowser>(this), errorDict] {
        if (browser->_delegate)
            browser->_delegate->netServiceBrowser_didNotSearch(browser, errorDict);
    });
}

void NSNetServiceBrowser::serviceChanged(AvahiServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocol,
                                         AvahiBrowserEvent event, const char* name, const char* type,
                                         const char* domain, AvahiLookupResultFlags, void* userdata) {
    auto* browser = static_cast<NSNetServiceBrowser*>(userdata);
    // The delegate may drop the last outside reference to the browser during its call.
    Ref<NSNetServiceBrowser> keepAlive(browser);
    if (event == AVAHI_BROWSER_FAILURE) {
        // Read before stop(), whose library call could replace the error number.
        int error = browser->_connection->error();
        browser->stop();
        browser->reportError(error);
        return;
    }
    if (event != AVAHI_BROWSER_NEW && event != AVAHI_BROWSER_REMOVE)
        return;
    Ref<NSNetService> service;
    if (event == AVAHI_BROWSER_NEW) {
        // An unseen name gets an empty entry here, so an empty set marks the first sighting. A
        // service seen over IPv4 and then IPv6 on one interface is reported at the first; when
        // IPv4 goes, one pair remains and nothing is said until IPv6 goes too.
        Sightings& sightings = browser->_services[name];
        bool first = sightings.where.empty();
        sightings.where.insert({interface, protocol});
        if (!first)
            return;
        sightings.service = NSNetService::initWithDomain_type_name(NetServiceConnection::dottedName(domain),
                                                                   NetServiceConnection::dottedName(type),
                                                                   NSString::stringWithUTF8String(name));
        service = sightings.service;
    } else {
        auto found = browser->_services.find(name);
        if (found == browser->_services.end())
            return;
        found->second.where.erase({interface, protocol});
        if (!found->second.where.empty())
            return;
        // Takes its own reference before the entry, and with it the entry's reference, is erased.
        service = found->second.service;
        browser->_services.erase(found);
    }
    if (!browser->_delegate)
        return;
    if (event == AVAHI_BROWSER_NEW)
        browser->_delegate->netServiceBrowser_didFindService_moreComing(browser, service, false);
    else
        browser->_delegate->netServiceBrowser_didRemoveService_moreComing(browser, service, false);
}
