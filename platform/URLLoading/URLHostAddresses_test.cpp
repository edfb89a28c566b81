/*
 * Checks the address table through its two public functions: what is recorded, in which form, and
 * under which spellings of the host it is found. The table outlives each test, so the steps within
 * a test build on the record left by the step before.
 */
#include "platform/URLLoading/URLHostAddresses.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include "platform/Foundation/NSData.h"

namespace {

Ref<NSData> inet(const char* text) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // A port that differs from those recorded below, so an entry that took it from the socket
    // address would fail the comparison.
    address.sin_port = htons(9);
    inet_pton(AF_INET, text, &address.sin_addr);
    return NSData::dataWithBytes_length(&address, sizeof address);
}

Ref<NSData> inet6(const char* text) {
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    inet_pton(AF_INET6, text, &address.sin6_addr);
    // The expected "[fd00::2]" shows that the scope does not reach the entry.
    address.sin6_scope_id = 2;
    return NSData::dataWithBytes_length(&address, sizeof address);
}

}  // namespace

TEST(URLHostAddresses, RecordsWhatCurlCanConnectToForTheHostAndPort) {
    struct Case {
        const char* what;
        Ref<NSArray> addresses;
        const char* entry;
    } cases[] = {
        {"IPv4 and IPv6, in order", NSArray::arrayWithObjects({inet("127.0.0.1"), inet6("fd00::2")}),
         "desk.local:8443:127.0.0.1,[fd00::2]"},
        {"link-local IPv6 and data that is no address are left out",
         NSArray::arrayWithObjects({inet6("fe80::1"), NSData::dataWithBytes_length("xy", 2), inet("192.0.2.7")}),
         "desk.local:8443:192.0.2.7"},
        {"nothing usable removes the record", NSArray::arrayWithObject(inet6("fe80::1")), ""},
    };
    // The order matters: the last case starts with the record of the second, so its empty result
    // proves a removal.
    for (const Case& test : cases) {
        URLSetAddressesForHost_port(NS("desk.local"), 8443, test.addresses);
        EXPECT_EQ(URLConnectEntryForHost_port("desk.local", 8443), test.entry) << test.what;
    }
}

TEST(URLHostAddresses, MatchesTheHostWithoutCaseOrFinalDotAndOnlyOnItsPort) {
    URLSetAddressesForHost_port(NS("Printer.Local."), 631, NSArray::arrayWithObject(inet("127.0.0.2")));
    EXPECT_EQ(URLConnectEntryForHost_port("printer.local", 631), "printer.local:631:127.0.0.2");
    EXPECT_EQ(URLConnectEntryForHost_port("PRINTER.local.", 631), "printer.local:631:127.0.0.2");
    EXPECT_EQ(URLConnectEntryForHost_port("printer.local", 632), "");
    EXPECT_EQ(URLConnectEntryForHost_port("other.local", 631), "");
    // An empty array removes the record, though it was made under another spelling.
    URLSetAddressesForHost_port(NS("printer.local"), 631, NSArray::array());
    EXPECT_EQ(URLConnectEntryForHost_port("printer.local", 631), "");
}
