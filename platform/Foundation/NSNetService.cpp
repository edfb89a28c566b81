/*
 * Publishes a network service through the Avahi daemon, resolves one to its host, port and
 * address, and watches its TXT record. The three activities share one connection, taken on the
 * thread that first needs it, and each has its own Avahi object, whose presence means that the
 * activity is under way. Avahi hands its callbacks the service as a raw pointer, so these objects
 * must be freed before the service is. Errors met while starting to publish or resolve reach the
 * delegate later through the run loop, while the Avahi callbacks call it directly.
 */
#include "platform/Foundation/NSNetService.h"

#include <avahi-common/domain.h>
#include <avahi-common/error.h>
#include <netinet/in.h>

#include <cstring>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/NSTimer.h"
#include "platform/Foundation/NetServiceConnection.h"
#include "platform/Foundation/TXTRecord.h"

VORN_DEFINE_CLASS(NSNetService, NSObject)

namespace {

constexpr uint16_t dnsClassInternet = 1;
constexpr uint16_t dnsTypeTXT = 16;

// Carries two numbers: the NSNetServices code that callers test, and the daemon's own error, which
// is 0 when the daemon was not involved, as for an activity already in progress.
Ref<NSDictionary> errorDictionary(NSInteger code, int daemonError) {
    return NSDictionary::dictionaryWithPairs({{NSNetServicesErrorCode, NSNumber::numberWithInteger(code)},
                                              {NSNetServicesErrorDomain, NSNumber::numberWithInteger(daemonError)}});
}

// Folds the daemon's errors into the few codes a delegate knows. The six kinds of invalid name,
// type, port or record all become a bad argument, and an error without a case of its own becomes
// unknown.
NSInteger codeForDaemonError(int error) {
    switch (error) {
    case AVAHI_ERR_COLLISION:
        return NSNetServicesCollisionError;
    case AVAHI_ERR_TIMEOUT:
        return NSNetServicesTimeoutError;
    case AVAHI_ERR_NOT_FOUND:
        return NSNetServicesNotFoundError;
    case AVAHI_ERR_INVALID_HOST_NAME:
    case AVAHI_ERR_INVALID_DOMAIN_NAME:
    case AVAHI_ERR_INVALID_SERVICE_NAME:
    case AVAHI_ERR_INVALID_SERVICE_TYPE:
    case AVAHI_ERR_INVALID_PORT:
    case AVAHI_ERR_INVALID_RECORD:
        return NSNetServicesBadArgumentError;
    default:
        return NSNetServicesUnknownError;
    }
}

// Null data is the empty record. False for data that is not a run of length-prefixed strings.
bool parseRecord(NSData* data, AvahiStringList** list) {
    *list = nullptr;
    // Leaves the list null, which is how Avahi represents a list without strings, so this counts
    // as success.
    if (!data || data->length() == 0)
        return true;
    // Each string follows a byte with its length: the bytes 3, 'a', '=', '1' give the one string
    // "a=1". The caller frees the list.
    return avahi_string_list_parse(data->view().data(), data->view().size(), list) == 0;
}

Ref<NSData> serializeRecord(AvahiStringList* list) {
    size_t size = 0;
    // The buffer is sized before writing: one length byte and at most 255 bytes for each string,
    // as a single byte can count no more. "a=1" needs 4 bytes.
    for (AvahiStringList* item = list; item; item = avahi_string_list_get_next(item))
        size += 1 + std::min<size_t>(avahi_string_list_get_size(item), 255);
    std::string bytes(size, '\0');
    // The serializer answers how many bytes it wrote, and the buffer is cut to that.
    bytes.resize(avahi_string_list_serialize(list, bytes.data(), bytes.size()));
    return NSData::dataWithBytes_length(bytes.data(), NSUIntegerFromSize(bytes.size()));
}

// Avahi takes a null domain to mean its default one. The pointer belongs to the string passed in,
// which must outlive the call that uses it.
const char* domainOrDefault(const std::string& domain) { return domain.empty() ? nullptr : domain.c_str(); }

// The daemon's address as a socket address with the port; null for a protocol we do not know.
Ref<NSData> socketAddress(const AvahiAddress* address, AvahiIfIndex interface, uint16_t port) {
    if (!address)
        return nullptr;
    if (address->proto == AVAHI_PROTO_INET) {
        sockaddr_in socket{};
        socket.sin_family = AF_INET;
        // Avahi gives the port in host order and the address in network order, so the port is
        // converted and the address copied as it is.
        socket.sin_port = htons(port);
        socket.sin_addr.s_addr = address->data.ipv4.address;
        return NSData::dataWithBytes_length(&socket, sizeof socket);
    }
    if (address->proto == AVAHI_PROTO_INET6) {
        sockaddr_in6 socket{};
        socket.sin6_family = AF_INET6;
        socket.sin6_port = htons(port);
        std::memcpy(&socket.sin6_addr, address->data.ipv6.address, sizeof socket.sin6_addr);
        // A link-local address is meaningful on one link alone, so a socket needs the interface
        // index to reach it. Other addresses keep a scope of 0.
        if (IN6_IS_ADDR_LINKLOCAL(&socket.sin6_addr) && interface > 0)
            socket.sin6_scope_id = static_cast<uint32_t>(interface);
        return NSData::dataWithBytes_length(&socket, sizeof socket);
    }
    return nullptr;
}

}  // namespace

