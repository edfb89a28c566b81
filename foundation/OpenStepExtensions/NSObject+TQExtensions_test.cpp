/*
 * Checks sending a named operation to a receiver per element or as a condition, collecting key
 * values, delayed blocks, set mapping and held invocations. One probe class offers a method per
 * result type, and a static initializer registers those methods by selector so that the sends can
 * find them. Each test makes its own probes, so objects collected in one are not seen by another.
 * The delay test runs on a virtual clock that it moves forward itself, so due times are reached
 * without waiting.
 */
#include "foundation/OpenStepExtensions/NSObject+TQExtensions.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/OpenStepExtensions/NSInvocation+TQExtensions.h"
#include "foundation/OpenStepExtensions/NSSet+TQExtensions.h"
#include "platform/Foundation/Foundation.h"
#include "platform/Foundation/KeyValueCoding.h"
#include "platform/Foundation/VirtualClock.h"

namespace {

// Answers conditions in every result type the condition test reads, and keeps what it was
// sent.
class TestConditionProbe : public NSObject {
    VORN_DECLARE_CLASS(TestConditionProbe)
public:
    // 2 is true although its lowest bit is clear, so a reading of that bit alone would be caught.
    int8_t byteTwo(NSObject*) { return 2; }
    uint8_t byteZero(NSObject*) { return 0; }
    int16_t shortLowZero(NSObject*) { return 0; }
    // 256 is 0x100, whose low byte is zero, so it counts as true only when more than one byte of
    // the result is read.
    int32_t bigInt(NSObject*) { return 256; }
    // A nonzero answer that must still count as false, because 64-bit integers are not among the
    // types the condition reads.
    long long wideOne(NSObject*) { return 1; }
    // Cut to an integer this would be 0, so the condition has to compare it as a floating number.
    double half(NSObject*) { return 0.5; }
    float zero(NSObject*) { return 0; }
    Ref<NSObject> same(NSObject* object) { return object; }
    const char* text(NSObject*) { return "t"; }
    void nothing(NSObject*) {}
    void collect(NSObject* object) { seen->addObject(object); }
    Ref<NSString> named() { return NS("probe"); }
    Ref<NSObject> missing() { return nullptr; }
    NSInteger count() { return 3; }

    // Holds the arguments of collect: in the order they were sent, which lets a test check both
    // the number and the order of the sends.
    Ref<NSMutableArray> seen = NSMutableArray::array();
};

// Adds no methods of its own, so a lookup that starts here has to climb to the superclass to find
// one.
class TestConditionProbeChild : public TestConditionProbe {
    VORN_DECLARE_CLASS(TestConditionProbeChild)
};

VORN_DEFINE_CLASS(TestConditionProbe, NSObject)
VORN_DEFINE_CLASS(TestConditionProbeChild, TestConditionProbe)
VORN_PROPERTIES(TestConditionProbe, VORN_READONLY_PROPERTY(named, &TestConditionProbe::named),
                VORN_READONLY_PROPERTY(missing, &TestConditionProbe::missing),
                VORN_READONLY_PROPERTY(count, &TestConditionProbe::count))

bool extensionMethodsRegistered = [] {
    // The lambda runs while the program's static objects are initialized, before any test sends a
    // message. A colon in the selector stands for the one argument; the last three names take none
    // and are also the keys read through key-value coding.
    Class* cls = TestConditionProbe::classObject();
    registerMethod<&TestConditionProbe::byteTwo>(cls, "byteTwo:");
    registerMethod<&TestConditionProbe::byteZero>(cls, "byteZero:");
    registerMethod<&TestConditionProbe::shortLowZero>(cls, "shortLowZero:");
    registerMethod<&TestConditionProbe::bigInt>(cls, "bigInt:");
    registerMethod<&TestConditionProbe::wideOne>(cls, "wideOne:");
    registerMethod<&TestConditionProbe::half>(cls, "half:");
    registerMethod<&TestConditionProbe::zero>(cls, "zero:");
    registerMethod<&TestConditionProbe::same>(cls, "same:");
    registerMethod<&TestConditionProbe::text>(cls, "text:");
    registerMethod<&TestConditionProbe::nothing>(cls, "nothing:");
    registerMethod<&TestConditionProbe::collect>(cls, "collect:");
    registerMethod<&TestConditionProbe::named>(cls, "named");
    registerMethod<&TestConditionProbe::missing>(cls, "missing");
    registerMethod<&TestConditionProbe::count>(cls, "count");
    return true;
}();

}  // namespace

