#include "platform/Foundation/NSBundle.h"

#include <filesystem>
#include <system_error>

#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(NSBundle, NSObject)

NSBundle::NSBundle(NSString* path) : _path(path) {}

NSBundle* NSBundle::mainBundle() {
    static NSBundle* const bundle = [] {
        std::error_code error;
        std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
        std::string folder = error ? std::filesystem::current_path(error).string() : executable.parent_path().string();
        return make<NSBundle>(NSString::stringWithUTF8String(folder)).leakRef();
    }();
    return bundle;
}

NSBundle* NSBundle::bundleForClass(Class*) { return mainBundle(); }

Ref<NSString> NSBundle::description() {
    return NSString::stringWithFormat(NS("NSBundle <%@> (loaded)"), _path);
}
