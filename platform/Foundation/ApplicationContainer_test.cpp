#include "platform/Foundation/ApplicationContainer.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <optional>
#include <string>

#include "platform/Foundation/TestSupport/TemporaryFolder.h"

namespace {

// Sets or clears an environment variable for one test and puts the old value back afterwards.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : _name(name) {
        if (const char* old = getenv(name))
            _old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnvironment() {
        if (_old)
            setenv(_name, _old->c_str(), 1);
        else
            unsetenv(_name);
    }

private:
    const char* _name;
    std::optional<std::string> _old;
};

mode_t modeOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 0777;
}

}  // namespace

TEST(ApplicationContainer, FindsTheContainerByEnvironmentInOrder) {
    vorn_test::TemporaryFolder folder;
    struct Case {
        const char* vornixHome;
        const char* dataHome;
        std::string expected;
    };
    for (const Case& c : {Case{"home", "data", folder.path("home")},
                          Case{nullptr, "data", folder.path("data") + "/vornix"},
                          Case{"", "data", folder.path("data") + "/vornix"},
                          Case{nullptr, nullptr, folder.path("user") + "/.local/share/vornix"}}) {
        std::string home = c.vornixHome && *c.vornixHome ? folder.path(c.vornixHome) : std::string();
        ScopedEnvironment vornix("VORNIX_HOME", c.vornixHome ? home.c_str() : nullptr);
        ScopedEnvironment data("XDG_DATA_HOME", c.dataHome ? folder.path(c.dataHome).c_str() : nullptr);
        ScopedEnvironment user("HOME", folder.path("user").c_str());
        Ref<NSError> error;
        Ref<NSString> path = ApplicationContainer::containerPath(&error);
        ASSERT_TRUE(path) << error->description()->UTF8String();
        EXPECT_EQ(path->UTF8String(), c.expected);
        EXPECT_EQ(modeOf(c.expected), 0700u);
    }
}

TEST(ApplicationContainer, MakesItsFoldersOnDemandAndKeepsTheTemporaryFolderPrivate) {
    vorn_test::TemporaryFolder folder;
    ScopedEnvironment vornix("VORNIX_HOME", folder.path("c").c_str());
    EXPECT_EQ(ApplicationContainer::preferencesPath(nullptr)->UTF8String(), folder.path("c/Preferences"));
    EXPECT_EQ(ApplicationContainer::cachesPath(nullptr)->UTF8String(), folder.path("c/Caches"));
    ASSERT_EQ(chmod(folder.path("c").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(folder.path("c/tmp").c_str(), 0777), 0);
    ASSERT_EQ(chmod(folder.path("c/tmp").c_str(), 0777), 0);
    EXPECT_EQ(ApplicationContainer::temporaryPath(nullptr)->UTF8String(), folder.path("c/tmp"));
    EXPECT_EQ(modeOf(folder.path("c/tmp")), 0700u);
    EXPECT_EQ(modeOf(folder.path("c/Preferences")), 0700u);
    EXPECT_EQ(modeOf(folder.path("c")), 0755u) << "an existing container keeps its mode";
}

TEST(ApplicationContainer, ReportsAFolderThatCannotBeMade) {
    vorn_test::TemporaryFolder folder;
    std::string file = folder.path("file");
    fclose(fopen(file.c_str(), "w"));
    ScopedEnvironment vornix("VORNIX_HOME", file.c_str());
    Ref<NSError> error;
    EXPECT_FALSE(ApplicationContainer::preferencesPath(&error));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->domain()->isEqual(NSPOSIXErrorDomain));
    EXPECT_TRUE(error->userInfo()->objectForKey(NSFilePathErrorKey)->isEqual(NSString::stringWithUTF8String(file + "/Preferences")));
}
