#pragma once
// Searches the local network for the DNS-SD services of one type through the system's mDNS
// daemon. The delegate, not owned, hears of each service found and of each one gone, on the run
// loop of the thread that made the browser; the browser is used on that thread only. A service
// seen on several interfaces or protocols is reported once, found on the first sighting and gone
// with the last; the same NSNetService object stands for it in both reports.
#include <avahi-client/lookup.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "platform/Foundation/NSNetService.h"

class NSNetServiceBrowser;

class NSNetServiceBrowserDelegate {
public:
    virtual ~NSNetServiceBrowserDelegate() = default;
    // moreComing tells of further reports ready; this browser hands on each as the daemon sends
    // it, so it is false.
    virtual void netServiceBrowser_didFindService_moreComing(NSNetServiceBrowser*, NSNetService*, bool) {}
    virtual void netServiceBrowser_didRemoveService_moreComing(NSNetServiceBrowser*, NSNetService*, bool) {}
    // The search could not start or broke off; the dictionary is as for NSNetServiceDelegate.
    virtual void netServiceBrowser_didNotSearch(NSNetServiceBrowser*, NSDictionary* /*errorDict*/) {}
};

class NSNetServiceBrowser : public NSObject {
    VORN_DECLARE_CLASS(NSNetServiceBrowser)
public:
    NSNetServiceBrowser() = default;
    ~NSNetServiceBrowser() override;

    NSNetServiceBrowserDelegate* delegate() const { return _delegate; }
    void setDelegate(NSNetServiceBrowserDelegate* delegate) { _delegate = delegate; }

    // Searches for services of the type ("_http._tcp.") in the domain ("local."; empty for the
    // default one) until stopped; a search under way is stopped first.
    void searchForServicesOfType_inDomain(NSString* type, NSString* domain);
    // Ends the search and forgets the services found, without reporting them gone.
    void stop();

private:
    struct Sightings {
        Ref<NSNetService> service;
        std::set<std::pair<AvahiIfIndex, AvahiProtocol>> where;
    };

    void reportError(int error);
    static void serviceChanged(AvahiServiceBrowser* browser, AvahiIfIndex interface, AvahiProtocol protocol,
                               AvahiBrowserEvent event, const char* name, const char* type, const char* domain,
                               AvahiLookupResultFlags flags, void* userdata);

    NSNetServiceBrowserDelegate* _delegate = nullptr;
    std::shared_ptr<NetServiceConnection> _connection;
    AvahiServiceBrowser* _browser = nullptr;
    std::map<std::string, Sightings> _services;
};
