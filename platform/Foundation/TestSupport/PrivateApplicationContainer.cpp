// Linked into every test program: the program gets an application container of its own, so
// that preferences and caches written by tests never reach the user's, nor another test's.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

class PrivateApplicationContainer {
public:
    PrivateApplicationContainer() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vornix-test-home-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::perror("cannot make a private application container for the tests");
            std::abort();
        }
        _root = pattern;
        setenv("VORNIX_HOME", _root.c_str(), 1);
    }
    ~PrivateApplicationContainer() {
        std::error_code ignored;
        if (!_root.empty())
            std::filesystem::remove_all(_root, ignored);
    }

private:
    std::string _root;
};

const PrivateApplicationContainer privateContainer;

}  // namespace
