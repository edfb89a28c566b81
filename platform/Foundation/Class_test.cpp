#include <gtest/gtest.h>

#include "platform/Foundation/Foundation.h"

TEST(Class, ASecondClassUnderATakenNameIsAProgrammerError) {
    EXPECT_THROW(Class::create("NSString", NSObject::classObject(), nullptr), NSException);
    EXPECT_EQ(Class::named("NSString"), NSString::classObject()) << "the first class keeps the name";
}
