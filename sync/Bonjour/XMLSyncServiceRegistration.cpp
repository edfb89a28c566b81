/*
 * Announces this device over Bonjour and holds the announced TCP port for as long as the
 * registration lives. A client registration first binds a socket, then hands the socket, its real
 * port and the TXT record to _initWithTXTRecord_socket_port, which publishes from those fields.
 * Later changes either replace the record on the running service or, for a new host name, stop the
 * service and publish another on the same port. invalidate ends both the service and the
 * reservation, and the destructor calls it if either is still held.
 */
#include "sync/Bonjour/XMLSyncServiceRegistration.h"

#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "foundation/Preferences/TQPreferenceWrapper.h"
#include "platform/Foundation/NSLog.h"
#include "sync/Bonjour/XMLSyncTXTRecord.h"
#include "sync/Manager/XMLSyncManager.h"
#include "sync/XMLData/XMLDataErrors.h"

VORN_DEFINE_CLASS(XMLSyncServiceRegistration, TQObject)

namespace {

constexpr NSInteger socketErrorCode = 49;

// The tails sorted ascending by plain comparison and joined by ","; null for none.
Ref<NSString> joinedTails(NSArray* tails) {
    // Null tells the callers to leave "t" out of the record instead of announcing an empty entry.
    if (!tails || tails->count() == 0)
        return nullptr;
    std::vector<std::u16string> identifiers;
    for (NSObject* tail : *tails)
        if (NSString* text = cast<NSString>(tail))
            identifiers.emplace_back(text->characters());
    // Sorting makes the text independent of the order of the array: tails "b", "a" and "a", "b"
    // both give "a,b". The comparison goes by UTF-16 unit, so "B" comes before "a".
    std::sort(identifiers.begin(), identifiers.end());
    std::u16string joined;
    for (const std::u16string& identifier : identifiers) {
        if (!joined.empty())
            joined += u',';
        joined += identifier;
    }
    return NSString::stringWithUTF16(joined);
}

Ref<NSString> fullUserName() {
    if (struct passwd* entry = getpwuid(getuid())) {
        // The GECOS field may be null, and its first comma ends the full name: "Ann Lee,Room 5"
        // gives "Ann Lee". Without a comma, find returns npos and substr takes the whole field. An
        // empty name falls back to the login name.
        std::string gecos = entry->pw_gecos ? entry->pw_gecos : "";
        std::string name = gecos.substr(0, gecos.find(','));
        return NSString::stringWithUTF8String(name.empty() ? entry->pw_name : name);
    }
    return NS("");
}

Ref<NSString> deviceName() {
    // The buffer starts zeroed and gethostname is given one byte less than its size, so the text
    // stays terminated even when a long host name is cut off.
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return NS("localhost");
    return NSString::stringWithUTF8String(name);
}

int failSocket(int descriptor, const char* call, const char* option, NSString* suggestion, Ref<NSError>* outError) {
    // errno is saved first because close may overwrite it before the error is built.
    int error = errno;
    if (descriptor >= 0)
        close(descriptor);
    if (outError)
        *outError = KZErrorWithErrnoObjectsAndKeys(error, call, option ? NSString::stringWithUTF8String(option) : nullptr,
                                                   suggestion);
    XMLDataFillError(outError, socketErrorCode, NS("Cannot create socket."), suggestion);
    return -1;
}

}  // namespace

XMLSyncServiceRegistration::~XMLSyncServiceRegistration() {
    // After invalidate the service is null and the socket -1, so an object already invalidated
    // does nothing here.
    if (_service || _socket >= 0)
        invalidate();
}

Ref<XMLSyncServiceRegistration> XMLSyncServiceRegistration::createClientRegistrationWithTailTransactionIdentifiers_error(
    NSArray* tailIdentifiers, Ref<NSError>* outError) {
    Ref<NSMutableDictionary> record = NSMutableDictionary::dictionary();
    if (Ref<NSString> server = XMLSyncManager::bonjourSyncServerIdentifier())
        record->setObject_forKey(server, NS("c"));
    if (Ref<NSString> tails = joinedTails(tailIdentifiers))
        record->setObject_forKey(tails, NS("t"));
    NSInteger requested = TQPreferenceWrapper::sharedPreferenceWrapper()->integerForKey(XMLSyncClientPortPreference);
    uint16_t port = 0;
    // The preference is clamped before the cast so that it cannot wrap: 70000 becomes 65535 and -5
    // becomes 0. The port is reserved before the registration exists, so a failure announces
    // nothing.
    int socket = createSocketBoundToLocalPort_requestedPort_error(
        &port, static_cast<uint16_t>(std::clamp<NSInteger>(requested, 0, 65535)), outError);
    if (socket < 0)
        return nullptr;
    Ref<XMLSyncServiceRegistration> registration = make<XMLSyncServiceRegistration>();
    // From here the registration owns the descriptor and closes it in invalidate.
    registration->_initWithTXTRecord_socket_port(record, socket, port);
    return registration;
}