NSNetService::NSNetService(NSString* domain, NSString* type, NSString* name, NSInteger port)
    : _domain(domain ? domain : NS("")), _type(type), _name(name), _port(port) {}

// Avahi's callbacks, the resolve timer and the wait for the daemon all hold this service as a raw
// pointer, so each must be ended before the memory goes. Both calls are needed because stop leaves
// the monitoring running.
NSNetService::~NSNetService() {
    stopMonitoring();
    stop();
}

Ref<NSNetService> NSNetService::initWithDomain_type_name_port(NSString* domain, NSString* type, NSString* name,
                                                              NSInteger port) {
    return make<NSNetService>(domain, type, name, port);
}

Ref<NSNetService> NSNetService::initWithDomain_type_name(NSString* domain, NSString* type, NSString* name) {
    // The port is not known yet: -1 stands until resolving fills in the real one.
    return make<NSNetService>(domain, type, name, -1);
}

Ref<NSData> NSNetService::dataFromTXTRecordDictionary(NSDictionary* dictionary) {
    return TXTRecordDataFromDictionary(dictionary);
}

Ref<NSDictionary> NSNetService::dictionaryFromTXTRecordData(NSData* data) { return TXTRecordDictionaryFromData(data); }

Ref<NSString> NSNetService::description() {
    return NSString::stringWithFormat(NS("<NSNetService %p %@.%@%@>"), static_cast<const void*>(this), _name.get(),
                                      _type.get(), _domain.get());
}

bool NSNetService::setTXTRecordData(NSData* data) {
    AvahiStringList* list = nullptr;
    // Parsed before anything is stored, so malformed data leaves the current record in place.
    if (!parseRecord(data, &list))
        return false;
    // Kept even when nothing is published yet, since startPublishing reads the record from here.
    _txtRecord = data ? NSData::dataWithData(data) : nullptr;
    bool announced = true;
    // With a group in place the new record goes to the daemon at once, under the same name, type
    // and domain the service was added with. If the daemon refuses it, the answer is false, but
    // the new record stays stored.
    if (_group) {
        std::string type = NetServiceConnection::daemonName(_type);
        std::string domain = NetServiceConnection::daemonName(_domain);
        announced = avahi_entry_group_update_service_txt_strlst(_group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC,
                                                                static_cast<AvahiPublishFlags>(0),
                                                                _name->UTF8String().c_str(), type.c_str(),
                                                                domainOrDefault(domain), list) >= 0;
    }
    avahi_string_list_free(list);
    return announced;
}

