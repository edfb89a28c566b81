// Publishing, browsing, resolving and monitoring against the real mDNS daemon, started privately
// when none answers.
#include <gtest/gtest.h>
#include <netinet/in.h>

#include <cstring>

#include <string>
#include <vector>

#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSNetServiceBrowser.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/TestSupport/PrivateMDNSDaemon.h"

namespace {

NSString* const testType = NS("_vornixtest._tcp.");

// Turns each callback into a line of text such as "published beacon-42", so that a test can wait
// for an event and compare or count it as a string. It serves both as service and as browser
// delegate, so one recorder can follow a service from search to monitoring in a single list.
struct ServiceRecorder : NSNetServiceDelegate, NSNetServiceBrowserDelegate {
    std::vector<std::string> events;
    std::vector<Ref<NSNetService>> found;
    // The raw bytes of the latest monitored record; the event line carries only the service's
    // name, not which record came.
    std::string lastRecord;

    void netServiceDidPublish(NSNetService* service) override { events.push_back("published " + name(service)); }
    void netService_didNotPublish(NSNetService* service, NSDictionary* error) override {
        events.push_back("not published " + name(service) + " " + code(error));
    }
    void netServiceDidResolveAddress(NSNetService* service) override { events.push_back("resolved " + name(service)); }
    void netService_didNotResolve(NSNetService* service, NSDictionary* error) override {
        events.push_back("not resolved " + name(service) + " " + code(error));
    }
    void netService_didUpdateTXTRecordData(NSNetService* service, NSData* data) override {
        lastRecord = std::string(data->view());
        events.push_back("record " + name(service));
    }
    void netServiceBrowser_didFindService_moreComing(NSNetServiceBrowser*, NSNetService* service, bool) override {
        // Holds a reference, so the service stays usable after the browser has forgotten it.
        found.push_back(Ref<NSNetService>(service));
        events.push_back("found " + name(service));
    }
    void netServiceBrowser_didRemoveService_moreComing(NSNetServiceBrowser*, NSNetService* service, bool) override {
        events.push_back("removed " + name(service));
    }
    void netServiceBrowser_didNotSearch(NSNetServiceBrowser*, NSDictionary* error) override {
        events.push_back("not searching " + code(error));
    }

    static std::string name(NSNetService* service) { return service->name()->UTF8String(); }
    static std::string code(NSDictionary* error) {
        return cast<NSNumber>(error->objectForKey(NSNetServicesErrorCode))->stringValue()->UTF8String();
    }
    // Matches the whole line, so for failures the error code has to agree as well.
    bool saw(const std::string& event) const { return std::find(events.begin(), events.end(), event) != events.end(); }
};

// Callbacks arrive on this thread's run loop, so a test has to run the loop to receive them;
// sleeping would not do. The default of 15 seconds is only an upper limit, as the wait ends once
// the condition holds.
bool runUntil(const std::function<bool()>& condition, NSTimeInterval seconds = 15) {
    return NSRunLoop::currentRunLoop()->runMode_untilCondition_beforeDate(
        NSDefaultRunLoopMode, condition, NSDate::dateWithTimeIntervalSinceNow(seconds));
}

// The process id keeps test runs on the same machine from claiming each other's names.
std::string uniqueName(const char* base) { return std::string(base) + "-" + std::to_string(getpid()); }

// Builds a record with the single key "v", so that records differ only in that value.
Ref<NSData> record(const char* value) {
    return NSNetService::dataFromTXTRecordDictionary(NSDictionary::dictionaryWithObject_forKey(
        NSString::stringWithUTF8String(value), NS("v")));
}

// GoogleTest makes a new fixture for each test, so each has its own daemon helper. A failed
// assertion in SetUp keeps the test body from running.
class NetService_Integration : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(_daemon.ready()) << _daemon.failure(); }

    vorn_test::PrivateMDNSDaemon _daemon;
};

}  // namespace

