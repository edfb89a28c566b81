#pragma once
// Keeps a folder's entries from being added, moved or removed while it lives: read-only for an
// ordinary user; immutable for root, whom permissions do not stop.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace vorn_test {

class FrozenFolder {
public:
    explicit FrozenFolder(std::filesystem::path folder) : _folder(std::move(folder)), _root(geteuid() == 0) {
        if (_root) {
            if (std::system(("chattr +i '" + _folder.string() + "'").c_str()) != 0)
                throw std::runtime_error("chattr is needed to freeze " + _folder.string());
        } else {
            std::filesystem::permissions(_folder, std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::remove);
        }
    }
    ~FrozenFolder() {
        if (_root)
            (void)std::system(("chattr -i '" + _folder.string() + "'").c_str());
        else
            std::filesystem::permissions(_folder, std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::add);
    }
    FrozenFolder(const FrozenFolder&) = delete;
    FrozenFolder& operator=(const FrozenFolder&) = delete;

private:
    std::filesystem::path _folder;
    bool _root;
};

}  // namespace vorn_test