// Queues the report on the connection's run loop, or on the current one when there is no
// connection yet, so the delegate is not called from inside the method that failed. The delegate
// is looked up when the block runs, so one set or cleared in the meantime counts.
void NSNetService::reportLater(std::function<void(NSNetServiceDelegate* delegate)> report) {
    Ref<NSRunLoop> runLoop = _connection ? Ref<NSRunLoop>(_connection->runLoop()) : NSRunLoop::currentRunLoop();
    // The reference keeps the service alive until the block has run. The report functions passed
    // in capture a raw pointer and depend on it.
    runLoop->performBlock([service = Ref<NSNetService>(this), report = std::move(report)] {
        if (service->_delegate)
            report(service->_delegate);
    });
}

void NSNetService::reportPublishingError(NSInteger code, int error) {
    reportLater([service = this, errorDict = errorDictionary(code, error)](NSNetServiceDelegate* delegate) {
        delegate->netService_didNotPublish(service, errorDict);
    });
}

void NSNetService::reportResolvingError(NSInteger code, int error) {
    reportLater([service = this, errorDict = errorDictionary(code, error)](NSNetServiceDelegate* delegate) {
        delegate->netService_didNotResolve(service, errorDict);
    });
}

void NSNetService::publish() {
    // Publishing is under way both while waiting for the daemon and once a group exists. The
    // second request is reported as an error, and the first goes on undisturbed.
    if (_group || _waitingToPublish) {
        reportPublishingError(NSNetServicesActivityInProgress, 0);
        return;
    }
    if (!_connection)
        _connection = NetServiceConnection::forCurrentThread();
    // Records are accepted once the daemon has settled its own host name.
    _waitingToPublish = _connection->whenRunning([this](int error) {
        _waitingToPublish = 0;
        if (error)
            reportPublishingError(codeForDaemonError(error), error);
        else
            startPublishing();
    });
}

// Puts the service in a new entry group and commits it. Success here means that the daemon took
// the request; whether the name was free is learned later, in groupChanged.
void NSNetService::startPublishing() {
    _group = avahi_entry_group_new(_connection->client(), &groupChanged, this);
    if (!_group) {
        reportPublishingError(NSNetServicesUnknownError, _connection->error());
        return;
    }
    AvahiStringList* list = nullptr;
    parseRecord(_txtRecord, &list);
    std::string type = NetServiceConnection::daemonName(_type);
    std::string domain = NetServiceConnection::daemonName(_domain);
    // The unspecified interface and protocol announce the service on all of them, and the null
    // host stands for this machine. Avahi copies the list into its request, so it can be freed
    // right after.
    int result = avahi_entry_group_add_service_strlst(
        _group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, static_cast<AvahiPublishFlags>(0), _name->UTF8String().c_str(),
        type.c_str(), domainOrDefault(domain), nullptr, static_cast<uint16_t>(_port), list);
    avahi_string_list_free(list);
    if (result >= 0)
        result = avahi_entry_group_commit(_group);
    if (result < 0) {
        // The group is given up along with the failed request, since a group left in place would
        // make the next publish report an activity in progress.
        avahi_entry_group_free(_group);
        _group = nullptr;
        reportPublishingError(codeForDaemonError(result), result);
    }
}