// Runs one table of selectors against a single probe, so that a new result type needs just a probe
// method, its registration and a row here.
TEST(NSObject_TQExtensions, ReadsConditionsByTheirReturnType) {
    auto probe = make<TestConditionProbe>();
    struct Case {
        SEL selector;
        NSObject* argument;
        bool satisfied;
    };
    for (const Case& c : std::vector<Case>{{"byteTwo:", nullptr, true},
                                           {"byteZero:", nullptr, false},
                                           {"shortLowZero:", nullptr, false},
                                           {"bigInt:", nullptr, true},
                                           {"wideOne:", nullptr, false},
                                           {"half:", nullptr, true},
                                           {"zero:", nullptr, false},
                                           {"same:", NS("x"), true},
                                           {"same:", nullptr, false},
                                           {"text:", nullptr, true},
                                           {"nothing:", nullptr, false}}) {
        EXPECT_EQ(satisfiesCondition_withObject(probe, c.selector, c.argument), c.satisfied) << c.selector;
    }
    // A null receiver answers false, while an operation that takes no argument is a caller's
    // mistake and raises.
    EXPECT_FALSE(satisfiesCondition_withObject(nullptr, "byteTwo:", nullptr));
    EXPECT_THROW(satisfiesCondition_withObject(probe, "named", nullptr), NSException);
}

TEST(NSObject_TQExtensions, SendsOneOperationPerElement) {
    auto probe = make<TestConditionProbe>();
    auto elements = NSArray::arrayWithObjects({NS("a"), NS("b")});
    // Array, set and null array are sent in this order to the same probe: the first gives a and b,
    // the second c, and the third sends nothing, which makes "abc".
    performSelector_withEachObjectInArray(probe, "collect:", elements);
    performSelector_withEachObjectInSet(probe, "collect:", NSSet::setWithObject(NS("c")));
    performSelector_withEachObjectInArray(probe, "collect:", nullptr);
    EXPECT_EQ(probe->seen->componentsJoinedByString(NS(""))->UTF8String(), std::string("abc"));
    // The operation returns its argument, so the collected results must equal the input in content
    // and order.
    EXPECT_TRUE(arrayByPerformingSelector_withEachObjectInArray(probe, "same:", elements)->isEqual(elements));
    // An empty array gives an empty result and a null array gives null, so callers can tell the
    // two apart.
    EXPECT_EQ(arrayByPerformingSelector_withEachObjectInArray(probe, "same:", NSArray::array())->count(), 0u);
    EXPECT_EQ(arrayByPerformingSelector_withEachObjectInArray(probe, "same:", nullptr), nullptr);
    // Results are gathered as objects, so an operation that returns a byte raises instead of
    // having its value taken for a pointer.
    EXPECT_THROW(arrayByPerformingSelector_withEachObjectInArray(probe, "byteTwo:", elements), NSException);

    // The answer is the class whose own table holds the operation, not the child the search began
    // with.
    EXPECT_EQ(NSObject_TQExtensions::classImplementingSelector(TestConditionProbeChild::classObject(), "named"),
              TestConditionProbe::classObject());
    EXPECT_EQ(NSObject_TQExtensions::classImplementingSelector(TestConditionProbeChild::classObject(), "absent"), nullptr);

    NSBundle* bundle = NSObject_TQExtensions::bundle(TestConditionProbe::classObject());
    ASSERT_TRUE(bundle);
    // The leading colons are needed because the local variable named bundle hides the free
    // function.
    EXPECT_EQ(::bundle(probe), bundle);
    EXPECT_EQ(::bundle(nullptr), nullptr);
    // The test program's own folder holds its code.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(bundle->bundlePath()->UTF8String()) /
                                        "vornix_foundation_tests"));
}

TEST(NSObject_TQExtensions, LeavesEmptyKeyValuesOut) {
    auto probe = make<TestConditionProbe>();
    Ref<NSMutableDictionary> values =
        dictionaryWithNonNilValuesForKeys(probe, NSArray::arrayWithObjects({NS("named"), NS("missing"), NS("count")}));
    // The null answer of "missing" is left out, which leaves two of the three keys; the plain
    // integer 3 arrives wrapped in a number object.
    EXPECT_EQ(values->count(), 2u);
    EXPECT_TRUE(values->objectForKey(NS("count"))->isEqual(NSNumber::numberWithInt(3)));
    auto row = NSDictionary::dictionaryWithPairs({{NS("a"), NSNull::null()}, {NS("b"), NS("B")}});
    // Key a holds NSNull and key c is absent, so only b remains.
    EXPECT_EQ(dictionaryWithNonNilValuesForKeys(row, NSArray::arrayWithObjects({NS("a"), NS("b"), NS("c")}))->count(), 1u);
}