int XMLSyncServiceRegistration::createSocketBoundToLocalPort_requestedPort_error(uint16_t* outPort,
                                                                                uint16_t requestedPort,
                                                                                Ref<NSError>* outError) {
    // SOCK_CLOEXEC keeps the descriptor out of programs started with exec, which would otherwise
    // go on holding the port after invalidate.
    int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (descriptor < 0)
        return failSocket(-1, "socket", nullptr, NS("Unable to create socket descriptor."), outError);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(requestedPort);
    if (bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return failSocket(descriptor, "bind", nullptr, NS("Unable to bind socket."), outError);
    int on = 1;
    if (setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0)
        return failSocket(descriptor, "setsockopt", "SO_REUSEADDR", NS("Unable to set socket option."), outError);
    if (setsockopt(descriptor, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) != 0)
        return failSocket(descriptor, "setsockopt", "SO_REUSEPORT", NS("Unable to set socket option."), outError);
    socklen_t length = sizeof address;
    // A requested port of 0 makes bind pick a free one, so the real number has to be read back
    // from the socket. It arrives in network byte order, hence ntohs below.
    if (getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return failSocket(descriptor, "getsockname", nullptr, NS("Unable to get socket address."), outError);
    if (outPort)
        *outPort = ntohs(address.sin_port);
    return descriptor;
}

Ref<NSString> XMLSyncServiceRegistration::serviceName() {
    return NSString::stringWithFormat(NS("%@@%@"), fullUserName(), deviceName());
}

void XMLSyncServiceRegistration::_initWithTXTRecord_socket_port(NSDictionary* txtRecord, int socket, uint16_t port) {
    _txtRecord = txtRecord ? NSDictionary::dictionaryWithDictionary(txtRecord) : NSDictionary::dictionary();
    _socket = socket;
    _port = port;
    // Publishing comes last because it reads _port and _txtRecord.
    _publishService();
}

void XMLSyncServiceRegistration::_publishService() {
    _service = NSNetService::initWithDomain_type_name_port(XMLSyncServiceDomain, XMLSyncServiceType, serviceName(),
                                                           _port);
    _service->setDelegate(this);
    _service->publish();
    // A record that cannot be set is only logged; the service stays published.
    Ref<NSData> data = XMLSyncTXTRecordDataFromDictionary(_txtRecord, false);
    if (!_service->setTXTRecordData(data))
        NSLog(NS("%@: unable to set TXT record of %@ to %@"), this, _service, _txtRecord);
}

void XMLSyncServiceRegistration::_invalidateService() {
    if (!_service)
        return;
    _service->stop();
    // The delegate is cleared before the reference is dropped, so a service still held elsewhere
    // no longer points at this object.
    _service->setDelegate(nullptr);
    _service = nullptr;
}

void XMLSyncServiceRegistration::_republishService() {
    _invalidateService();
    _publishService();
}

// The service name contains the device name, so a new host name needs a new service. The socket,
// port and record carry over.
void XMLSyncServiceRegistration::_hostNameDidChange() { _republishService(); }

void XMLSyncServiceRegistration::setTailTransactionIdentifiers(NSArray* tailIdentifiers) {
    Ref<NSMutableDictionary> record = NSMutableDictionary::dictionaryWithDictionary(_txtRecord);
    if (Ref<NSString> tails = joinedTails(tailIdentifiers))
        record->setObject_forKey(tails, NS("t"));
    else
        record->removeObjectForKey(NS("t"));
    // The new record is stored even without a running service, so a later _publishService
    // announces the current tails.
    _txtRecord = NSDictionary::dictionaryWithDictionary(record);
    if (!_service)
        return;
    Ref<NSData> data = XMLSyncTXTRecordDataFromDictionary(_txtRecord, false);
    // A false result is logged only if the service's record differs from the new data or there is
    // no data; a refusal that leaves the wanted record in place is harmless.
    if (!_service->setTXTRecordData(data) && !(data && data->isEqualToData(_service->TXTRecordData())))
        NSLog(NS("%@: unable to set TXT record of %@ to %@ (%@)"), this, _service, _txtRecord, data);
}

void XMLSyncServiceRegistration::invalidate() {
    // The service is withdrawn before the port is released, so the announcement is stopped while
    // the port is still reserved.
    _invalidateService();
    if (_socket >= 0 && close(_socket) != 0) {
        int error = errno;
        NSLog(NS("%s: close -> %d, %s"), "-[XMLSyncServiceRegistration invalidate]", error, std::strerror(error));
    }
    // The descriptor is forgotten even when close fails, so a second call cannot close a number
    // that may since belong to another file. _port keeps its old value.
    _socket = -1;
}
