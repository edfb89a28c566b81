#pragma once
// One running copy of the program per application container. The first copy holds an advisory
// lock on "SingleCopy.lock" in the container (flock, which the system lets go of when the process
// ends, however it ends, so a killed copy leaves no stale lock) and listens on the Unix socket
// "SingleCopy.socket" beside it. A later copy finds the lock held, connects, hands over the URL
// it was launched with (when it has one) and asks the first to bring its window forward; the
// first opens the URL as one opened while it runs and answers whether its window came forward.
// The program claims its place before it touches anything else in the container, so a later
// copy never opens the database.
//
// What arrives on the socket is not trusted: only a process of the same user is heard, a request
// is one line of at most LongestRequest bytes (the URL's text, empty for none, then a newline,
// then the end of the sending side), and anything else is dropped unanswered. A copy that
// connects and says nothing is dropped after a while and never holds up the others.
//
// Socket addresses are short (108 bytes): the socket is reached through the descriptor of the
// container (/proc/self/fd), so a container of any path length works.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSRunLoopDescriptorSource.h"

class SingleCopy {
public:
    enum class Claim {
        First,   // this copy holds the lock
        Later,   // another process holds it
        Failed,  // the container or its lock cannot be used
    };

    SingleCopy() = default;
    // The first copy stops answering, removes its socket and lets go of the lock.
    ~SingleCopy();
    SingleCopy(const SingleCopy&) = delete;
    SingleCopy& operator=(const SingleCopy&) = delete;

    // Makes the container when needed and takes its lock; the problem is told for Failed. The
    // first copy listens from here on: a later copy's request waits until it is answered.
    Claim claim(std::string* problem);
    // The longest URL a later copy can hand over.
    static constexpr size_t LongestURL = 64 * 1024;

    // What a later copy asks for: the URL it was launched with (null for none) is opened, and
    // the window comes forward; answers whether it did.
    using Request = std::function<bool(NSString* url)>;
    // The first copy answers each later copy on the current thread's run loop, in the modes the
    // host runs, with what the request answers.
    void answerLaterCopies(Request request);
    // A later copy: hands the URL (empty for none, at most LongestURL bytes) to the first copy
    // and answers whether the first answered within the time that its window came forward.
    // False when it cannot be reached or does not answer in time.
    bool askFirstCopyToComeForward(const std::string& url, NSTimeInterval timeout);

private:
    // A later copy whose request is still arriving.
    struct Waiting {
        int connection;
        Ref<NSRunLoopDescriptorSource> source;
        std::string request;
        std::chrono::steady_clock::time_point since;
    };

    void acceptWaitingCopies();
    void readRequest(int connection);
    void answer(int connection, const std::string& request);
    void drop(int connection);
    std::string socketAddress() const;

    int _container = -1;
    int _lock = -1;
    int _listener = -1;
    Ref<NSRunLoopDescriptorSource> _requests;
    Request _request;
    std::vector<Waiting> _waiting;
};
