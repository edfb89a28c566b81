#include <gtest/gtest.h>

#include "platform/Foundation/Foundation.h"

TEST(Class, ASecondClassUnderATakenNameIsAProgrammerError) {
    EXPECT_THROW(Class::create("NSString", NSObject::classObject(), nullptr), NSException);
    EXPECT_EQ(Class::named("NSString"), NSString::classObject()) << "the first class keeps the name";
}

// A cast answers the object for its own class and every class above it, null for any other.
TEST(Class, CastAnswersTheObjectOnlyAsAClassItIs) {
    Ref<NSMutableString> mutableString = NSMutableString::stringWithString(NS("text"));
    NSObject* string = NS("text");
    Ref<NSNumber> number = NSNumber::numberWithInt(1);
    EXPECT_EQ(cast<NSMutableString>(mutableString.get()), mutableString.get());
    EXPECT_EQ(cast<NSString>(mutableString.get()), mutableString.get());
    EXPECT_EQ(cast<NSString>(string), string);
    EXPECT_EQ(cast<NSMutableString>(string), nullptr) << "a class below the object's";
    EXPECT_EQ(cast<NSString>(number.get()), nullptr);
    EXPECT_EQ(cast<NSString>(static_cast<NSObject*>(nullptr)), nullptr);
    NSNumber* held = number.get();
    EXPECT_EQ(cast<NSNumber>(id(std::move(number))).get(), held) << "a cast temporary keeps the object";
}
