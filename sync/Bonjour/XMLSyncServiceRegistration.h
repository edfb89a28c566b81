#pragma once
// This device's presence as a sync peer on the local network: a DNS-SD service of type
// "_vornx-sync._tcp." whose TXT record names the server it syncs with ("c") and its current
// tail transaction identifiers ("t"). The published port is reserved by a socket that is bound
// but never listened on. Used on the main thread.
#include "foundation/Base/TQObject.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSError.h"
#include "platform/Foundation/NSNetService.h"

inline constexpr NSString* XMLSyncServiceType = NS("_vornx-sync._tcp.");
inline constexpr NSString* XMLSyncServiceDomain = NS("local.");
inline constexpr NSString* XMLSyncClientPortPreference = NS("SyncClientPort");

class XMLSyncServiceRegistration : public TQObject, public NSNetServiceDelegate {
    VORN_DECLARE_CLASS(XMLSyncServiceRegistration)
public:
    XMLSyncServiceRegistration() = default;
    ~XMLSyncServiceRegistration() override;

    // A published client registration for the stored Bonjour location, on the port of the
    // preference "SyncClientPort" (0 lets the system choose); null when the port cannot be
    // reserved (code 49).
    [[nodiscard]] static Ref<XMLSyncServiceRegistration> createClientRegistrationWithTailTransactionIdentifiers_error(
        NSArray* tailIdentifiers, Ref<NSError>* outError);
    // An IPv4 TCP socket bound to the port on every local address, with the port it got in
    // *outPort; -1 with an error of code 49.
    static int createSocketBoundToLocalPort_requestedPort_error(uint16_t* outPort, uint16_t requestedPort,
                                                               Ref<NSError>* outError);
    // "full user name@device name".
    static Ref<NSString> serviceName();

    // Replaces "t" (removed for no tails) and announces the record again.
    void setTailTransactionIdentifiers(NSArray* tailIdentifiers);
    // Withdraws the service and gives the port back.
    void invalidate();

    NSNetService* service() const { return _service; }
    NSDictionary* txtRecord() const { return _txtRecord; }
    uint16_t port() const { return _port; }

    void _initWithTXTRecord_socket_port(NSDictionary* txtRecord, int socket, uint16_t port);
    void _publishService();
    void _invalidateService();
    void _republishService();
    void _hostNameDidChange();

private:
    Ref<NSNetService> _service;
    Ref<NSDictionary> _txtRecord;
    int _socket = -1;
    uint16_t _port = 0;
};
