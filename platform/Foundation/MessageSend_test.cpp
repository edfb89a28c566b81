/*
 * Exercises sending messages by selector string to methods registered from C++ member functions. A
 * probe class and an empty subclass are set up by a namespace-scope initializer, and the tests
 * share that one registration while making their own probe objects. They go from the stored
 * signature strings, through typed and inherited sends, to sends that must raise and sends whose
 * result type is read at run time.
 */
#include "platform/Foundation/MessageSend.h"

#include <gtest/gtest.h>

#include "platform/Foundation/Foundation.h"

namespace {

class TestSendProbe : public NSObject {
    VORN_DECLARE_CLASS(TestSendProbe)
public:
    Ref<NSString> name() { return NS("probe"); }
    NSInteger answer() const { return 42; }
    bool flag() const { return true; }
    double ratio() const { return 0.5; }
    // The answer depends on the argument, so a test can tell a delivered object (2) from null (0).
    int8_t byteFor(NSObject* other) { return other ? 2 : 0; }
    // Keeps both arguments, since a void method has no result that could show they arrived in
    // order.
    void record(NSString* text, bool loud) {
        recorded = text;
        this->loud = loud;
    }

    Ref<NSString> recorded;
    bool loud = false;
};

// Registers no methods of its own, so a send to it works only by finding them on the superclass.
class TestSendSubProbe : public TestSendProbe {
    VORN_DECLARE_CLASS(TestSendSubProbe)
};

VORN_DEFINE_CLASS(TestSendProbe, NSObject)
VORN_DEFINE_CLASS(TestSendSubProbe, TestSendProbe)

unsigned long long wide(TestSendProbe*, NSObject*) { return 1ull << 40; }

// The variable exists to run this lambda during static initialization. Each selector has one colon
// per argument: "name" takes none, "record:loud:" takes two.
bool registered = [] {
    Class* cls = TestSendProbe::classObject();
    registerMethod<&TestSendProbe::name>(cls, "name");
    registerMethod<&TestSendProbe::answer>(cls, "answer");
    registerMethod<&TestSendProbe::flag>(cls, "flag");
    registerMethod<&TestSendProbe::ratio>(cls, "ratio");
    registerMethod<&TestSendProbe::byteFor>(cls, "byteFor:");
    registerMethod<&TestSendProbe::record>(cls, "record:loud:");
    // A free function serves as a method too: its first parameter is the receiver, so "wide:"
    // counts one argument, not two.
    registerMethod<&wide>(cls, "wide:");
    return true;
}();

template <class Operation>
std::string raised(Operation operation) {
    try {
        operation();
    } catch (const NSException& exception) {
        return exception.name()->UTF8String();
    }
    return "<none>";
}

}  // namespace

TEST(MessageSend, RegistersSignaturesFromTheImplementationsTypes) {
    Class* cls = TestSendProbe::classObject();
    // A signature lists the result, then the receiver (@) and the selector (:), then the
    // arguments. A void method taking an object and a bool therefore gives "v@:@B".
    EXPECT_EQ(cls->ownInstanceMethod("name")->types(), "@@:");
    EXPECT_EQ(cls->ownInstanceMethod("answer")->types(), "i@:");
    EXPECT_EQ(cls->ownInstanceMethod("byteFor:")->types(), "c@:@");
    EXPECT_EQ(cls->ownInstanceMethod("record:loud:")->types(), "v@:@B");
    EXPECT_EQ(cls->ownInstanceMethod("wide:")->types(), "Q@:@");
    EXPECT_TRUE(respondsToSelector(NS("a"), "compare:"));
    EXPECT_EQ(NSString::classObject()->ownInstanceMethod("compare:")->types(), "i@:@");
}

