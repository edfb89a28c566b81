// Sync peers on a real mDNS daemon: the browser keeps only the configured server, follows the
// tails it announces, resolves it for a sync with its certificate pinned to its identifier and
// shows it offline when it leaves; the registration's record is what the daemon's own browser
// reads.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include "file-store/TQSDAVFileManager.h"
#include "foundation/Preferences/TQPreference.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Foundation/TestSupport/PrivateMDNSDaemon.h"
#include "sync/Bonjour/TestSupport/BrowserEntries.h"
#include "sync/Bonjour/XMLSyncServerCertificatePins.h"
#include "sync/Bonjour/XMLSyncServiceBrowser.h"
#include "sync/Bonjour/XMLSyncServiceRegistration.h"
#include "sync/Bonjour/XMLSyncTXTRecord.h"
#include "sync/Manager/XMLSyncManager.h"
#include "sync/XMLData/XMLDataErrors.h"

namespace {

// Runs the current run loop until the condition holds or the deadline passes, so that discovery
// callbacks get their turns while a test waits. A condition that is always false makes this a
// plain pause of the given length.
bool runLoopUntil(const std::function<bool()>& condition, NSTimeInterval seconds = 15) {
    return NSRunLoop::currentRunLoop()->runMode_untilCondition_beforeDate(
        NSDefaultRunLoopMode, condition, NSDate::dateWithTimeIntervalSinceNow(seconds));
}

// The process id keeps names and identifiers of test processes running side by side apart: "srv"
// in process 42 becomes "srv42".
std::string unique(const char* base) { return std::string(base) + std::to_string(getpid()); }

// The record is set before publishing, so the first announcement already carries it. The caller
// holds the returned service, to change its record or stop it later.
Ref<NSNetService> publish(const std::string& name, NSInteger port, NSDictionary* record) {
    Ref<NSNetService> service = NSNetService::initWithDomain_type_name_port(
        XMLSyncServiceDomain, XMLSyncServiceType, NSString::stringWithUTF8String(name), port);
    EXPECT_TRUE(service->setTXTRecordData(XMLSyncTXTRecordDataFromDictionary(record, false)));
    service->publish();
    return service;
}

Ref<NSDictionary> record(std::initializer_list<std::pair<const char*, const char*>> entries) {
    Ref<NSMutableDictionary> dictionary = NSMutableDictionary::dictionary();
    // The pairs read key first, then value, while setObject_forKey takes the value first.
    for (const auto& [key, value] : entries)
        dictionary->setObject_forKey(NSString::stringWithUTF8String(value), NSString::stringWithUTF8String(key));
    return dictionary;
}

// Copies into a sorted set, so that comparisons do not depend on the order of NSSet and failures
// print legibly.
std::set<std::string> texts(NSSet* set) {
    std::set<std::string> result;
    for (NSObject* member : *set)
        result.insert(cast<NSString>(member)->UTF8String());
    return result;
}

using bonjour_test::entryNames;

class SyncPeers_Integration : public ::testing::Test {
protected:
    // The process keeps one connection to the daemon, and the shared browser lives for the process.
    static vorn_test::PrivateMDNSDaemon& daemon() { return vorn_test::sharedMDNSDaemon(); }
    // A fatal failure here keeps the test body from running, so no test waits out its timeouts
    // against a daemon that did not start.
    void SetUp() override { ASSERT_TRUE(daemon().ready()) << daemon().failure(); }
    // These preferences outlive a test in the process. A server or pin left behind would show up
    // in the next test as an offline entry or a certificate already pinned.
    void TearDown() override {
        for (NSString* key : {XMLSyncRemoteDatabaseURIPreference, XMLSyncServiceCachedServerEntryPreference,
                              XMLSyncServiceCertificatePinsPreference})
            TQPreference::preferenceForKey(key)->restoreDefaultValue();
    }
};

}  // namespace