// Follows one service through its whole life, with the publisher and the watcher as separate
// recorders. Each step waits for the event of the one before, since the daemon answers
// asynchronously.
TEST_F(NetService_Integration, PublishedServiceIsFoundResolvedMonitoredAndRemoved) {
    // Delegates are not owned, so the recorders are declared before the services and the browser
    // and are destroyed after them.
    ServiceRecorder publisher;
    ServiceRecorder watcher;
    std::string name = uniqueName("beacon");
    Ref<NSNetService> service = NSNetService::initWithDomain_type_name_port(
        NS("local."), testType, NSString::stringWithUTF8String(name), 4321);
    // Set before publishing, so that the first announcement already carries the record.
    ASSERT_TRUE(service->setTXTRecordData(record("one")));
    service->setDelegate(&publisher);
    service->publish();
    ASSERT_TRUE(runUntil([&] { return publisher.saw("published " + name); })) << ::testing::PrintToString(publisher.events);

    Ref<NSNetServiceBrowser> browser = make<NSNetServiceBrowser>();
    browser->setDelegate(&watcher);
    browser->searchForServicesOfType_inDomain(testType, NS("local."));
    ASSERT_TRUE(runUntil([&] { return watcher.saw("found " + name); }));
    Ref<NSNetService> seen;
    // The search may also turn up services of this type from elsewhere on the network, so the one
    // published here is picked by name.
    for (NSNetService* candidate : watcher.found)
        if (ServiceRecorder::name(candidate) == name)
            seen = Ref<NSNetService>(candidate);
    EXPECT_STREQ(seen->type()->UTF8String().c_str(), "_vornixtest._tcp.");
    EXPECT_STREQ(seen->domain()->UTF8String().c_str(), "local.");
    // The browser makes its services without a port; only resolving fills it in.
    EXPECT_EQ(seen->port(), -1);

    seen->setDelegate(&watcher);
    seen->resolveWithTimeout(5.0);
    ASSERT_TRUE(runUntil([&] { return watcher.saw("resolved " + name); })) << ::testing::PrintToString(watcher.events);
    EXPECT_EQ(seen->port(), 4321);
    ASSERT_TRUE(seen->hostName());
    // One address of the host, carrying the port.
    ASSERT_EQ(seen->addresses()->count(), 1u);
    NSData* address = cast<NSData>(seen->addresses()->objectAtIndex(0));
    sockaddr_storage socket{};
    // Copying into a sockaddr_storage gives the alignment the casts below need and room for either
    // family; the minimum keeps an overlong value from running past it.
    std::memcpy(&socket, address->bytes(), std::min<size_t>(address->length(), sizeof socket));
    if (socket.ss_family == AF_INET)
        EXPECT_EQ(ntohs(reinterpret_cast<const sockaddr_in*>(&socket)->sin_port), 4321);
    else if (socket.ss_family == AF_INET6)
        EXPECT_EQ(ntohs(reinterpret_cast<const sockaddr_in6*>(&socket)->sin6_port), 4321);
    else
        ADD_FAILURE() << "address family " << socket.ss_family;
    EXPECT_TRUE(seen->TXTRecordData()->isEqualToData(record("one")));

    // Monitoring reports the record as it stands, then each change, once however many
    // interfaces carry it.
    seen->startMonitoring();
    // Compares the bytes rather than waiting for a "record" event, which would look the same for
    // "one" and "two".
    ASSERT_TRUE(runUntil([&] { return watcher.lastRecord == std::string(record("one")->view()); }));
    ASSERT_TRUE(service->setTXTRecordData(record("two")));
    ASSERT_TRUE(runUntil([&] { return watcher.lastRecord == std::string(record("two")->view()); }));
    // The condition never holds, so this simply runs the loop for one second, giving surplus
    // reports time to arrive before the counts below.
    runUntil([] { return false; }, 1.0);
    // One report for "one" and one for "two".
    EXPECT_EQ(std::count(watcher.events.begin(), watcher.events.end(), "record " + name), 2);
    EXPECT_EQ(std::count(watcher.events.begin(), watcher.events.end(), "found " + name), 1);

    service->stop();
    // The removal is reported only when the last sighting is gone, so this also checks that the
    // browser's bookkeeping empties.
    ASSERT_TRUE(runUntil([&] { return watcher.saw("removed " + name); }));
    seen->stopMonitoring();
}

// Covers three failures: a name already taken, a service nobody offers, and a malformed TXT
// record.
TEST_F(NetService_Integration, ReportsCollisionsTimeOutsAndRefusedRecords) {
    ServiceRecorder first;
    ServiceRecorder second;
    Ref<NSString> name = NSString::stringWithUTF8String(uniqueName("taken"));
    Ref<NSNetService> original = NSNetService::initWithDomain_type_name_port(NS("local."), testType, name, 1);
    original->setDelegate(&first);
    original->publish();
    // Waits for any event, so that a failed publication shows up at once in the comparison below
    // instead of as a time-out.
    ASSERT_TRUE(runUntil([&] { return !first.events.empty(); }));
    EXPECT_EQ(first.events.front(), "published " + std::string(name->UTF8String()));

    // Same name, type and domain as the original, which is still published; only the port differs.
    Ref<NSNetService> copy = NSNetService::initWithDomain_type_name_port(NS("local."), testType, name, 2);
    copy->setDelegate(&second);
    copy->publish();
    ASSERT_TRUE(runUntil([&] { return !second.events.empty(); }));
    // -72001 is NSNetServicesCollisionError.
    EXPECT_EQ(second.events.front(), "not published " + std::string(name->UTF8String()) + " -72001");

    Ref<NSNetService> nowhere = NSNetService::initWithDomain_type_name(NS("local."), testType, NS("nobody-here"));
    nowhere->setDelegate(&second);
    nowhere->resolveWithTimeout(0.5);
    // Searches the whole list because this recorder already holds the collision. -72007 is
    // NSNetServicesTimeoutError, due after half a second and so well within the wait.
    ASSERT_TRUE(runUntil([&] { return second.saw("not resolved nobody-here -72007"); }))
        << ::testing::PrintToString(second.events);

    // The length byte announces 9 characters but only the 5 of "short" follow, so the data is not
    // a run of length-prefixed strings.
    EXPECT_FALSE(original->setTXTRecordData(NSData::dataWithBytes_length("\x09short", 6)));
}
