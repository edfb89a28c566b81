#pragma once
// One running copy of the program per application container. The first copy holds an advisory
// lock on "SingleCopy.lock" in the container (flock, which the system lets go of when the process
// ends, however it ends, so a killed copy leaves no stale lock) and listens on the Unix socket
// "SingleCopy.socket" beside it. A later copy finds the lock held, connects and asks the first
// to bring its window forward; the first answers whether it did. The program claims its place
// before it touches anything else in the container, so a later copy never opens the database.
//
// Socket addresses are short (108 bytes): the socket is reached through the descriptor of the
// container (/proc/self/fd), so a container of any path length works.
#include <functional>
#include <string>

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
    // The first copy answers each later copy on the current thread's run loop, in the modes the
    // host runs, with what bringForward answers.
    void answerLaterCopies(std::function<bool()> bringForward);
    // A later copy: whether the first copy answered within the time that its window came
    // forward. False when it cannot be reached or does not answer in time.
    bool askFirstCopyToComeForward(NSTimeInterval timeout);

private:
    void answerWaitingCopies();
    std::string socketAddress() const;

    int _container = -1;
    int _lock = -1;
    int _listener = -1;
    Ref<NSRunLoopDescriptorSource> _requests;
    std::function<bool()> _bringForward;
};
