/*
 * Drives descriptor sources through the current thread's run loop with real pipes and socket
 * pairs, and checks which events reach the callback, in which mode and how often. pump runs a pass
 * that does not wait; runUntilHandled waits without a limit, so a second thread has to supply what
 * ends it. Callbacks refer to locals of a test, so sources are invalidated before those locals go.
 * The last test leaves descriptors aside and runs a mode until a condition holds, on a virtual
 * clock.
 */
#include <gtest/gtest.h>

#include <array>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/Foundation/Foundation.h"
#include "platform/Foundation/VirtualClock.h"

namespace {

// A limit in the distant past allows one pass without waiting. The result tells whether the mode
// had input, not whether a callback ran: an idle pipe still gives true.
bool pump(NSString* mode = NSDefaultRunLoopMode) {
    return NSRunLoop::currentRunLoop()->runMode_beforeDate(mode, NSDate::distantPast());
}

bool runUntilHandled() {
    return NSRunLoop::currentRunLoop()->runMode_beforeDate(NSDefaultRunLoopMode, NSDate::distantFuture());
}

// Both ends of a pipe or a socket pair, closed at the end of the test.
struct DescriptorPair {
    std::array<int, 2> ends{-1, -1};
    ~DescriptorPair() {
        for (int end : ends)
            if (end >= 0)
                close(end);
    }
    void closeEnd(int index) {
        close(ends[index]);
        // The -1 keeps the destructor from closing the number a second time, when it may already
        // belong to another descriptor.
        ends[index] = -1;
    }
};

void writeText(int descriptor, const std::string& text) {
    ASSERT_EQ(::write(descriptor, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

std::string readText(int descriptor) {
    char buffer[256];
    ssize_t count = ::read(descriptor, buffer, sizeof buffer);
    // End of stream (0) and a failed read (-1) both come back as an empty string.
    return count > 0 ? std::string(buffer, static_cast<size_t>(count)) : std::string();
}

// Records each callback's events and what it read, on which thread.
struct Reader {
    std::vector<uint32_t> events;
    std::string text;
    bool allOnMainThread = true;
    bool consume = true;
    Ref<NSRunLoopDescriptorSource> source;

    // The callback holds this, so a Reader has to stay where it was built. The source is the last
    // member, so the fields its callback writes are set up first.
    Reader(int descriptor, uint32_t wanted)
        : source(make<NSRunLoopDescriptorSource>(descriptor, wanted, [this](NSRunLoopDescriptorSource* s, uint32_t e) {
              events.push_back(e);
              allOnMainThread = allOnMainThread && NSThread::isMainThread();
              if (consume && (e & NSRunLoopDescriptorReadable))
                  text += readText(s->descriptor());
          })) {}
    // The run loop may still hold the source after the Reader has gone; invalidating drops the
    // callback and with it the pointer to this.
    ~Reader() { source->invalidate(); }
};

}  // namespace

TEST(NSRunLoopDescriptorSource, APipeWakesAWaitingLoopAndIsReportedUntilDrained) {
    DescriptorPair pipeEnds;
    ASSERT_EQ(pipe2(pipeEnds.ends.data(), O_CLOEXEC), 0);
    // Declared after pipeEnds and so destroyed first: the source is invalid before its descriptor
    // is closed.
    Reader reader(pipeEnds.ends[0], NSRunLoopDescriptorReadable);
    Ref<NSRunLoop> loop = NSRunLoop::currentRunLoop();
    loop->addDescriptorSource_forMode(reader.source, NSDefaultRunLoopMode);

    EXPECT_TRUE(pump()) << "a mode with a descriptor has input";
    EXPECT_TRUE(reader.events.empty()) << "nothing written, nothing reported";

    // The loop waits without a limit: only the descriptor becoming readable ends the run.
    std::thread writer([&] { writeText(pipeEnds.ends[1], "first"); });
    EXPECT_TRUE(runUntilHandled());
    writer.join();
    EXPECT_EQ(reader.text, "first");
    EXPECT_TRUE(reader.allOnMainThread);

    // Readiness is level-triggered: what the callback leaves unread is reported again.
    reader.consume = false;
    writeText(pipeEnds.ends[1], "second");
    pump();
    pump();
    // One report came from "first" and one from each of the two passes that left "second" unread.
    EXPECT_EQ(reader.events, (std::vector<uint32_t>{NSRunLoopDescriptorReadable, NSRunLoopDescriptorReadable,
                                                    NSRunLoopDescriptorReadable}));
    reader.consume = true;
    pump();
    EXPECT_EQ(reader.text, "firstsecond");

    // The writer going away is reported as a hang-up, and reading then finds the end.
    reader.events.clear();
    pipeEnds.closeEnd(1);
    EXPECT_TRUE(pump());
    ASSERT_EQ(reader.events.size(), 1u);
    EXPECT_TRUE(reader.events[0] & NSRunLoopDescriptorHangUp);
    EXPECT_EQ(readText(pipeEnds.ends[0]), "");
}

TEST(NSRunLoopDescriptorSource, InterestInReadingAndWritingChangesPerDescriptor) {
    // The shape of a network transfer engine's socket callback: write a request while the
    // socket takes it, then wait only for the answer.
    DescriptorPair sockets;
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets.ends.data()), 0);
    std::vector<std::string> calls;
    uint32_t lastEvents = 0;
    Ref<NSRunLoopDescriptorSource> source = make<NSRunLoopDescriptorSource>(
        sockets.ends[0], NSRunLoopDescriptorWritable, [&](NSRunLoopDescriptorSource* s, uint32_t events) {
            lastEvents = events;
            if (events & NSRunLoopDescriptorWritable) {
                calls.push_back("write");
                writeText(s->descriptor(), "request");
                // Without this change the socket, still writable, would be reported again in the
                // next pass. events keeps the value passed in, so the branch below does not run in
                // this call.
                s->setEvents(NSRunLoopDescriptorReadable);
            }
            if (events & NSRunLoopDescriptorReadable)
                calls.push_back("read " + readText(s->descriptor()));
        });
    Ref<NSRunLoop> loop = NSRunLoop::currentRunLoop();
    loop->addDescriptorSource_forMode(source, NSRunLoopCommonModes);

    pump();
    pump();
    EXPECT_EQ(calls.size(), 1u) << "a writable socket no longer reports once only reading is wanted";
    EXPECT_EQ(readText(sockets.ends[1]), "request");
    writeText(sockets.ends[1], "answer");
    EXPECT_TRUE(pump(UITrackingRunLoopMode)) << "the common modes include tracking";
    EXPECT_EQ(calls, (std::vector<std::string>{"write", "read answer"}));

    // Waiting for nothing polls nothing, not even a hang-up; a change from another thread
    // reaches the loop while it waits.
    source->setEvents(0);
    sockets.closeEnd(1);
    pump();
    EXPECT_EQ(calls.size(), 2u);
    // The change may land before the run starts or during its wait; the closed peer is reported
    // either way.
    std::thread changer([&] { source->setEvents(NSRunLoopDescriptorReadable); });
    EXPECT_TRUE(runUntilHandled());
    changer.join();
    // The peer's close makes the socket readable at its end, so the read gives no text and the
    // call is logged as "read " with nothing after it.
    EXPECT_EQ(calls, (std::vector<std::string>{"write", "read answer", "read "}));
    EXPECT_EQ(lastEvents, NSRunLoopDescriptorReadable | NSRunLoopDescriptorHangUp);
    source->invalidate();
}

TEST(NSRunLoopDescriptorSource, ModesRemovalAndInvalidationDecideWhatIsPolled) {
    DescriptorPair pipeEnds;
    ASSERT_EQ(pipe2(pipeEnds.ends.data(), O_CLOEXEC), 0);
    Reader reader(pipeEnds.ends[0], NSRunLoopDescriptorReadable);
    reader.consume = false;
    Ref<NSRunLoop> loop = NSRunLoop::currentRunLoop();
    loop->addDescriptorSource_forMode(reader.source, UITrackingRunLoopMode);
    writeText(pipeEnds.ends[1], "x");

    EXPECT_FALSE(pump()) << "the default mode has nothing to run";
    EXPECT_TRUE(pump(UITrackingRunLoopMode));
    EXPECT_EQ(reader.events.size(), 1u);
    // The unread "x" would be reported again if the source were still polled, so the false result
    // and the unchanged count show that the removal took effect.
    loop->removeDescriptorSource_forMode(reader.source, UITrackingRunLoopMode);
    EXPECT_FALSE(pump(UITrackingRunLoopMode));
    EXPECT_EQ(reader.events.size(), 1u);

    // Invalidating from another thread ends a wait that nothing else would end.
    ASSERT_EQ(readText(pipeEnds.ends[0]), "x");
    // With the pipe drained, the descriptor itself cannot end the run below.
    loop->addDescriptorSource_forMode(reader.source, NSDefaultRunLoopMode);
    std::thread invalidator([&] { reader.source->invalidate(); });
    runUntilHandled();
    invalidator.join();
    writeText(pipeEnds.ends[1], "y");
    EXPECT_FALSE(pump()) << "an invalid source is dropped";
    EXPECT_EQ(reader.events.size(), 1u);
}

TEST(NSRunLoopDescriptorSource, ACallbackSpinningANestedLoopIsNotCalledAgainInside) {
    DescriptorPair pipeEnds;
    ASSERT_EQ(pipe2(pipeEnds.ends.data(), O_CLOEXEC), 0);
    Ref<NSRunLoop> loop = NSRunLoop::currentRunLoop();
    int calls = 0;
    bool nestedRan = false;
    Ref<NSRunLoopDescriptorSource> source = make<NSRunLoopDescriptorSource>(
        pipeEnds.ends[0], NSRunLoopDescriptorReadable, [&](NSRunLoopDescriptorSource*, uint32_t) {
            ++calls;
            // The descriptor is still readable here; the nested run handles its perform only.
            loop->performInModes_block(NSArray::arrayWithObject(UITrackingRunLoopMode), [&] { nestedRan = true; });
            // The source is in the common modes and "z" is unread, so polling it here would call
            // this callback again and raise calls to 2. The perform ends this run, which has no
            // time limit.
            loop->runMode_beforeDate(UITrackingRunLoopMode, NSDate::distantFuture());
        });
    loop->addDescriptorSource_forMode(source, NSRunLoopCommonModes);
    writeText(pipeEnds.ends[1], "z");
    EXPECT_TRUE(pump());
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(nestedRan);
    source->invalidate();
}

TEST(NSRunLoop, RunsAModeUntilAConditionHolds) {
    VirtualClock clock(0);
    Ref<NSRunLoop> loop = NSRunLoop::currentRunLoop();
    std::string stages;
    Ref<NSRunLoopObserver> recorder = make<NSRunLoopObserver>(
        NSRunLoopEntry | NSRunLoopExit, true, 0,
        [&](NSRunLoopObserver*, NSRunLoopActivity activity) { stages += activity == NSRunLoopEntry ? 'E' : 'X'; });
    loop->addObserver_forMode(recorder, NSDefaultRunLoopMode);

    // The condition is checked before any pass, so one that already holds gives true even in a
    // mode without input.
    EXPECT_TRUE(loop->runMode_untilCondition_beforeDate(NSDefaultRunLoopMode, [] { return true; }, nullptr));
    EXPECT_FALSE(loop->runMode_untilCondition_beforeDate(NSDefaultRunLoopMode, [] { return false; }, nullptr))
        << "a mode with nothing to run cannot make the condition hold";
    EXPECT_EQ(stages, "") << "neither call ran a pass";

    // A timer firing does not end a run, but it can make the condition hold.
    int ticks = 0;
    Ref<NSTimer> timer = NSTimer::scheduledTimerWithTimeInterval_repeats_block(1, true, [&](NSTimer*) { ++ticks; });
    // Moves the virtual clock to the timer's next fire date at the end of a pass, so the next pass
    // finds a tick due and no real time is spent.
    Ref<NSRunLoopObserver> passTime = make<NSRunLoopObserver>(
        NSRunLoopBeforeWaiting, true, 0,
        [&](NSRunLoopObserver*, NSRunLoopActivity) { clock.set(timer->fireDate()->timeIntervalSinceReferenceDate()); });
    loop->addObserver_forMode(passTime, NSDefaultRunLoopMode);
    EXPECT_TRUE(loop->runMode_untilCondition_beforeDate(NSDefaultRunLoopMode, [&] { return ticks == 3; }, nullptr));
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(stages, "EX") << "one run, ended by the condition";

    EXPECT_FALSE(loop->runMode_untilCondition_beforeDate(
        NSDefaultRunLoopMode, [] { return false; }, NSDate::dateWithTimeIntervalSinceReferenceDate(5.5)));
    // The clock reaches 4 and 5, giving two more ticks, then jumps to 6, which is past 5.5, so the
    // sixth tick is not made.
    EXPECT_EQ(ticks, 5) << "the limit date ends a run whose condition never holds";
    passTime->invalidate();
    recorder->invalidate();
    timer->invalidate();
}