// Hears each change of the group's state. Established, collision and failure are final and reach
// the delegate; the states in between, such as registering, are passed over.
void NSNetService::groupChanged(AvahiEntryGroup* group, AvahiEntryGroupState state, void* userdata) {
    auto* service = static_cast<NSNetService*>(userdata);
    // The delegate may drop its last reference to the service while it is being called, and the
    // service is still used after that.
    Ref<NSNetService> keepAlive(service);
    if (state == AVAHI_ENTRY_GROUP_ESTABLISHED) {
        if (service->_delegate)
            service->_delegate->netServiceDidPublish(service);
    } else if (state == AVAHI_ENTRY_GROUP_COLLISION || state == AVAHI_ENTRY_GROUP_FAILURE) {
        // The client's error is read before the group is freed, because the client is reached
        // through the group. The group is then cleared before the delegate is told, so the
        // delegate can publish again, perhaps under another name, from inside the call.
        int error = state == AVAHI_ENTRY_GROUP_COLLISION ? AVAHI_ERR_COLLISION
                                                         : avahi_client_errno(avahi_entry_group_get_client(group));
        avahi_entry_group_free(group);
        service->_group = nullptr;
        if (service->_delegate)
            service->_delegate->netService_didNotPublish(service, errorDictionary(codeForDaemonError(error), error));
    }
}

// Starts a resolver and a timer that race each other: whichever reports first calls endResolving,
// which ends the other, so the delegate hears one outcome. Unlike publish, this does not wait for
// the daemon to be running; without a client it reports the error.
void NSNetService::resolveWithTimeout(NSTimeInterval timeout) {
    if (_resolver) {
        reportResolvingError(NSNetServicesActivityInProgress, 0);
        return;
    }
    if (!_connection)
        _connection = NetServiceConnection::forCurrentThread();
    if (!_connection->client()) {
        reportResolvingError(codeForDaemonError(_connection->error()), _connection->error());
        return;
    }
    std::string type = NetServiceConnection::daemonName(_type);
    std::string domain = NetServiceConnection::daemonName(_domain);
    _resolver = avahi_service_resolver_new(_connection->client(), AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC,
                                           _name->UTF8String().c_str(), type.c_str(), domainOrDefault(domain),
                                           AVAHI_PROTO_UNSPEC, static_cast<AvahiLookupFlags>(0), &resolved, this);
    if (!_resolver) {
        reportResolvingError(codeForDaemonError(_connection->error()), _connection->error());
        return;
    }
    // Made once the resolver exists, so the early returns above leave no timer behind.
    _resolveTimer = NSTimer::timerWithTimeInterval_repeats_block(timeout, false, [this](NSTimer*) {
        Ref<NSNetService> keepAlive(this);
        // Ended before the delegate is told, so that it can start another attempt from inside the
        // call.
        endResolving();
        if (_delegate)
            _delegate->netService_didNotResolve(this, errorDictionary(NSNetServicesTimeoutError, AVAHI_ERR_TIMEOUT));
    });
    // The common modes let the timeout fire also while the run loop is in another mode counted
    // among them.
    _connection->runLoop()->addTimer_forMode(_resolveTimer, NSRunLoopCommonModes);
}

// Ends an attempt whether it succeeded, failed, timed out or was stopped. Each part is checked and
// cleared, so calling it with nothing under way does nothing.
void NSNetService::endResolving() {
    if (_resolver) {
        avahi_service_resolver_free(_resolver);
        _resolver = nullptr;
    }
    if (_resolveTimer) {
        _resolveTimer->invalidate();
        _resolveTimer = nullptr;
    }
}

// Receives the resolver's answer. On success the host, port, record and address are all stored
// before the delegate is called, so it can read them from the service.
void NSNetService::resolved(AvahiServiceResolver*, AvahiIfIndex interface, AvahiProtocol, AvahiResolverEvent event,
                            const char*, const char*, const char*, const char* hostName, const AvahiAddress* address,
                            uint16_t port, AvahiStringList* txt, AvahiLookupResultFlags, void* userdata) {
    auto* service = static_cast<NSNetService*>(userdata);
    Ref<NSNetService> keepAlive(service);
    // Read before endResolving, so that freeing the resolver cannot disturb the connection's last
    // error.
    int error = event == AVAHI_RESOLVER_FOUND ? 0 : service->_connection->error();
    if (!error) {
        service->_hostName = NetServiceConnection::dottedName(hostName);
        service->_port = port;
        service->_txtRecord = serializeRecord(txt);
        Ref<NSData> resolvedAddress = socketAddress(address, interface, port);
        // One answer carries one address, so the list has a single entry, or none when the address
        // is missing or of an unknown protocol.
        service->_addresses = resolvedAddress ? NSArray::arrayWithObject(resolvedAddress) : NSArray::array();
    }
    // The first answer settles the attempt: the resolver would otherwise go on reporting further
    // addresses and changes.
    service->endResolving();
    if (!service->_delegate)
        return;
    if (error)
        service->_delegate->netService_didNotResolve(service, errorDictionary(codeForDaemonError(error), error));
    else
        service->_delegate->netServiceDidResolveAddress(service);
}

