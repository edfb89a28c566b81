#pragma once
// A fresh folder under the system's temporary directory for one test or benchmark, removed with
// everything in it when the folder object goes away.
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/Foundation/NSString.h"
#include "platform/Foundation/NSURL.h"

namespace vorn_test {

class TemporaryFolder {
public:
    explicit TemporaryFolder(const std::string& prefix = "vornix") {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary folder from " + pattern);
        _root = pattern;
    }
    ~TemporaryFolder() { std::filesystem::remove_all(_root); }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& root() const { return _root; }
    std::string path(const std::string& name) const { return (std::filesystem::path(_root) / name).string(); }
    Ref<NSURL> url(const std::string& name) const {
        return NSURL::fileURLWithPath(NSString::stringWithUTF8String(path(name)));
    }

private:
    std::string _root;
};

}  // namespace vorn_test