// Publishes five services of which two should pass: both name the wanted server under "s" alone.
// The others name another server, carry both keys or carry neither, and each has a tail of its own
// that would show up in the union if it were let in.
TEST_F(SyncPeers_Integration, ABrowserKeepsOnlyItsServerAndFollowsItsTails) {
    std::string identifier = unique("srv");
    Ref<NSString> serverIdentifier = NSString::stringWithUTF8String(identifier);
    Ref<NSNetService> first = publish(unique("first-"), 4431, record({{"s", identifier.c_str()}, {"t", "aaa,bbb"}}));
    // The second item is not a valid identifier; the union expected below holds "ccc" but nothing
    // of it.
    Ref<NSNetService> second = publish(unique("second-"), 4432, record({{"s", identifier.c_str()}, {"t", "ccc,not an id"}}));
    Ref<NSNetService> other = publish(unique("other-"), 4433, record({{"s", "someone-else"}, {"t", "zzz"}}));
    Ref<NSNetService> both = publish(unique("both-"), 4434, record({{"s", identifier.c_str()}, {"c", identifier.c_str()}, {"t", "yyy"}}));
    Ref<NSNetService> neither = publish(unique("neither-"), 4435, record({{"t", "xxx"}}));

    Ref<XMLSyncServiceBrowser> browser = XMLSyncServiceBrowser::initServerBrowser(serverIdentifier);
    std::set<std::string> twoServers{unique("first-"), unique("second-")};
    ASSERT_TRUE(runLoopUntil([&] { return entryNames(browser) == twoServers; })) << ::testing::PrintToString(entryNames(browser));
    EXPECT_EQ(texts(browser->tailIdentifiers()), (std::set<std::string>{"aaa", "bbb", "ccc"}));
    // An absence cannot be waited for, so the run loop gets one more second in which an unwanted
    // service could still resolve before the names are compared again.
    runLoopUntil([] { return false; }, 1.0);
    EXPECT_EQ(entryNames(browser), twoServers) << "services of other servers, or with both or neither key, are ignored";

    // A change of one server's record updates the tails; a record that turns to another server
    // drops its entry.
    ASSERT_TRUE(first->setTXTRecordData(XMLSyncTXTRecordDataFromDictionary(record({{"s", identifier.c_str()}, {"t", "aaa,eee"}}), false)));
    // "bbb" has gone and "eee" has come, while "ccc" stays because the second server still
    // announces it: the union is rebuilt from every entry.
    ASSERT_TRUE(runLoopUntil([&] { return texts(browser->tailIdentifiers()) == std::set<std::string>{"aaa", "ccc", "eee"}; }))
        << ::testing::PrintToString(texts(browser->tailIdentifiers()));
    // The new record still announces "ccc" but names another server, so _acceptedRecord turns it
    // down and the tail leaves together with the entry.
    ASSERT_TRUE(second->setTXTRecordData(XMLSyncTXTRecordDataFromDictionary(record({{"s", "someone-else"}, {"t", "ccc"}}), false)));
    ASSERT_TRUE(runLoopUntil([&] { return entryNames(browser) == std::set<std::string>{unique("first-")}; }));
    EXPECT_EQ(texts(browser->tailIdentifiers()), (std::set<std::string>{"aaa", "eee"}));

    first->stop();
    // The set becomes empty, with no offline entry, because a browser of one server does not keep
    // the cached one. The tails need no wait of their own, as the removal callback updates them
    // after the entries.
    ASSERT_TRUE(runLoopUntil([&] { return browser->entries()->count() == 0; }));
    EXPECT_EQ(browser->tailIdentifiers()->count(), 0u);
    browser->invalidate();
}

// Follows one server through a whole cycle in the shared browser: found, resolved for a sync,
// pinned, gone and back again.
TEST_F(SyncPeers_Integration, ResolvingPinsTheServerAndLeavesAnOfflineEntryWhenItGoes) {
    std::string identifier = unique("pinned");
    Ref<NSString> serverIdentifier = NSString::stringWithUTF8String(identifier);
    Ref<NSURL> clientURI = XMLSyncManager::syncURIWithBonjourIdentifier_isServer(serverIdentifier, false);
    // The same URI with a trailing slash, used in some of the lookups to show that both spellings
    // find the entry.
    Ref<NSURL> slashed = NSURL::URLWithString(NSString::stringWithFormat(NS("%@/"), clientURI->absoluteString()));
    std::string name = unique("desk-");
    Ref<NSNetService> server = publish(name, 4441, record({{"s", identifier.c_str()}}));

    XMLSyncServiceBrowser* browser = XMLSyncServiceBrowser::allServersBrowser();
    // Waits for an entry with a host name, which is what resolveClientURI needs in order to return
    // a URL.
    ASSERT_TRUE(runLoopUntil([&] { return browser->entryForClientURI(slashed) != nullptr; }));
    Ref<NSURL> url = browser->resolveClientURI(clientURI);
    ASSERT_TRUE(url);
    EXPECT_STREQ(url->scheme()->UTF8String().c_str(), "https");
    EXPECT_TRUE(url->absoluteString()->hasSuffix(NS(":4441/Vornix.vornx"))) << url->absoluteString()->UTF8String();
    // No certificate has been presented yet, so the host is trusted without a fingerprint and
    // nothing is pinned.
    EXPECT_TRUE(TQSDAVFileManager::isTrustedHost(url->host()));
    EXPECT_STREQ(browser->serverNameForURI(slashed)->UTF8String().c_str(), name.c_str());

    // Once a certificate is pinned to the identifier, the host is trusted with it alone.
    XMLSyncPinServerCertificate(serverIdentifier, NS("00ff"));
    // The second resolve finds the pin and passes it on, which replaces the open trust that the
    // first one gave the host.
    ASSERT_TRUE(browser->resolveClientURI(clientURI));
    Ref<NSString> pinned = TQSDAVFileManager::trustedFingerprintForHost(url->host());
    EXPECT_TRUE(pinned && pinned->isEqualToString(NS("00ff")));

    // The name expected below comes from the preference that resolveClientURI saved; without a
    // resolve beforehand the set would just become empty.
    server->stop();
    std::string offline = name + " (offline)";
    ASSERT_TRUE(runLoopUntil([&] { return entryNames(browser) == std::set<std::string>{offline}; }))
        << ::testing::PrintToString(entryNames(browser));
    EXPECT_FALSE(browser->entryForClientURI(clientURI)) << "an offline entry has no host to sync with";
    EXPECT_FALSE(browser->resolveClientURI(clientURI));
    EXPECT_STREQ(browser->serverNameForURI(clientURI)->UTF8String().c_str(), offline.c_str());

    // The port differs, but the identifier and so the client URI are the same, and that is what
    // makes the offline entry redundant.
    Ref<NSNetService> back = publish(name, 4442, record({{"s", identifier.c_str()}}));
    ASSERT_TRUE(runLoopUntil([&] { return entryNames(browser) == std::set<std::string>{name}; }))
        << "the cached entry goes once the server resolves again";
    back->stop();
    // Trusted hosts are not among the preferences that TearDown restores, so this one is removed
    // by hand.
    TQSDAVFileManager::removeTrustedHost(url->host());
}

