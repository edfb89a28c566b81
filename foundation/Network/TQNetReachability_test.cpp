/*
 * Runs the monitor against a fake flag source instead of the real network. A change made through
 * set() calls the platform's watching callback, waits for the run loop and ends in a recorder, so
 * the tests decide when reports go out by running the loop themselves. The fixture installs a new
 * source for each test and removes it afterwards; the source's counts of starts and stops show
 * when the monitor's callback is in place.
 */
#include "foundation/Network/TQNetReachability.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Foundation/Foundation.h"

namespace {

// Flags set by the test per destination ("0.0.0.0", "169.254.0.0", a host name); a destination
// without flags cannot be read.
class FakeFlagSource : public SCNetworkReachabilityFlagSource {
public:
    bool flagsForTarget(SCNetworkReachability* target, SCNetworkReachabilityFlags* flags) override {
        std::lock_guard guard(_lock);
        std::string name = nameOf(target);
        // Noted before the lookup, so a destination without flags is recorded too.
        asked.push_back(name);
        auto found = _flags.find(name);
        if (found == _flags.end())
            return false;
        *flags = found->second;
        return true;
    }
    void startWatching(std::function<void()> changed) override {
        std::lock_guard guard(_lock);
        ++starts;
        _changed = std::move(changed);
    }
    void stopWatching() override {
        std::lock_guard guard(_lock);
        ++stops;
        _changed = nullptr;
    }

    void set(const std::string& name, uint32_t flags) {
        std::function<void()> changed;
        {
            std::lock_guard guard(_lock);
            _flags[name] = static_cast<SCNetworkReachabilityFlags>(flags);
            // Copied under the lock and called after its release: a callback that asked this
            // source for flags would otherwise block on the same mutex.
            changed = _changed;
        }
        if (changed)
            changed();
    }

    std::vector<std::string> asked;
    int starts = 0;
    int stops = 0;

private:
    static std::string nameOf(SCNetworkReachability* target) {
        // Targets made from a name are known by it; the others are read as IPv4, the one kind of
        // address these tests use.
        if (!target->hostName().empty())
            return target->hostName();
        char text[INET6_ADDRSTRLEN] = "";
        const auto& address = reinterpret_cast<const sockaddr_in&>(target->address());
        inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
        return text;
    }

    std::mutex _lock;
    std::map<std::string, SCNetworkReachabilityFlags> _flags;
    std::function<void()> _changed;
};

// Keeps three parallel lists: the same index in each belongs to one report.
class Recorder : public TQNetReachabilityDelegate {
public:
    void reachabilityDidUpdate_reachable_usingCell(TQNetReachability* reachability, bool reachable,
                                                   bool usingCell) override {
        reports.push_back(std::string(reachable ? "reachable" : "unreachable") + (usingCell ? " cell" : ""));
        monitors.push_back(reachability);
        threads.push_back(std::this_thread::get_id());
    }
    std::vector<std::string> reports;
    std::vector<TQNetReachability*> monitors;
    std::vector<std::thread::id> threads;
};

// Plain integers, so that the cases can combine them with |; set() casts the result back to the
// flags type.
constexpr uint32_t Reachable = kSCNetworkReachabilityFlagsReachable;
constexpr uint32_t ConnectionRequired = kSCNetworkReachabilityFlagsConnectionRequired;
constexpr uint32_t Cell = kSCNetworkReachabilityFlagsIsWWAN;

void runPendingReports() {
    // The limit already lies in the past, so the loop handles what is waiting and returns without
    // blocking. The default mode is one of the common modes in which the monitor is scheduled.
    NSRunLoop::currentRunLoop()->runMode_beforeDate(NSDefaultRunLoopMode, NSDate::dateWithTimeIntervalSinceNow(-1));
}

class TQNetReachabilityTest : public testing::Test {
protected:
    void SetUp() override { SCNetworkReachabilitySetFlagSource(source); }
    void TearDown() override { SCNetworkReachabilitySetFlagSource(nullptr); }
    std::shared_ptr<FakeFlagSource> source = std::make_shared<FakeFlagSource>();
};

}  // namespace

