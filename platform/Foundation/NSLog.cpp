/*
 * Formats one message as a stamped line in local time and writes it to standard error, one thread
 * at a time.
 */
#include "platform/Foundation/NSLog.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

void NSLogString(NSString* message) {
    auto now = std::chrono::system_clock::now();
    // Seconds and milliseconds come from this one reading, so they agree: 1500 gives second 1 and
    // ".500".
    auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    time_t seconds = static_cast<time_t>(millis / 1000);
    std::tm parts{};
    localtime_r(&seconds, &parts);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &parts);

    std::string text = message ? message->UTF8String() : std::string("(null)");
    // Adds a line end only when the message lacks one; an empty message still gives a line.
    if (text.empty() || text.back() != '\n')
        text.push_back('\n');
    // Shared by all callers, so lines from different threads do not mix.
    static std::mutex lock;
    std::lock_guard guard(lock);
    std::fprintf(stderr, "%s.%03d %s[%d:%ld] %s", stamp, static_cast<int>(millis % 1000), program_invocation_short_name,
                 static_cast<int>(getpid()), static_cast<long>(syscall(SYS_gettid)), text.c_str());
    std::fflush(stderr);
}