TEST_F(SyncPeers_Integration, TheRegistrationPublishesItsServerAndSortedTails) {
    std::string identifier = unique("home");
    // The identifier at the end of this URI is the one that the registration announces under "c",
    // which the search below looks for.
    TQPreference::preferenceForKey(XMLSyncRemoteDatabaseURIPreference)
        ->setStringValue(NSString::stringWithUTF8String("x-vornix-sync:///client/" + identifier));
    Ref<NSError> error;
    Ref<XMLSyncServiceRegistration> registration =
        XMLSyncServiceRegistration::createClientRegistrationWithTailTransactionIdentifiers_error(
            NSArray::arrayWithObjects({NS("b2"), NS("a1")}), &error);
    ASSERT_TRUE(registration) << error;
    ASSERT_GT(registration->port(), 0);

    auto browsed = [&] {
        // Asks for resolved services in parsable form and exits after the first round. Resolved
        // lines start with "=", and "|| true" keeps the command successful when grep finds nothing
        // yet.
        return vorn_test::commandOutput("avahi-browse -rtp _vornx-sync._tcp 2>/dev/null | grep '^=' | grep 'c=" +
                                        identifier + "' || true");
    };
    // The daemon's browser runs outside this process's run loop: give the publication its turns
    // first.
    runLoopUntil([] { return false; }, 2.0);
    std::string line;
    // The condition stores each output in line, so the checks that follow read the very output
    // that ended the wait.
    ASSERT_TRUE(runLoopUntil([&] { return !(line = browsed()).empty(); })) << vorn_test::commandOutput("avahi-browse -rtp _vornx-sync._tcp");
    EXPECT_NE(line.find("\"t=a1,b2\""), std::string::npos) << line;
    // The semicolons are the field separators; with them the port cannot match as part of a longer
    // number.
    EXPECT_NE(line.find(";" + std::to_string(registration->port()) + ";"), std::string::npos) << line;

    registration->setTailTransactionIdentifiers(NSArray::array());
    runLoopUntil([] { return false; }, 2.0);
    // With no tails the "t" key is left out altogether. The line must also be non-empty, because
    // output without the service would lack "t=" just as well.
    ASSERT_TRUE(runLoopUntil([&] { return (line = browsed()).find("t=") == std::string::npos && !line.empty(); }, 10))
        << line;

    // The published port stays reserved until the registration is invalidated.
    uint16_t port = 0;
    // Asking for the port that the registration holds fails with -1, and the system's EADDRINUSE
    // is found as the underlying error.
    EXPECT_EQ(XMLSyncServiceRegistration::createSocketBoundToLocalPort_requestedPort_error(&port, registration->port(), &error), -1);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 49);
    EXPECT_TRUE(error->domain()->isEqualToString(XMLDataErrorDomain));
    NSError* underlying = cast<NSError>(error->userInfo()->objectForKey(NSUnderlyingErrorKey));
    ASSERT_TRUE(underlying);
    EXPECT_EQ(underlying->code(), EADDRINUSE);
    registration->invalidate();
    // After invalidate() the same port can be bound, and port() still returns its number. The
    // caller owns the new socket and closes it.
    int socket = XMLSyncServiceRegistration::createSocketBoundToLocalPort_requestedPort_error(&port, registration->port(), &error);
    EXPECT_GE(socket, 0);
    EXPECT_EQ(port, registration->port());
    close(socket);
}
