#include <gtest/gtest.h>

#include <utility>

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

namespace {
class CastInterface {
public:
    virtual ~CastInterface() = default;
    int mark = 7;
};
class CastBase : public NSObject {
public:
    double weight = 1.5;
};
class CastWithInterface : public CastBase, public CastInterface {};
template <int N>
class CastBystander : public NSObject {};

template <int N>
void castBystander() {
    EXPECT_EQ(cast<CastInterface>(make<CastBystander<N>>().get()), nullptr);
}
template <int... N>
void castBystanders(std::integer_sequence<int, N...>) {
    (castBystander<N>(), ...);
}
}  // namespace

// Casts to a class above the object's own or across to an interface give the same answer, at the
// interface's own address, the first time and every time after, even once other types have
// crowded the remembered answers.
TEST(Class, RepeatedCastsAcrossAndUpTheHierarchyKeepTheirAnswers) {
    Ref<CastWithInterface> both = make<CastWithInterface>();
    Ref<CastBase> baseOnly = make<CastBase>();
    CastInterface* interface = both.get();
    ASSERT_NE(static_cast<void*>(interface), static_cast<void*>(both.get())) << "the fixture needs an offset";
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(cast<CastInterface>(both.get()), interface);
        EXPECT_EQ(cast<CastInterface>(both.get())->mark, 7);
        EXPECT_EQ(cast<CastBase>(both.get()), static_cast<CastBase*>(both.get()));
        EXPECT_EQ(cast<CastInterface>(baseOnly.get()), nullptr);
        EXPECT_EQ(cast<CastWithInterface>(baseOnly.get()), nullptr);
        EXPECT_EQ(cast<CastBase>(NS("text")), nullptr);
        castBystanders(std::make_integer_sequence<int, 20>());
    }
}
