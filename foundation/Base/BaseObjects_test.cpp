#include <gtest/gtest.h>

#include <cstdlib>

#include "foundation/Base/KZMethodReplacement.h"
#include "foundation/Base/KZObject.h"
#include "foundation/Base/KZProgrammerErrors.h"
#include "foundation/Base/NSObject+KZDebuggingExtensions.h"
#include "foundation/Base/TQNull.h"
#include "foundation/Base/TQObject.h"
#include "platform/Foundation/Foundation.h"
#include "platform/Foundation/MessageSend.h"

namespace {

class TestDescribed : public KZObject {
    VORN_DECLARE_CLASS(TestDescribed)
public:
    Ref<NSMutableDictionary> debugDictionary() override {
        Ref<NSMutableDictionary> dictionary = KZObject::debugDictionary();
        dictionary->setObject_forKey(NS("v"), NS("k"));
        return dictionary;
    }
};
VORN_DEFINE_CLASS(TestDescribed, KZObject)

class Counted : public TQObject {
public:
    explicit Counted(bool* destroyed) : _destroyed(destroyed) {}
    ~Counted() override { *_destroyed = true; }

private:
    bool* _destroyed;
};

class TestBase : public NSObject {
    VORN_DECLARE_CLASS(TestBase)
};
VORN_DEFINE_CLASS(TestBase, NSObject)
class TestDerived : public TestBase {
    VORN_DECLARE_CLASS(TestDerived)
};
VORN_DEFINE_CLASS(TestDerived, TestBase)

using Greeting = const char* (*)(NSObject*);
const char* hello(NSObject*) { return "hello"; }
const char* bonjour(NSObject*) { return "bonjour"; }
const char* greetByName(NSObject*, NSString*) { return "hello you"; }

const char* greet(NSObject* object) {
    return sendMessage<const char*>(object, "greet");
}

}  // namespace

TEST(KZObject, NestedDescriptionsShrinkPastTheThirdLevel) {
    Ref<TestDescribed> object = make<TestDescribed>();
    std::string shortText = object->shortDescription()->UTF8String();
    EXPECT_EQ(shortText.rfind("<TestDescribed: 0x", 0), 0u);
    EXPECT_EQ(object->descriptionWithLocale_indent(nullptr, 3)->UTF8String(), shortText);
    std::string level2 = object->descriptionWithLocale_indent(nullptr, 2)->UTF8String();
    EXPECT_NE(level2.find("__self__ = \"" + shortText + "\";"), std::string::npos) << level2;
    EXPECT_NE(level2.find("k = v;"), std::string::npos);
    EXPECT_EQ(object->description()->UTF8String(), object->descriptionWithLocale_indent(nullptr, 0)->UTF8String());
}

TEST(KZObject, PlatformObjectsAnswerTheDefaultScheme) {
    EXPECT_EQ(shortDescription(NS("plain"))->UTF8String(), "plain");
    EXPECT_EQ(debugDictionary(NS("plain"))->description()->UTF8String(), "{\n    __self__ = plain;\n}");
    EXPECT_EQ(KZClassAndPointerDescription(nullptr), nullptr);
    Ref<TestDescribed> object = make<TestDescribed>();
    char expected[64];
    std::snprintf(expected, sizeof expected, "<TestDescribed:0x%llx>",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(object.get())));
    EXPECT_EQ(KZClassAndPointerDescription(object)->UTF8String(), expected);
}

TEST(TQObject, IsDestroyedWhenTheLastOwnerReleases) {
    bool destroyed = false;
    Counted* object = new Counted(&destroyed);
    object->retain();
    object->retain();
    EXPECT_EQ(object->retainCount(), 3);
    object->release();
    object->release();
    EXPECT_FALSE(destroyed);
    object->release();
    EXPECT_TRUE(destroyed);
}

