// Copies of one database in separate processes, announcing through the real mDNS daemon
// (started privately when none answers).
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/Network/TQNetChangeNotifier.h"
#include "foundation/XML/TQXMLIdentifier.h"
#include "platform/Foundation/Foundation.h"
#include "platform/Foundation/NSRunLoopDescriptorSource.h"
#include "platform/Foundation/TestSupport/PrivateMDNSDaemon.h"

namespace {

struct CountingDelegate : TQNetChangeNotifierDelegate {
    int changes = 0;
    int reports = -1;  // where each change is written, in a copy of its own
    void netChangeNotifierNewChange(TQNetChangeNotifier*) override {
        ++changes;
        if (reports >= 0 && write(reports, "s", 1) != 1)
            _exit(3);
    }
};

Ref<NSDate> date(NSTimeInterval seconds) { return NSDate::dateWithTimeIntervalSinceReferenceDate(seconds); }

bool runFor(NSTimeInterval seconds, const std::function<bool()>& condition) {
    return NSRunLoop::currentRunLoop()->runMode_untilCondition_beforeDate(
        NSDefaultRunLoopMode, condition, NSDate::dateWithTimeIntervalSinceNow(seconds));
}

// Another copy of a database, in a process of its own: it announces `changed`, writes "s" to
// its report pipe on every change it hears of, announces `changed` + 100 when it reads "c"
// from its command pipe, and ends when that pipe closes.
struct Copy {
    pid_t pid = -1;
    int commands = -1;
    int reports = -1;

    // A forked copy continues the random sequence of this process: each copy skips as many
    // identifiers as its number, so that the beacons' names differ from this process's one.
    static Copy start(int number, const std::string& uuid, NSTimeInterval lastUpdate, NSTimeInterval changed) {
        int commandPipe[2];
        int reportPipe[2];
        if (pipe(commandPipe) != 0 || pipe(reportPipe) != 0)
            return {};
        pid_t pid = fork();
        if (pid == 0) {
            // A copy that kept another's command pipe open would keep that copy from ending.
            for (int descriptor : parentEnds())
                close(descriptor);
            close(commandPipe[1]);
            close(reportPipe[0]);
            for (int skipped = 0; skipped < number; ++skipped)
                TQXMLCreateRandomIdentifier();
            run(uuid, lastUpdate, changed, commandPipe[0], reportPipe[1]);
        }
        close(commandPipe[0]);
        close(reportPipe[1]);
        fcntl(reportPipe[0], F_SETFL, O_NONBLOCK);
        parentEnds().push_back(commandPipe[1]);
        parentEnds().push_back(reportPipe[0]);
        return {pid, commandPipe[1], reportPipe[0]};
    }

    static std::vector<int>& parentEnds() {
        static std::vector<int> descriptors;
        return descriptors;
    }

    [[noreturn]] static void run(const std::string& uuid, NSTimeInterval lastUpdate, NSTimeInterval changed,
                                 int commands, int reports) {
        CountingDelegate delegate;
        delegate.reports = reports;
        Ref<TQNetChangeNotifier> notifier = TQNetChangeNotifier::initWithUUIDString_lastUpdateDate_delegate(
            NSString::stringWithUTF8String(uuid), date(lastUpdate), &delegate);
        notifier->setLastChangedDate(date(changed));
        bool finished = false;
        Ref<NSRunLoopDescriptorSource> source = make<NSRunLoopDescriptorSource>(
            commands, NSRunLoopDescriptorReadable, [&](NSRunLoopDescriptorSource*, uint32_t) {
                char command = 0;
                if (read(commands, &command, 1) == 1 && command == 'c')
                    notifier->setLastChangedDate(date(changed + 100));
                else
                    finished = true;
            });
        NSRunLoop::currentRunLoop()->addDescriptorSource_forMode(source, NSDefaultRunLoopMode);
        bool ended = runFor(60, [&] { return finished; });
        source->invalidate();
        _exit(ended ? 0 : 2);
    }

    // The changes heard of since the last call.
    int changesHeard() const {
        int count = 0;
        char report = 0;
        while (read(reports, &report, 1) == 1)
            ++count;
        return count;
    }

