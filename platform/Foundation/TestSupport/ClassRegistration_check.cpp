// Linked with one library alone and naming none of its classes in code: every class that the
// library's sources define (VORNIX_DEFINED_CLASSES, gathered by the build) must be found by name,
// as a model file or an archive finds it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/Foundation/Class.h"

TEST(ClassRegistration, EveryClassTheLibraryDefinesIsFoundByName) {
    std::istringstream names(VORNIX_DEFINED_CLASSES);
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
