/*
 * A lock file decides which process is first in a container, and a Unix socket beside it carries
 * one request and a one-byte answer per connection. claim comes first, because it opens the
 * _container descriptor that both sides build the socket's path from; its result then decides
 * between answerLaterCopies and askFirstCopyToComeForward. On the first side a connection passes
 * from acceptWaitingCopies to readRequest, which gathers bytes in _waiting until the sender
 * finishes, and then to answer. These callbacks share _waiting without a mutex, so they belong on
 * one thread.
 */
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
// The URL and its newline.
constexpr size_t LongestRequest = SingleCopy::LongestURL + 1;
// Later copies heard at once; one more is turned away unanswered, as it would be if it never got
// through.
constexpr size_t MostWaiting = 8;
// A later copy sends its request at once: one that has not within this time is dropped.
constexpr std::chrono::seconds RequestTime{5};

void closeDescriptor(int& descriptor) {
    if (descriptor >= 0)
        ::close(descriptor);
    descriptor = -1;
}

// Reads errno, so it has to run before a close or another system call replaces the value.
std::string failure(const char* what, const std::string& path) {
    return what + (" " + path + ": ") + std::strerror(errno);
}

// The user id comes from the kernel, not from the request; a failed lookup counts as another user.
bool fromThisUser(int connection) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == geteuid();
}

// The URL of a whole request: its text, null for an empty one. False for anything but one line
// of UTF-8 text without control characters.
bool requestedURL(const std::string& request, Ref<NSString>* url) {
    if (request.empty() || request.back() != '\n')
        return false;
    const std::string_view text(request.data(), request.size() - 1);
    // The cast matters where char is signed: bytes of non-ASCII UTF-8 text would be negative there
    // and count as control characters. A second newline inside the text is refused here too.
    if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }))
        return false;
    if (text.empty()) {
        *url = nullptr;
        return true;
    }
    *url = NSString::stringWithUTF8String(text);
    return *url != nullptr;
}

}  // namespace

SingleCopy::~SingleCopy() {
    while (!_waiting.empty())
        drop(_waiting.front().connection);
    if (_requests)
        _requests->invalidate();
    // Only a copy that listens removes the socket, so a later copy leaves the first one's in
    // place. It goes while the lock is still held; afterwards the name could already belong to a
    // new first copy.
    if (_listener >= 0)
        unlinkat(_container, SocketName, 0);
    closeDescriptor(_listener);
    closeDescriptor(_lock);
    closeDescriptor(_container);
}

