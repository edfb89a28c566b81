#include "platform/UIKitHost/SingleCopy.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/Foundation/ApplicationContainer.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/UIKitHost/HostDelegate.h"

namespace {

constexpr const char* LockName = "SingleCopy.lock";
constexpr const char* SocketName = "SingleCopy.socket";
constexpr char BroughtForward = '1';
constexpr char StayedBehind = '0';

void closeDescriptor(int& descriptor) {
    if (descriptor >= 0)
        ::close(descriptor);
    descriptor = -1;
}

std::string failure(const char* what, const std::string& path) {
    return what + (" " + path + ": ") + std::strerror(errno);
}

}  // namespace

SingleCopy::~SingleCopy() {
    if (_requests)
        _requests->invalidate();
    if (_listener >= 0)
        unlinkat(_container, SocketName, 0);
    closeDescriptor(_listener);
    closeDescriptor(_lock);
    closeDescriptor(_container);
}

std::string SingleCopy::socketAddress() const {
    return "/proc/self/fd/" + std::to_string(_container) + "/" + SocketName;
}

SingleCopy::Claim SingleCopy::claim(std::string* problem) {
    Ref<NSError> error;
    Ref<NSString> path = ApplicationContainerDirectory(ApplicationContainerFolder::Root, &error);
    if (!path) {
        *problem = error->localizedDescription()->UTF8String();
        return Claim::Failed;
    }
    _container = open(path->UTF8String().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (_container < 0) {
        *problem = failure("Cannot use the folder", path->UTF8String());
        return Claim::Failed;
    }
    _lock = openat(_container, LockName, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (_lock < 0) {
        *problem = failure("Cannot open the lock", path->UTF8String() + "/" + LockName);
        return Claim::Failed;
    }
    if (flock(_lock, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            return Claim::Later;
        *problem = failure("Cannot lock", path->UTF8String() + "/" + LockName);
        return Claim::Failed;
    }

    // Holding the lock, this copy alone may replace a socket that a copy which ended left behind.
    unlinkat(_container, SocketName, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = socketAddress();
    std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
    _listener = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (_listener < 0 || bind(_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(_listener, 8) != 0) {
        // Later copies cannot ask this one to come forward; they still find the lock and quit.
        const std::string socketPath = path->UTF8String() + "/" + SocketName;
        std::fprintf(stderr, "%s\n", failure("Cannot listen for later copies at", socketPath).c_str());
        closeDescriptor(_listener);
    }
    return Claim::First;
}

void SingleCopy::answerLaterCopies(std::function<bool()> bringForward) {
    if (_listener < 0)
        return;
    _bringForward = std::move(bringForward);
    _requests = make<NSRunLoopDescriptorSource>(
        _listener, NSRunLoopDescriptorReadable, [this](NSRunLoopDescriptorSource*, uint32_t) { answerWaitingCopies(); });
    NSRunLoop::currentRunLoop()->addDescriptorSource_forMode(_requests.get(), NSRunLoopCommonModes);
    NSRunLoop::currentRunLoop()->addDescriptorSource_forMode(_requests.get(), HostSuspendedRunLoopMode);
}

void SingleCopy::answerWaitingCopies() {
    for (;;) {
        int copy = accept4(_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (copy < 0)
            return;
        const char answer = _bringForward && _bringForward() ? BroughtForward : StayedBehind;
        // One byte into a new connection's empty buffer never waits; a copy that gave up is no
        // reason to stop.
        (void)send(copy, &answer, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        ::close(copy);
    }
}

bool SingleCopy::askFirstCopyToComeForward(NSTimeInterval timeout) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point limit =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeout));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = socketAddress();
    std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
    while (Clock::now() < limit) {
        int connection = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (connection < 0)
            return false;
        if (connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            const int reason = errno;
            ::close(connection);
            // The first copy may hold the lock a moment before it listens.
            if (reason != ENOENT && reason != ECONNREFUSED)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        pollfd answer{connection, POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit - Clock::now()).count();
        char byte = StayedBehind;
        const bool answered =
            poll(&answer, 1, int(std::max<long long>(left, 0))) == 1 && recv(connection, &byte, 1, 0) == 1;
        ::close(connection);
        return answered && byte == BroughtForward;
    }
    return false;
}
