// The first copy of a container against later copies and against whatever else reaches its
// socket, in one process: the first answers on this thread's run loop while the others ask from
// threads of their own (the lock is taken per open file, so a second claim here finds it held).
#include "platform/UIKitHost/SingleCopy.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/TestSupport/ScopedEnvironment.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"

namespace {

// What the first copy heard: each request's URL, "(none)" for a request without one.
using Heard = std::vector<std::string>;

// A process that connects to the socket, sends the bytes, ends its sending side and waits for
// the answer; the answer's byte, or nothing when the first copy closed without one. It allocates
// nothing, so it runs in the child of a fork too.
std::string rawRequest(const std::string& socketPath, const std::string& bytes, bool endSending = true) {
    const int connection = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    if (connection < 0 || connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return "not connected";
    for (size_t sent = 0; sent < bytes.size();) {
        const ssize_t count = send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (count <= 0)
            break;
        sent += size_t(count);
    }
    if (endSending)
        shutdown(connection, SHUT_WR);
    pollfd answer{connection, POLLIN, 0};
    char byte = 0;
    const bool answered = poll(&answer, 1, 3000) == 1 && recv(connection, &byte, 1, 0) == 1;
    close(connection);
    return answered ? std::string(1, byte) : "";
}

class SingleCopyTest : public ::testing::Test {
protected:
    SingleCopyTest() {
        environment.set("VORNIX_HOME", home.root().c_str());
        std::string problem;
        EXPECT_EQ(first.claim(&problem), SingleCopy::Claim::First) << problem;
        first.answerLaterCopies([this](NSString* url) {
            heard.push_back(url ? url->UTF8String() : "(none)");
            return comesForward;
        });
    }
    std::string socketPath() const { return home.path("SingleCopy.socket"); }

    // Runs the first copy's loop while the work runs on a thread of its own.
    void whileAnswering(const std::function<void()>& work) {
        std::atomic<bool> done = false;
        std::thread asking([&] {
            work();
            done = true;
        });
        while (!done)
            NSRunLoop::currentRunLoop()->runMode_beforeDate(NSDefaultRunLoopMode,
                                                            NSDate::dateWithTimeIntervalSinceNow(0.02).get());
        asking.join();
    }
    // A later copy over the same container asks with the URL; answers what it was told.
    bool laterCopyAsks(const std::string& url) {
        bool answered = false;
        whileAnswering([&] {
            SingleCopy later;
            std::string problem;
            EXPECT_EQ(later.claim(&problem), SingleCopy::Claim::Later) << problem;
            answered = later.askFirstCopyToComeForward(url, 5);
        });
        return answered;
    }

    vorn_test::TemporaryFolder home{"vornix-single-copy"};
    vorn_test::ScopedEnvironment environment;
    SingleCopy first;
    Heard heard;
    bool comesForward = true;
};

TEST_F(SingleCopyTest, ALaterCopysURLIsOpenedByTheFirstWhichAnswersWhetherItCameForward) {
    const std::string longest(SingleCopy::LongestURL, 'a');
    EXPECT_TRUE(laterCopyAsks("vornix:///add?name=Milk&note=2%20litres"));
    EXPECT_TRUE(laterCopyAsks(""));
    EXPECT_TRUE(laterCopyAsks("vornix:///add?name=Caf\xC3\xA9"));
    EXPECT_TRUE(laterCopyAsks(longest));
    comesForward = false;
    EXPECT_FALSE(laterCopyAsks("vornix:///search?q=milk"));
    EXPECT_EQ(heard, (Heard{"vornix:///add?name=Milk&note=2%20litres", "(none)", "vornix:///add?name=Caf\xC3\xA9", longest,
                            "vornix:///search?q=milk"}));
}

TEST_F(SingleCopyTest, MalformedRequestsAreDroppedUnansweredAndTheFirstCopyGoesOnAnswering) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"nothing", ""},
        {"no newline: cut short", "vornix:///add?name=Milk"},
        {"two lines", "vornix:///add?name=Milk\nvornix:///add?name=Eggs\n"},
        {"a control character", "vornix:///add?name=Mi\x1b[2Jlk\n"},
        {"a NUL", std::string("vornix:///add?name=Mi\0lk\n", 25)},
        {"not UTF-8", "vornix:///add?name=\xff\xfe\n"},
        {"longer than the limit", std::string(SingleCopy::LongestURL + 1, 'a') + "\n"},
    };
    for (const Case& each : cases) {
        std::string answer = "unset";
        whileAnswering([&] { answer = rawRequest(socketPath(), each.bytes); });
        EXPECT_EQ(answer, "") << each.what;
    }
    EXPECT_EQ(heard, Heard{});
    EXPECT_TRUE(laterCopyAsks("vornix:///add?name=Milk"));
    EXPECT_EQ(heard, Heard{"vornix:///add?name=Milk"});
}

TEST_F(SingleCopyTest, AConnectionThatSaysNothingHoldsUpNoLaterCopy) {
    std::atomic<bool> asked = false;
    std::string silentAnswer = "unset";
    std::thread silent([&] {
        const int connection = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, socketPath().c_str(), socketPath().size() + 1);
        ASSERT_EQ(connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        while (!asked)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        close(connection);
    });
    EXPECT_TRUE(laterCopyAsks("vornix:///add?name=Milk"));
    asked = true;
    silent.join();
    EXPECT_EQ(heard, Heard{"vornix:///add?name=Milk"});
}

TEST_F(SingleCopyTest, AnotherUsersConnectionIsDroppedUnheard) {
    if (geteuid() != 0)
        GTEST_SKIP() << "taking another user's identity needs root";
    // Folder and socket opened to everyone: only the check of the peer's user is left.
    ASSERT_EQ(chmod(home.root().c_str(), 0777), 0);
    ASSERT_EQ(chmod(socketPath().c_str(), 0777), 0);
    int status = -1;
    whileAnswering([&] {
        const std::string path = socketPath();
        const pid_t child = fork();
        if (child == 0) {
            if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0)
                _exit(3);
            const std::string answer = rawRequest(path, "vornix:///add?name=Milk\n");
            _exit(answer.empty() ? 0 : answer == "not connected" ? 2 : 1);
        }
        waitpid(child, &status, 0);
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: answered, 2: could not connect, 3: could not change user";
    EXPECT_EQ(heard, Heard{});
}

}  // namespace
