#include "platform/Foundation/NewFileMode.h"

#include <sys/stat.h>

#include <mutex>

mode_t NSNewFileMode() {
    // Reading the mask means setting it; done once, under a lock, before other threads create files.
    static const mode_t mode = [] {
        static std::mutex lock;
        std::lock_guard guard(lock);
        mode_t mask = umask(022);
        umask(mask);
        return static_cast<mode_t>(0666 & ~mask);
    }();
    return mode;
}
