#pragma once
// Puts a condition of the machine over a folder for one test: a small file system, full now or
// filled later, or the folder itself again, read-only. What the folder held is hidden meanwhile
// and comes back when the object goes. Mounting needs root: without it the constructor throws
// MountNotPermitted, which a test turns into a skip.
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace vorn_test {

struct MountNotPermitted : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class MountedFolder {
public:
    enum class Condition { full, small, readOnly };

    MountedFolder(std::string folder, Condition condition) : _folder(std::move(folder)) {
        if (condition == Condition::full) {
            mountOrThrow("tmpfs", "tmpfs", 0, "size=256k,mode=0700");
            fill();
        } else if (condition == Condition::small) {
            mountOrThrow("tmpfs", "tmpfs", 0, "size=16m,mode=0700");
        } else {
            mountOrThrow(_folder.c_str(), nullptr, MS_BIND, nullptr);
            if (::mount(nullptr, _folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
                int error = errno;
                ::umount2(_folder.c_str(), MNT_DETACH);
                throw std::runtime_error("cannot make " + _folder + " read-only: " + std::strerror(error));
            }
        }
    }
    ~MountedFolder() { ::umount2(_folder.c_str(), MNT_DETACH); }
    MountedFolder(const MountedFolder&) = delete;
    MountedFolder& operator=(const MountedFolder&) = delete;

    // Takes every block the small file system has left.
    void fill() {
        std::string path = _folder + "/filler";
        int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (descriptor < 0)
            throw std::runtime_error("cannot fill " + _folder + ": " + std::strerror(errno));
        std::vector<char> block(4096, 'x');
        while (::write(descriptor, block.data(), block.size()) > 0) {
        }
        ::close(descriptor);
    }

private:
    void mountOrThrow(const char* source, const char* type, unsigned long flags, const char* options) {
        if (::mount(source, _folder.c_str(), type, flags, options) == 0)
            return;
        int error = errno;
        std::string why = "cannot mount over " + _folder + ": " + std::strerror(error);
        if (error == EPERM)
            throw MountNotPermitted(why);
        throw std::runtime_error(why);
    }
    std::string _folder;
};

}  // namespace vorn_test