TEST(NSObject_TQExtensions, RunsADelayedBlockOnceOnTheCallersRunLoop) {
    VirtualClock clock(500);
    // A limit in the distant past makes the loop handle what is already due and return without
    // waiting.
    auto pump = [](NSString* mode) { NSRunLoop::currentRunLoop()->runMode_beforeDate(mode, NSDate::distantPast()); };
    auto receiver = make<TestConditionProbe>();
    std::vector<int> ran;
    afterDelay_performBlock(receiver, 0, [&] { ran.push_back(0); });
    afterDelay_performBlock(receiver, 2.5, [&] { ran.push_back(1); });
    // With a null receiver the block must not run, so 9 may not turn up in the list.
    afterDelay_performBlock(nullptr, 0, [&] { ran.push_back(9); });
    // The first pass runs the block without delay; the second shows that it is not run again.
    pump(NSDefaultRunLoopMode);
    pump(NSDefaultRunLoopMode);
    EXPECT_EQ(ran, std::vector<int>{0});
    // 2.4 seconds fall short of the 2.5 asked for, and the 0.1 added below reaches them. Pumping
    // the tracking mode shows that the block waits in the common modes and not just in the default
    // one.
    clock.advance(2.4);
    pump(UITrackingRunLoopMode);
    EXPECT_EQ(ran, std::vector<int>{0});
    clock.advance(0.1);
    pump(UITrackingRunLoopMode);
    // Well past the due time, another pass must not run the block a second time.
    clock.advance(10);
    pump(NSDefaultRunLoopMode);
    EXPECT_EQ(ran, (std::vector<int>{0, 1}));
}

TEST(NSSet_TQExtensions, MapsSortsFindsAndSelects) {
    auto probe = make<TestConditionProbe>();
    auto probes = NSSet::setWithObjects({probe, make<TestConditionProbe>()});
    EXPECT_EQ(setByPerformingSelector(probes, "named")->count(), 1u);  // one literal answers for both
    EXPECT_EQ(setByPerformingSelector(probes, "missing")->count(), 0u);
    EXPECT_EQ(setByPerformingSelector(probes, "description")->count(), 2u);

    auto numbers = NSSet::setWithObjects({NSNumber::numberWithInt(3), NSNumber::numberWithInt(1),
                                          NSNumber::numberWithInt(2)});
    EXPECT_EQ(sortedArrayUsingSelector(numbers, "compare:")->componentsJoinedByString(NS(","))->UTF8String(),
              std::string("1,2,3"));
    auto big = [](NSObject* n) { return cast<NSNumber>(n)->intValue() > 1; };
    // Both 3 and 2 pass the test; 3 is expected because the walk meets it first and stops there.
    EXPECT_EQ(cast<NSNumber>(any(numbers, big))->intValue(), 3);
    EXPECT_EQ(select(numbers, big)->count(), 2u);
    EXPECT_EQ(any(NSSet::set(), big), nullptr);
    // Selecting from an empty set gives an empty set that can be changed, whereas finding in one
    // gives null.
    Ref<NSMutableSet> none = select(NSSet::set(), big);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->count(), 0u);
    int total = 0;
    // The function has no captures, so the sum travels through the context pointer: 3 + 1 + 2 = 6.
    applyFunction_context(numbers, [](NSObject* n, void* sum) { *static_cast<int*>(sum) += cast<NSNumber>(n)->intValue(); },
                          &total);
    EXPECT_EQ(total, 6);
}

TEST(NSInvocation_TQExtensions, HoldsTargetAndOperationForALaterSend) {
    auto probe = make<TestConditionProbe>();
    Ref<NSInvocation> invocation = NSInvocation_TQExtensions::invocationWithTarget_action(probe, "count");
    EXPECT_EQ(invocation->target(), probe.get());
    // In Objective-C type encoding this is an int result, then the receiver and the selector, with
    // no further argument.
    EXPECT_EQ(invocation->methodSignature(), "i@:");
    invocation->invoke();
    EXPECT_EQ(invocation->returnValue().integer, 3u);
    // An unknown operation raises when the invocation is made. For collect:, which needs an
    // argument that is not set here, the whole chain of making and invoking must raise.
    EXPECT_THROW((void)NSInvocation_TQExtensions::invocationWithTarget_action(probe, "absent"), NSException);
    EXPECT_THROW(NSInvocation_TQExtensions::invocationWithTarget_action(probe, "collect:")->invoke(), NSException);
    // The exception is caught by hand because its name is checked too, which EXPECT_THROW does not
    // do.
    try {
        isDefinedByProtocol(invocation, nullptr);
        FAIL() << "no exception";
    } catch (const NSException& exception) {
        EXPECT_TRUE(exception.name()->isEqualToString(NS("KZAbstractImplementation")));
    }
}