    void sendCommand() const { ASSERT_EQ(write(commands, "c", 1), 1); }

    // Ends the copy; its exit status.
    int finish() {
        close(commands);
        int status = -1;
        waitpid(pid, &status, 0);
        close(reports);
        std::erase_if(parentEnds(), [this](int descriptor) { return descriptor == commands || descriptor == reports; });
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// The resolved beacons of the change type, as avahi-browse lists them.
std::string browseBeacons() {
    std::string listing;
    FILE* output = popen("avahi-browse -rtp _tqchanges._tcp 2>/dev/null", "r");
    if (!output)
        return listing;
    char buffer[4096];
    size_t read;
    while ((read = fread(buffer, 1, sizeof buffer, output)) > 0)
        listing.append(buffer, read);
    pclose(output);
    return listing;
}

// A resolved line for a beacon of the database with the record: avahi-browse writes ":" in
// names as "\058".
bool listsBeacon(const std::string& listing, const std::string& uuid, const std::string& changed) {
    size_t line = 0;
    while ((line = listing.find("=;", line)) != std::string::npos) {
        std::string text = listing.substr(line, listing.find('\n', line) - line);
        if (text.find(";" + uuid + "\\058") != std::string::npos &&
            text.find(";_tqchanges._tcp;local;") != std::string::npos &&
            text.find(";1234;\"changed=" + changed + "\"") != std::string::npos)
            return true;
        line += 2;
    }
    return false;
}

class NetChangeNotifier_Integration : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(_daemon.ready()) << _daemon.failure(); }

    vorn_test::PrivateMDNSDaemon _daemon;
};

}  // namespace

TEST_F(NetChangeNotifier_Integration, CopiesOfOneDatabaseHearOfEachOthersChangesAndNoOthers) {
    std::string uuid = "vornix-" + std::to_string(getpid()) + "-same";
    std::string otherUUID = "vornix-" + std::to_string(getpid()) + "-other";
    // Forked before this process speaks to the daemon, so that each copy has a connection of its own.
    Copy sameDatabase = Copy::start(1, uuid, 100, 150);
    Copy otherDatabase = Copy::start(2, otherUUID, 100, 500);
    ASSERT_GT(sameDatabase.pid, 0);
    ASSERT_GT(otherDatabase.pid, 0);

    CountingDelegate delegate;
    Ref<TQNetChangeNotifier> notifier = TQNetChangeNotifier::initWithUUIDString_lastUpdateDate_delegate(
        NSString::stringWithUTF8String(uuid), date(200), &delegate);
    notifier->setLastChangedDate(date(300));

    // Every beacon is out with its record, and the other copy heard of this one's change.
    std::string listing;
    int heardBySameDatabase = 0;
    for (int attempt = 0; attempt < 20; ++attempt) {
        runFor(1.0, [] { return false; });
        heardBySameDatabase += sameDatabase.changesHeard();
        listing = browseBeacons();
        if (heardBySameDatabase > 0 && listsBeacon(listing, uuid, "300.000000") &&
            listsBeacon(listing, uuid, "150.000000") && listsBeacon(listing, otherUUID, "500.000000"))
            break;
    }
    EXPECT_TRUE(listsBeacon(listing, uuid, "300.000000")) << listing;
    EXPECT_TRUE(listsBeacon(listing, uuid, "150.000000")) << listing;
    EXPECT_TRUE(listsBeacon(listing, otherUUID, "500.000000")) << listing;
    EXPECT_GT(heardBySameDatabase, 0);

    // The same database's 150 is older than this copy's update at 200, and the other database's
    // 500 is none of its business.
    runFor(2.0, [] { return false; });
    EXPECT_EQ(delegate.changes, 0);
    EXPECT_EQ(notifier->watchedServices()->count(), 1u);

    sameDatabase.sendCommand();
    EXPECT_TRUE(runFor(20, [&] { return delegate.changes > 0; }));

    EXPECT_EQ(otherDatabase.changesHeard(), 0);
    EXPECT_EQ(sameDatabase.finish(), 0);
    EXPECT_EQ(otherDatabase.finish(), 0);
}
