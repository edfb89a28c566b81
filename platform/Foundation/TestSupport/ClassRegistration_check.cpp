// Linked with one library alone and naming none of its classes in code: every class that the
// library's sources define (the environment's VORNIX_DEFINED_CLASSES, gathered by the build and
// set by its test) must be found by name, as a model file or an archive finds it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "platform/Foundation/Class.h"

TEST(ClassRegistration, EveryClassTheLibraryDefinesIsFoundByName) {
    const char* defined = std::getenv("VORNIX_DEFINED_CLASSES");
    ASSERT_NE(defined, nullptr) << "run by its test, which names the library's classes in VORNIX_DEFINED_CLASSES";
    std::istringstream names(defined);
    std::string name;
    int checked = 0;
    while (std::getline(names, name, ',')) {
        Class* cls = Class::named(name);
        if (!cls) {
            ADD_FAILURE() << name << " is not registered";
            continue;
        }
        EXPECT_EQ(cls->name(), name);
        EXPECT_TRUE(name == "NSObject" || cls->superclass()) << name << " has lost its superclass";
        ++checked;
    }
    EXPECT_GT(checked, 0) << "the build found no class definitions to check";
}
