#pragma once
// A DNS-SD service on the local network, served by the system's mDNS daemon: one this program
// publishes (with a port and a TXT record) or one a browser found, which can be resolved to its
// host, port and TXT record and whose TXT record can be monitored. Types and domains are written
// with their final dot ("_http._tcp.", "local."). The delegate, not owned, hears of results on
// the run loop of the thread that made the service; the service is used on that thread only.
#include <avahi-client/lookup.h>
#include <avahi-client/publish.h>

#include <memory>

#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSString.h"

class NSNetService;
class NSTimer;
class NetServiceConnection;

// The keys of the error dictionaries handed to delegates: the code is an NSNetServicesError,
// the domain the mDNS client library's own error number.
inline constexpr NSString* NSNetServicesErrorCode = NS("NSNetServicesErrorCode");
inline constexpr NSString* NSNetServicesErrorDomain = NS("NSNetServicesErrorDomain");

enum NSNetServicesError : NSInteger {
    NSNetServicesUnknownError = -72000,
    NSNetServicesCollisionError = -72001,
    NSNetServicesNotFoundError = -72002,
    NSNetServicesActivityInProgress = -72003,
    NSNetServicesBadArgumentError = -72004,
    NSNetServicesTimeoutError = -72007,
};

class NSNetServiceDelegate {
public:
    virtual ~NSNetServiceDelegate() = default;
    virtual void netServiceDidPublish(NSNetService*) {}
    virtual void netService_didNotPublish(NSNetService*, NSDictionary* /*errorDict*/) {}
    virtual void netServiceDidResolveAddress(NSNetService*) {}
    virtual void netService_didNotResolve(NSNetService*, NSDictionary* /*errorDict*/) {}
    // While monitoring: the service's current TXT record when monitoring starts, then each change.
    virtual void netService_didUpdateTXTRecordData(NSNetService*, NSData* /*data*/) {}
};

class NSNetService : public NSObject {
    VORN_DECLARE_CLASS(NSNetService)
public:
    // Use the initializers below.
    NSNetService(NSString* domain, NSString* type, NSString* name, NSInteger port);
    ~NSNetService() override;

    // A service to publish on the port. An empty domain means the default one ("local.").
    [[nodiscard]] static Ref<NSNetService> initWithDomain_type_name_port(NSString* domain, NSString* type,
                                                                        NSString* name, NSInteger port);
    // A service to resolve; its port is -1 until it is resolved.
    [[nodiscard]] static Ref<NSNetService> initWithDomain_type_name(NSString* domain, NSString* type, NSString* name);

    NSString* domain() const { return _domain; }
    NSString* type() const { return _type; }
    NSString* name() const { return _name; }
    NSInteger port() const { return _port; }
    // Known once resolved; null before.
    NSString* hostName() const { return _hostName; }
    // Where the resolved service answers: NSData each holding a sockaddr_in or sockaddr_in6 with
    // the port (a link-local IPv6 address with the interface as its scope). The daemon looks the
    // host name up itself, so these reach a ".local" host that the system's resolver may not
    // know. Empty before the service is resolved.
    NSArray* addresses() const { return _addresses; }

    NSNetServiceDelegate* delegate() const { return _delegate; }
    void setDelegate(NSNetServiceDelegate* delegate) { _delegate = delegate; }

    NSData* TXTRecordData() const { return _txtRecord; }
    // Keeps the record and, while published, announces it. False for data that is not a run of
    // length-prefixed strings, or when the daemon refuses the new record.
    [[nodiscard]] bool setTXTRecordData(NSData* data);

    // Announces the service under its name, type, domain and port with its TXT record; the
    // delegate hears whether it was established. A name already taken on the network is not
    // renamed: the publishing fails with NSNetServicesCollisionError.
    void publish();
    // Looks the service up; the delegate hears of its host, port and TXT record, or of failure
    // when nothing answers within the time-out.
    void resolveWithTimeout(NSTimeInterval timeout);
    // Withdraws a published service and ends a resolution under way; monitoring goes on.
    void stop();
    void startMonitoring();
    void stopMonitoring();

    // The conversions of TXT records (TXTRecord.h).
    [[nodiscard]] static Ref<NSData> dataFromTXTRecordDictionary(NSDictionary* dictionary);
    [[nodiscard]] static Ref<NSDictionary> dictionaryFromTXTRecordData(NSData* data);

    // "<NSNetService 0x... name._type._tcp.local.>"
    Ref<NSString> description() override;

private:
    void reportLater(std::function<void(NSNetServiceDelegate* delegate)> report);
    void reportPublishingError(NSInteger code, int error);
    void reportResolvingError(NSInteger code, int error);
    void startPublishing();
    void endResolving();
    static void groupChanged(AvahiEntryGroup* group, AvahiEntryGroupState state, void* userdata);
    static void resolved(AvahiServiceResolver* resolver, AvahiIfIndex interface, AvahiProtocol protocol,
                         AvahiResolverEvent event, const char* name, const char* type, const char* domain,
                         const char* hostName, const AvahiAddress* address, uint16_t port, AvahiStringList* txt,
                         AvahiLookupResultFlags flags, void* userdata);
    static void recordFound(AvahiRecordBrowser* browser, AvahiIfIndex interface, AvahiProtocol protocol,
                            AvahiBrowserEvent event, const char* name, uint16_t recordClass, uint16_t recordType,
                            const void* data, size_t size, AvahiLookupResultFlags flags, void* userdata);

    Ref<NSString> _domain;
    Ref<NSString> _type;
    Ref<NSString> _name;
    NSInteger _port;
    Ref<NSString> _hostName;
    Ref<NSArray> _addresses = NSArray::array();
    Ref<NSData> _txtRecord;
    NSNetServiceDelegate* _delegate = nullptr;
    std::shared_ptr<NetServiceConnection> _connection;
    AvahiEntryGroup* _group = nullptr;
    uint64_t _waitingToPublish = 0;
    AvahiServiceResolver* _resolver = nullptr;
    Ref<NSTimer> _resolveTimer;
    AvahiRecordBrowser* _monitor = nullptr;
    // The record last reported while monitoring: the daemon reports one record once for each
    // interface and protocol it was seen on.
    Ref<NSData> _monitoredRecord;
};