// Ends publishing and resolving in whatever stage they are; monitoring has its own stop. Freeing
// the group also withdraws the service from the network.
void NSNetService::stop() {
    if (_waitingToPublish) {
        // A wait left in place would call startPublishing on a service that has been stopped.
        _connection->cancelWaiting(_waitingToPublish);
        _waitingToPublish = 0;
    }
    if (_group) {
        avahi_entry_group_free(_group);
        _group = nullptr;
    }
    endResolving();
}

// Watches the TXT record for changes until stopMonitoring. A second call while monitoring does
// nothing, and failures are logged, not reported to the delegate.
void NSNetService::startMonitoring() {
    if (_monitor)
        return;
    if (!_connection)
        _connection = NetServiceConnection::forCurrentThread();
    std::string type = NetServiceConnection::daemonName(_type);
    std::string domain = NetServiceConnection::daemonName(_domain);
    char fullName[AVAHI_DOMAIN_NAME_MAX];
    // A record browser looks up one full DNS name, so the name, type and domain are joined here.
    // The domain has to be spelled out, which is why an empty one becomes "local" and not null as
    // in the other calls.
    if (!_connection->client() || avahi_service_name_join(fullName, sizeof fullName, _name->UTF8String().c_str(),
                                                          type.c_str(), domain.empty() ? "local" : domain.c_str()) < 0) {
        NSLog(NS("Cannot monitor the TXT record of %@"), this);
        return;
    }
    // Forgets the record of an earlier monitoring, so that the first one found now is reported
    // even if it is the same.
    _monitoredRecord = nullptr;
    _monitor = avahi_record_browser_new(_connection->client(), AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, fullName,
                                        dnsClassInternet, dnsTypeTXT, static_cast<AvahiLookupFlags>(0), &recordFound,
                                        this);
    if (!_monitor)
        NSLog(NS("Cannot monitor the TXT record of %@: %s"), this, avahi_strerror(_connection->error()));
}

void NSNetService::stopMonitoring() {
    if (_monitor) {
        avahi_record_browser_free(_monitor);
        _monitor = nullptr;
    }
}

// Takes in records that appear. Removals and the browser's other events are ignored, so the last
// record known stays in the service after it is withdrawn.
void NSNetService::recordFound(AvahiRecordBrowser*, AvahiIfIndex, AvahiProtocol, AvahiBrowserEvent event,
                               const char*, uint16_t, uint16_t, const void* data, size_t size, AvahiLookupResultFlags,
                               void* userdata) {
    if (event != AVAHI_BROWSER_NEW)
        return;
    auto* service = static_cast<NSNetService*>(userdata);
    Ref<NSNetService> keepAlive(service);
    Ref<NSData> record = NSData::dataWithBytes_length(data, NSUIntegerFromSize(size));
    // The same record can be found once for each interface and protocol. Comparing it with the
    // last one seen keeps the repeats from reaching the delegate as updates.
    if (record->isEqualToData(service->_monitoredRecord))
        return;
    service->_monitoredRecord = record;
    // Stored before the delegate is called, so the service's own record already agrees with the
    // one passed along.
    service->_txtRecord = record;
    if (service->_delegate)
        service->_delegate->netService_didUpdateTXTRecordData(service, record);
}