TEST_F(TQNetReachabilityTest, WatchesTheDestinationItWasMadeFor) {
    EXPECT_FALSE(TQNetReachability::initWithHostName(NS("")));
    EXPECT_FALSE(TQNetReachability::initWithHostName(nullptr));
    EXPECT_FALSE(TQNetReachability::initWithAddress(nullptr));

    // The answers are thrown away; the calls are made so that the source notes which destination
    // it was asked about.
    TQNetReachability::initWithDefaultRoute(true)->isReachable();
    TQNetReachability::initWithDefaultRoute(false)->isReachable();
    TQNetReachability::initWithIPv4Address(0x7f000001)->isReachable();
    TQNetReachability::initWithHostName(NS("sync.example.com"))->isReachable();
    EXPECT_EQ(source->asked, (std::vector<std::string>{"0.0.0.0", "169.254.0.0", "127.0.0.1", "sync.example.com"}));
}

TEST_F(TQNetReachabilityTest, ReadsReachableAndCellularFromTheFlags) {
    struct Case {
        uint32_t flags;
        bool reachable;
        bool usingCell;
    };
    Ref<TQNetReachability> monitor = TQNetReachability::initWithDefaultRoute(true);
    // ConnectionRequired turns off reachable but leaves cellular alone, while Cell without
    // Reachable turns off both.
    for (const Case& c : {Case{Reachable, true, false}, Case{Reachable | Cell, true, true},
                          Case{Reachable | ConnectionRequired, false, false},
                          Case{Reachable | ConnectionRequired | Cell, false, true}, Case{Cell, false, false},
                          Case{0, false, false}}) {
        source->set("0.0.0.0", c.flags);
        EXPECT_EQ(monitor->isReachable(), c.reachable) << c.flags;
        EXPECT_EQ(monitor->isUsingCell(), c.usingCell) << c.flags;
        EXPECT_NE(monitor->description()->UTF8String().find(c.reachable ? " reachable:1>" : " reachable:0>"),
                  std::string::npos);
    }
    Ref<TQNetReachability> unreadable = TQNetReachability::initWithHostName(NS("nowhere.example"));
    EXPECT_FALSE(unreadable->isReachable());
    EXPECT_FALSE(unreadable->isUsingCell());
    // Searching backwards from position 0 can match at the start alone, so this tests for a
    // prefix.
    EXPECT_EQ(unreadable->description()->UTF8String().rfind("<TQNetReachability:0x", 0), 0u);
}

TEST_F(TQNetReachabilityTest, ReportsChangesOnTheRunLoopOfTheThreadThatMadeIt) {
    source->set("0.0.0.0", Reachable);
    Ref<TQNetReachability> monitor = TQNetReachability::initWithDefaultRoute(true);
    Recorder first, second;
    monitor->setDelegate(&first);
    // Takes the path of a replaced delegate, so the start count stays at one.
    monitor->setDelegate(&first);
    EXPECT_EQ(source->starts, 1) << "the callback is installed once";

    // The join makes sure the change is complete before the check, so an empty list means a
    // waiting report and not a change still to come.
    std::thread([&] { source->set("0.0.0.0", Reachable | Cell); }).join();
    EXPECT_TRUE(first.reports.empty()) << "reports wait for the monitor's run loop";
    runPendingReports();
    source->set("0.0.0.0", Reachable | Cell);  // unchanged: no report
    runPendingReports();
    EXPECT_EQ(first.reports, std::vector<std::string>{"reachable cell"});
    EXPECT_EQ(first.monitors, std::vector<TQNetReachability*>{monitor.get()});
    EXPECT_EQ(first.threads, std::vector<std::thread::id>{std::this_thread::get_id()});

    monitor->setDelegate(&second);
    source->set("0.0.0.0", 0);
    runPendingReports();
    EXPECT_EQ(second.reports, std::vector<std::string>{"unreachable"});
    EXPECT_EQ(first.reports.size(), 1u);

    // The change is made while the delegate is still set, but the loop runs after the delegate is
    // gone.
    source->set("0.0.0.0", Reachable);
    monitor->setDelegate(nullptr);
    monitor->setDelegate(nullptr);
    runPendingReports();
    EXPECT_EQ(second.reports.size(), 1u) << "a report queued before the delegate went is dropped";
    EXPECT_EQ(source->stops, 1);

    monitor->setDelegate(&first);
    // One start for the first delegate and one now: the switch to the second recorder added none.
    EXPECT_EQ(source->starts, 2);
    // Drops the last reference, so the destructor runs here and stops the reports while a delegate
    // is still set.
    monitor = nullptr;
    EXPECT_EQ(source->stops, 2) << "teardown stops the reports";
}
