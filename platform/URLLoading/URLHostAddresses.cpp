/*
 * Keeps one process-wide table from a host and port to the addresses recorded for them, as text.
 * The setter turns socket addresses into that text and joins them, and the getter puts host and
 * port in front for curl. Both pass the host through the same normalising step and hold the same
 * lock, so a record is found however the host was spelled and from any thread.
 */
#include "platform/URLLoading/URLHostAddresses.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "platform/Foundation/NSData.h"

namespace {

struct HostAddresses {
    std::mutex lock;
    // (host, port) -> the addresses as curl writes them.
    std::map<std::pair<std::string, long>, std::string> entries;
};

HostAddresses& table() {
    // Never deleted, so no destructor runs at exit while another thread may still use the lock.
    static auto* addresses = new HostAddresses();
    return *addresses;
}

std::string hostKey(std::string host) {
    // Only one final dot goes: "Printer.Local." becomes "printer.local".
    if (!host.empty() && host.back() == '.')
        host.pop_back();
    std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
    return host;
}

// The address in curl's notation ("192.0.2.1", "[2001:db8::1]"), or empty.
std::string addressText(NSData* data) {
    char text[INET6_ADDRSTRLEN] = {};
    // The length is checked before the family is read, so short data is never read past its end.
    if (data->length() >= sizeof(sockaddr_in) && reinterpret_cast<const sockaddr*>(data->bytes())->sa_family == AF_INET) {
        sockaddr_in address;
        // Copied out because the bytes need not be aligned for a sockaddr_in.
        std::memcpy(&address, data->bytes(), sizeof address);
        return inet_ntop(AF_INET, &address.sin_addr, text, sizeof text) ? text : "";
    }
    if (data->length() >= sizeof(sockaddr_in6) &&
        reinterpret_cast<const sockaddr*>(data->bytes())->sa_family == AF_INET6) {
        sockaddr_in6 address;
        std::memcpy(&address, data->bytes(), sizeof address);
        if (IN6_IS_ADDR_LINKLOCAL(&address.sin6_addr) || !inet_ntop(AF_INET6, &address.sin6_addr, text, sizeof text))
            return "";
        return "[" + std::string(text) + "]";
    }
    return "";
}

}  // namespace

void URLSetAddressesForHost_port(NSString* host, NSInteger port, NSArray* addresses) {
    if (!host || port <= 0 || port > 65535)
        return;
    std::string joined;
    for (NSUInteger index = 0; addresses && index < addresses->count(); ++index) {
        NSData* data = cast<NSData>(addresses->objectAtIndex(index));
        std::string text = data ? addressText(data) : "";
        if (!text.empty())
            joined += (joined.empty() ? "" : ",") + text;
    }
    HostAddresses& addressTable = table();
    std::lock_guard guard(addressTable.lock);
    auto key = std::make_pair(hostKey(host->UTF8String()), static_cast<long>(port));
    // An empty result erases, so a stored entry always has at least one address.
    if (joined.empty())
        addressTable.entries.erase(key);
    else
        addressTable.entries[key] = joined;
}

std::string URLConnectEntryForHost_port(const std::string& host, long port) {
    HostAddresses& addressTable = table();
    std::lock_guard guard(addressTable.lock);
    std::string key = hostKey(host);
    auto found = addressTable.entries.find({key, port});
    if (found == addressTable.entries.end())
        return "";
    return key + ":" + std::to_string(port) + ":" + found->second;
}