TEST(TQObject, WarnsWhenAllocationStatisticsAreOn) {
    setenv("OAKeepBacktraces", "1", 1);
    testing::internal::CaptureStderr();
    TQObjectWarnIfAllocationStatisticsEnabled();
    std::string log = testing::internal::GetCapturedStderr();
    unsetenv("OAKeepBacktraces");
    EXPECT_EQ(log.size(), 840u);
    EXPECT_EQ(log.substr(0, 84), "ERROR: Both TQObject inline ref counting and Instruments's Allocations are enabled.\n");
    testing::internal::CaptureStderr();
    TQObjectWarnIfAllocationStatisticsEnabled();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(TQNull, NullTest) {
    struct Case {
        id value;
        bool expected;
    };
    const Case cases[] = {
        {NSNull::null(), true},
        {TQNull::nullObject(), true},
        {TQNull::nullStringObject(), true},
        {NS(""), false},
        {NSNumber::numberWithInt(0), false},
        {nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isNull(c.value), c.expected) << (c.value ? c.value->description()->UTF8String() : "null");
    EXPECT_EQ(TQNull::nullObject()->description()->UTF8String(), "*null*");
    EXPECT_EQ(shortDescription(TQNull::nullObject())->UTF8String(), "*null*");
    EXPECT_EQ(TQNull::nullStringObject()->description()->UTF8String(), "*null*");
    EXPECT_EQ(TQNull::nullStringObject()->length(), 0u);
    auto* nullString = cast<TQNullString>(TQNull::nullStringObject());
    try {
        nullString->characterAtIndex(0);
        ADD_FAILURE() << "no exception";
    } catch (const NSException& exception) {
        EXPECT_EQ(exception.name(), NSRangeException);
    }
}

TEST(KZMethodReplacement, OverridesInheritedOperationsWithoutTouchingTheSuperclass) {
    registerMethod<&hello>(TestBase::classObject(), "greet");
    registerMethod<&bonjour>(TestBase::classObject(), "greetInFrench");
    registerMethod<&greetByName>(TestBase::classObject(), "greetByName:");
    Ref<TestBase> base = make<TestBase>();
    Ref<TestDerived> derived = make<TestDerived>();

    // A replacement of another signature would be called through the wrong function type.
    EXPECT_EQ(KZReplaceInstanceMethodWithSelector(TestDerived::classObject(), "greet", "greetByName:"), nullptr);
    EXPECT_STREQ(greet(derived), "hello");

    Method* original = TestBase::classObject()->ownInstanceMethod("greet");
    IMP replaced = KZReplaceInstanceMethodWithSelector(TestDerived::classObject(), "greet", "greetInFrench");
    EXPECT_EQ(replaced, original->implementation());
    EXPECT_STREQ(callReplacedImplementation<const char*>(replaced, derived), "hello");
    EXPECT_STREQ(greet(derived), "bonjour");
    EXPECT_STREQ(greet(base), "hello");
    EXPECT_EQ(TestDerived::classObject()->ownInstanceMethod("greet")->types(), "*@:");

    EXPECT_EQ(KZReplaceInstanceMethodWithSelector(TestDerived::classObject(), "missing", "greetInFrench"), nullptr);

    // On the class that owns the operation, the implementation itself is swapped.
    EXPECT_EQ(KZReplaceInstanceMethodWithSelector(TestBase::classObject(), "greet", "greetInFrench"), replaced);
    EXPECT_STREQ(greet(base), "bonjour");
}

TEST(KZProgrammerErrors, ReportsNameTheKindClassOperationAndPlace) {
    Ref<TestDescribed> object = make<TestDescribed>();
    try {
        KZRaiseAbstractImplementation(object, "save:", "/src/Store.cpp", 12);
    } catch (const NSException& exception) {
        EXPECT_EQ(std::string(exception.name()->UTF8String()), "KZAbstractImplementation");
        EXPECT_EQ(exception.reason()->UTF8String(), "TestDescribed needs a concrete implementation of -save: at /src/Store.cpp:12");
    }
    try {
        KZRaiseAbstractImplementation(TestDescribed::classObject(), "sharedInstance", "/src/Store.cpp", 13);
    } catch (const NSException& exception) {
        EXPECT_EQ(exception.reason()->UTF8String(),
                  "TestDescribed needs a concrete implementation of +sharedInstance at /src/Store.cpp:13");
    }
    try {
        KZRaiseUnusedImplementation(object, "init", "/src/Store.cpp", 14);
    } catch (const NSException& exception) {
        EXPECT_EQ(std::string(exception.name()->UTF8String()), "KZUnusedImplementation");
        EXPECT_EQ(exception.reason()->UTF8String(), "-[TestDescribed init] should not be invoked (/src/Store.cpp:14)");
    }
    try {
        KZRaiseInvalidCall(object, "setTasks:", "/src/Task.cpp", 15, NS("%@ has %d"), NS("project"), 2);
    } catch (const NSException& exception) {
        EXPECT_EQ(exception.name(), NSInvalidArgumentException);
        EXPECT_EQ(exception.reason()->UTF8String(), "-[TestDescribed setTasks:] (/src/Task.cpp:15) project has 2");
    }
    try {
        KZRaiseInvalidCall(nullptr, "run", "/src/Task.cpp", 16, NS("x"));
    } catch (const NSException& exception) {
        EXPECT_EQ(exception.reason()->UTF8String(), "-[nil run] (/src/Task.cpp:16) x");
    }
}

TEST(KZProgrammerErrorsDeathTest, ReportsStopTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Ref<TestDescribed> object = make<TestDescribed>();
    // Nothing catches these reports in the running system; a noexcept frame stands for that here.
    EXPECT_DEATH([&]() noexcept { KZRaiseAbstractImplementation(object, "save:", "Store.cpp", 12); }(),
                 "TestDescribed needs a concrete implementation of -save: at Store.cpp:12");
    EXPECT_DEATH([&]() noexcept { KZRaiseUnusedImplementation(TestDescribed::classObject(), "new", "Store.cpp", 3); }(),
                 "\\+\\[TestDescribed new\\] should not be invoked");
    EXPECT_DEATH(KZFinishPorting(), "KZFinishPorting at .*BaseObjects_test.cpp:[0-9]+ in TestBody");
}

TEST(KZProgrammerErrors, FinishPortingLaterLogsAndReturns) {
    testing::internal::CaptureStderr();
    KZFinishPortingLater("sync not wired yet");
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("KZFinishPortingLater at "), std::string::npos);
    EXPECT_NE(log.find(" in TestBody -- sync not wired yet"), std::string::npos);
}