TEST(MessageSend, SendsToOwnAndInheritedImplementations) {
    auto probe = make<TestSendSubProbe>();
    EXPECT_TRUE(cast<NSString>(sendMessage(probe, "name"))->isEqualToString(NS("probe")));
    EXPECT_EQ(sendMessage<NSInteger>(probe, "answer"), 42);
    EXPECT_EQ(sendMessage<int8_t>(probe, "byteFor:", probe), 2);
    // The template argument must name the registered result type; without one, a send expects an
    // object.
    sendMessage<void>(probe, "record:loud:", NS("hi"), true);
    EXPECT_TRUE(probe->recorded->isEqualToString(NS("hi")));
    EXPECT_TRUE(probe->loud);
    EXPECT_EQ(sendMessage<NSComparisonResult>(NS("a"), "compare:", NS("b")), NSOrderedAscending);
    EXPECT_EQ(sendMessage<NSComparisonResult>(NSNumber::numberWithInt(3), "compare:", NSNumber::numberWithDouble(2.5)),
              NSOrderedDescending);
    EXPECT_TRUE(cast<NSString>(sendMessage(NSNumber::numberWithInt(7), "description"))->isEqualToString(NS("7")));
    // The error initializer too is stored in the form its signature describes.
    Ref<NSError> error = cast<NSError>(
        sendMessage(make<NSError>(), "initWithDomain:code:userInfo:", NS("domain"), NSInteger(3), nullptr));
    EXPECT_TRUE(error->domain()->isEqualToString(NS("domain")));
    EXPECT_EQ(error->code(), 3);

    // The lookup answers the class that holds the method, not the one asked: "description" is
    // found two levels up, in NSObject.
    EXPECT_EQ(classImplementingSelector(TestSendSubProbe::classObject(), "name"), TestSendProbe::classObject());
    EXPECT_EQ(classImplementingSelector(TestSendSubProbe::classObject(), "description"), NSObject::classObject());
    EXPECT_EQ(classImplementingSelector(TestSendSubProbe::classObject(), "missing"), nullptr);
    EXPECT_TRUE(respondsToSelector(NSMutableArray::array(), "mutableCopy"));
    EXPECT_FALSE(respondsToSelector(NSNumber::numberWithInt(1), "mutableCopy"));
}

TEST(MessageSend, RefusesMissingOperationsAndWrongSignatures) {
    auto probe = make<TestSendProbe>();
    EXPECT_EQ(raised([&] { sendMessage(probe, "missing"); }), "NSInvalidArgumentException");
    // "answer" exists but gives an integer, while the plain send expects an object. The next two
    // cases fail on one argument too many and on an int where a bool is registered: arguments are
    // not converted.
    EXPECT_EQ(raised([&] { sendMessage(probe, "answer"); }), "NSInvalidArgumentException");
    EXPECT_EQ(raised([&] { sendMessage<NSInteger>(probe, "answer", probe); }), "NSInvalidArgumentException");
    EXPECT_EQ(raised([&] { sendMessage<void>(probe, "record:loud:", NS("x"), 1); }), "NSInvalidArgumentException");
    // An argument of the wrong class never reaches the implementation.
    EXPECT_EQ(raised([&] { sendMessage<NSComparisonResult>(NS("a"), "compare:", NSNumber::numberWithInt(1)); }),
              "NSInvalidArgumentException");
    // A null receiver raises nothing and gives the zero value of the requested result type.
    EXPECT_EQ(sendMessage<NSInteger>(nullptr, "answer"), 0);
    EXPECT_EQ(sendMessage(nullptr, "name"), nullptr);
}

TEST(MessageSend, AnswersResultsOfAnyType) {
    auto probe = make<TestSendProbe>();
    // The type code taken from the signature tells which field of the result holds the value:
    // integer, real or object.
    MessageResult byte = sendMessageForAnyResult(probe, "byteFor:", NS("x"));
    EXPECT_EQ(byte.type, 'c');
    EXPECT_EQ(byte.integer, 2u);
    // Null is accepted for an object argument. The value 1 << 40 does not fit 32 bits, so it shows
    // that the full width is kept.
    MessageResult wideResult = sendMessageForAnyResult(probe, "wide:", nullptr);
    EXPECT_EQ(wideResult.type, 'Q');
    EXPECT_EQ(wideResult.integer, 1ull << 40);
    EXPECT_EQ(sendMessageForAnyResult(probe, "name").object->description()->UTF8String(), "probe");
    EXPECT_EQ(sendMessageForAnyResult(probe, "ratio").real, 0.5);
    // With no receiver there is no signature to take a type from, so the result counts as void.
    EXPECT_EQ(sendMessageForAnyResult(nullptr, "name").type, 'v');
}