std::string SingleCopy::socketAddress() const {
    // With _container 5 this gives "/proc/self/fd/5/SingleCopy.socket". The path works only in
    // this process and while that descriptor is open.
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
    // O_NOFOLLOW refuses a symbolic link in the lock's place. O_CLOEXEC keeps a program started
    // from here from inheriting the descriptor and holding the lock after this process ends.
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
    // bind fails on a name that exists, hence the removal above. Between bind and listen a later
    // copy gets ECONNREFUSED and tries again.
    if (_listener < 0 || bind(_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(_listener, 8) != 0) {
        // Later copies cannot ask this one to come forward; they still find the lock and quit.
        const std::string socketPath = path->UTF8String() + "/" + SocketName;
        std::fprintf(stderr, "%s\n", failure("Cannot listen for later copies at", socketPath).c_str());
        // The -1 left here makes answerLaterCopies do nothing and the destructor skip the socket
        // name; the lock alone still makes this copy First.
        closeDescriptor(_listener);
    }
    return Claim::First;
}

void SingleCopy::answerLaterCopies(Request request) {
    if (_listener < 0)
        return;
    _request = std::move(request);
    _requests = make<NSRunLoopDescriptorSource>(
        _listener, NSRunLoopDescriptorReadable, [this](NSRunLoopDescriptorSource*, uint32_t) { acceptWaitingCopies(); });
    NSRunLoop::currentRunLoop()->addDescriptorSource_forMode(_requests.get(), NSRunLoopCommonModes);
    NSRunLoop::currentRunLoop()->addDescriptorSource_forMode(_requests.get(), HostSuspendedRunLoopMode);
}

void SingleCopy::acceptWaitingCopies() {
    for (;;) {
        int copy = accept4(_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (copy < 0)
            return;
        const auto now = std::chrono::steady_clock::now();
        // Lateness is checked only as another copy arrives, without a timer. The connections are
        // collected first because drop erases from _waiting, which would invalidate the loop over
        // it.
        std::vector<int> late;
        for (const Waiting& waiting : _waiting)
            if (now - waiting.since > RequestTime)
                late.push_back(waiting.connection);
        for (int connection : late)
            drop(connection);
        if (!fromThisUser(copy) || _waiting.size() >= MostWaiting) {
            ::close(copy);
            continue;
        }
        // Captures the descriptor rather than the Waiting entry, since the vector moves its
        // entries as it grows and shrinks; readRequest looks the entry up.
        Ref<NSRunLoopDescriptorSource> source = make<NSRunLoopDescriptorSource>(
            copy, NSRunLoopDescriptorReadable, [this, copy](NSRunLoopDescriptorSource*, uint32_t) { readRequest(copy); });
        NSRunLoop::currentRunLoop()->addDescriptorSource_forMode(source.get(), NSRunLoopCommonModes);
        NSRunLoop::currentRunLoop()->addDescriptorSource_forMode(source.get(), HostSuspendedRunLoopMode);
        _waiting.push_back({copy, std::move(source), {}, now});
    }
}

void SingleCopy::readRequest(int connection) {
    auto waiting = std::find_if(_waiting.begin(), _waiting.end(),
                                [connection](const Waiting& each) { return each.connection == connection; });
    if (waiting == _waiting.end())
        return;
    char bytes[4096];
    for (;;) {
        const ssize_t count = recv(connection, bytes, sizeof bytes, 0);
        if (count < 0 && errno == EAGAIN)
            return;
        // A negative count is tested first, so it is never converted to size_t. The limit is 65536
        // + 1 bytes: a request of 65537 is kept, and one byte more drops the connection.
        if (count < 0 || waiting->request.size() + size_t(count) > LongestRequest) {
            drop(connection);
            return;
        }
        if (count == 0)
            break;
        waiting->request.append(bytes, size_t(count));
    }
    // The copy has said all it says.
    const std::string request = std::move(waiting->request);
    // From here answer alone owns the connection. With the entry gone, nothing that happens during
    // the request callback can drop and close the same descriptor a second time.
    waiting->source->invalidate();
    _waiting.erase(waiting);
    answer(connection, request);
}

// Closes the connection in each case. A malformed request gets no byte, which the asking side
// takes as false.
void SingleCopy::answer(int connection, const std::string& request) {
    Ref<NSString> url;
    if (requestedURL(request, &url)) {
        const char answer = _request && _request(url.get()) ? BroughtForward : StayedBehind;
        // One byte into the connection's empty buffer never waits; a copy that gave up is no
        // reason to stop.
        (void)send(connection, &answer, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    ::close(connection);
}

void SingleCopy::drop(int connection) {
    auto waiting = std::find_if(_waiting.begin(), _waiting.end(),
                                [connection](const Waiting& each) { return each.connection == connection; });
    if (waiting == _waiting.end())
        return;
    // Stops the run loop watching the descriptor before it is closed, as its number may be reused
    // by the next one opened.
    waiting->source->invalidate();
    ::close(connection);
    _waiting.erase(waiting);
}

// Connecting is retried until the limit, but the request is sent on one connection only: any
// failure after that gives false. The same limit covers connecting, sending and waiting, and a
// timeout of 0 returns false without a try.
bool SingleCopy::askFirstCopyToComeForward(const std::string& url, NSTimeInterval timeout) {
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
        // A first copy that is held reads nothing: the request waits no longer than the answer.
        const long long left =
            std::max<long long>(std::chrono::duration_cast<std::chrono::microseconds>(limit - Clock::now()).count(), 1);
        // 2500000 microseconds become 2 seconds and 500000. The lower bound of 1 above matters
        // because a zero SO_SNDTIMEO means no time limit.
        const timeval sendTime{time_t(left / 1000000), suseconds_t(left % 1000000)};
        const std::string request = url + "\n";
        // A short send counts as a failure. Shutting down the sending side is what ends the first
        // copy's read loop; without it the request would stay unanswered.
        if (setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &sendTime, sizeof sendTime) != 0 ||
            send(connection, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size()) ||
            shutdown(connection, SHUT_WR) != 0) {
            ::close(connection);
            return false;
        }
        pollfd answer{connection, POLLIN, 0};
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(limit - Clock::now()).count();
        char byte = StayedBehind;
        // A negative poll timeout waits without end, so time already used up is raised to 0.
        const bool answered =
            poll(&answer, 1, int(std::max<long long>(wait, 0))) == 1 && recv(connection, &byte, 1, 0) == 1;
        ::close(connection);
        return answered && byte == BroughtForward;
    }
    return false;
}
