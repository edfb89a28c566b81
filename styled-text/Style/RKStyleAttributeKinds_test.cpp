/*
 * Exercises the kinds of style attribute along three paths: validation, the XML form and the
 * property list form. The helpers write a value into a "value" element or parse one from text,
 * then hand a cursor standing on that element to copyValueFromXML. Lenient reading, which falls
 * back to a default, is checked apart from input that raises, where the exact reason is compared.
 * Each test makes its own attributes, so a case can be changed without touching the others.
 */
#include "styled-text/Style/RKStyleAttributeKinds.h"

#include <gtest/gtest.h>

#include "foundation/DataStructures/TQPoint.h"
#include "foundation/OpenStepExtensions/TQNaN.h"
#include "foundation/TestSupport/XMLTestSupport.h"
#include "foundation/XML/TQXMLCursor.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSURL.h"
#include "styled-text/Color/HVColor.h"

namespace attribute_kinds_test {

// A document with the root "r" open for building.
Ref<TQXMLDocument> newKindsDocument() {
    auto document = make<TQXMLDocument>();
    // EXPECT_TRUE reports a failed set-up but does not stop the helper, so the document is
    // returned either way.
    EXPECT_TRUE(document->initWithRootElementName_dtdSystemID_dtdPublicID_whitespaceBehavior_stringEncoding_error(
        NS("r"), nullptr, nullptr, nullptr, NSUTF8StringEncoding, nullptr));
    return document;
}

// NSData has no terminating zero, so the string is built from the pointer and the length together.
std::string xmlOf(TQXMLDocument* document) {
    Ref<NSData> data = document->xmlDataAsFragment(nullptr);
    return std::string(reinterpret_cast<const char*>(data->bytes()), data->length());
}

// The value that the attribute writes into a "value" element and reads back from it.
id roundTrip(RKStyleAttribute* attribute, NSObject* value) {
    Ref<TQXMLDocument> written = newKindsDocument();
    // The push and pop must bracket the write: appendXML_forValue adds its content to the element
    // open at that moment.
    written->pushElement(NS("value"));
    attribute->appendXML_forValue(written, value);
    written->popElement();
    Ref<TQXMLDocument> read = vorn_test::parseDocument(xmlOf(written));
    Ref<TQXMLCursor> cursor = read->cursor();
    // A fresh cursor stands on the root, and copyValueFromXML reads from the element the cursor is
    // in, so the child has to be opened first. It is not closed again because the cursor is
    // dropped on return.
    EXPECT_TRUE(cursor->openNextChildElementNamed(NS("value")));
    return attribute->copyValueFromXML(cursor);
}

// The value read from "<r><value>CONTENT</value></r>".
id readValue(RKStyleAttribute* attribute, const std::string& content) {
    // The content is pasted in without escaping. That lets a caller pass child elements such as
    // "<x/>" as well as text, but it has to be well-formed XML.
    Ref<TQXMLDocument> document = vorn_test::parseDocument("<r><value>" + content + "</value></r>");
    Ref<TQXMLCursor> cursor = document->cursor();
    EXPECT_TRUE(cursor->openNextChildElementNamed(NS("value")));
    return attribute->copyValueFromXML(cursor);
}

// Gives the reason of the NSException that the block raises, or an empty string if it raises
// nothing, so a missing failure shows up as a mismatch with the expected reason. Exceptions of
// other types pass through to the test framework.
std::string failureReasonOf(const std::function<void()>& block) {
    try {
        block();
    } catch (const NSException& exception) {
        return exception.reason()->UTF8String();
    }
    return "";
}

// The numbers have gaps (0, 256, 768), so a mix-up between a value and its position in the table
// would show. The 0 given to the constructor is the value of "solid", the name the tests expect as
// the default.
Ref<TQEnumNameTable> patternTable() {
    auto table = make<TQEnumNameTable>(0);
    table->setName_forEnumValue(NS("solid"), 0);
    table->setName_forEnumValue(NS("dot"), 256);
    table->setName_forEnumValue(NS("dash dot"), 768);
    return table;
}

}  // namespace attribute_kinds_test
using namespace attribute_kinds_test;

TEST(RKStyleAttributeKinds, ValidationKeepsValidValuesAndFallsBackToTheDefault) {
    // The extent is a start and a length, with both ends valid: start 1 and length 65535 reach 1 +
    // 65535 = 65536. That is why 65536 is kept below while 70000 is not.
    auto size = make<RKNumberStyleAttribute>(NS("font-size"), NSNumber::numberWithFloat(12), TQExtentMake(1, 65535), false);
    auto italic = make<RKBoolStyleAttribute>(NS("font-italic"), NSNumber::numberWithBool(false));
    auto pattern = make<RKEnumStyleAttribute>(NS("underline-pattern"), patternTable());
    auto family = make<RKStringStyleAttribute>(NS("font-family"), NS("Helvetica"));
    struct Case {
        const char* what;
        RKStyleAttribute* attribute;
        id value;
        // Null means that validation must yield null, not that the case is unchecked.
        id expected;
    };
    // Fallback gives the attribute's default, not the nearest valid value: 0.5 becomes 12, not 1,
    // and 70000 becomes 12, not 65536. A null value is passed through as null and does not turn
    // into the default. The enumeration takes names only, so the number 256 is refused although it
    // is the value of "dot".
    const Case cases[] = {
        {"lower end of the extent", size, NSNumber::numberWithInt(1), NSNumber::numberWithInt(1)},
        {"upper end of the extent", size, NSNumber::numberWithInt(65536), NSNumber::numberWithInt(65536)},
        {"below the extent", size, NSNumber::numberWithDouble(0.5), NSNumber::numberWithFloat(12)},
        {"above the extent", size, NSNumber::numberWithInt(70000), NSNumber::numberWithFloat(12)},
        {"not a number", size, TQNaN::sharedNaN(), NSNumber::numberWithFloat(12)},
        {"no value", size, nullptr, nullptr},
        {"the number 1 as a boolean", italic, NSNumber::numberWithInt(1), NSNumber::numberWithInt(1)},
        {"the number 2 as a boolean", italic, NSNumber::numberWithInt(2), NSNumber::numberWithBool(false)},
        {"a known enumeration name", pattern, NS("dash dot"), NS("dash dot")},
        {"an unknown enumeration name", pattern, NS("wavy"), NS("solid")},
        {"a number for an enumeration", pattern, NSNumber::numberWithInt(256), NS("solid")},
        {"a number for a string", family, NSNumber::numberWithInt(3), NS("Helvetica")},
    };
    for (const Case& c : cases) {
        id valid = c.attribute->validValueForValue(c.value);
        // The null case has its own branch, and the other tests the pointer before isEqual, so an
        // unexpected null fails the expectation and names the case.
        if (!c.expected)
            EXPECT_FALSE(valid) << c.what;
        else
            EXPECT_TRUE(valid && valid->isEqual(c.expected)) << c.what;
    }
    // This attribute was given no default of its own; the table supplies it, as the name and not
    // the number.
    EXPECT_EQ(pattern->defaultValue()->description()->UTF8String(), "solid");
}

TEST(RKStyleAttributeKinds, ValuesSurviveTheirXMLAndPropertyListForms) {
    auto size = make<RKNumberStyleAttribute>(NS("font-size"), NSNumber::numberWithFloat(12), TQExtentMake(1, 65535), false);
    auto italic = make<RKBoolStyleAttribute>(NS("font-italic"), NSNumber::numberWithBool(false));
    auto pattern = make<RKEnumStyleAttribute>(NS("underline-pattern"), patternTable());
    auto family = make<RKStringStyleAttribute>(NS("font-family"), NS("Helvetica"));
    auto offset = make<RKVectorStyleAttribute>(NS("shadow-offset"), TQPoint::pointWithPoint(CGPointMake(0, -1)));
    auto fill = make<RKColorStyleAttribute>(NS("font-fill"), HVColor::blackColor());
    auto link = make<RKURLStyleAttribute>(NS("link"));
    // Writing and reading do not validate: -7 and NaN lie outside the extent 1 to 65536 and still
    // come back unchanged. The string and the URL hold characters that XML must escape, and 0.1f
    // has no exact binary form, so it tests that enough digits are written.
    const std::vector<std::pair<RKStyleAttribute*, id>> cases = {
        {size, NSNumber::numberWithFloat(0.1f)},
        {size, NSNumber::numberWithInt(-7)},
        {size, TQNaN::sharedNaN()},
        {italic, NSNumber::numberWithBool(true)},
        {pattern, NS("dot")},
        {family, NS("Times & <Roman>")},
        {offset, TQPoint::pointWithPoint(CGPointMake(2.5, -3))},
        {fill, HVColor::colorWithRed_green_blue_alpha(0.25, 0.5, 1, 0.5)},
        {link, NSURL::URLWithString(NS("http://example.com/a?b=c&d"))},
    };
    for (const auto& [attribute, value] : cases) {
        // All cases share the same expectation lines, so the trace adds the attribute's key to a
        // failure message.
        SCOPED_TRACE(attribute->key()->UTF8String());
        id fromXML = roundTrip(attribute, value);
        EXPECT_TRUE(fromXML && fromXML->isEqual(value)) << (fromXML ? fromXML->description()->UTF8String() : "none");
        id fromList = attribute->copyValueFromPropertyList(attribute->copyPropertyListRepresentationForValue(value));
        EXPECT_TRUE(fromList && fromList->isEqual(value));
    }
    // Compared by pointer: NaN must come back as the shared object itself, not merely as some
    // number that is not a number.
    EXPECT_EQ(roundTrip(size, TQNaN::sharedNaN()).get(), TQNaN::sharedNaN());
    // In a property list NaN is held as the string "NaN", so the reader has to accept a string as
    // well as a number.
    EXPECT_TRUE(size->copyPropertyListRepresentationForValue(TQNaN::sharedNaN())->isEqual(NS("NaN")));
}

TEST(RKStyleAttributeKinds, WritesTheTextsOfEachKind) {
    auto italic = make<RKBoolStyleAttribute>(NS("font-italic"), NSNumber::numberWithBool(false));
    auto offset = make<RKVectorStyleAttribute>(NS("shadow-offset"), TQPoint::pointWithPoint(CGPointMake(0, -1)));
    auto size = make<RKNumberStyleAttribute>(NS("font-size"), NSNumber::numberWithFloat(12), TQExtentMake(1, 65535), false);
    Ref<TQXMLDocument> document = newKindsDocument();
    // The expected text below begins after this element, so how a null string is written is not
    // checked, only that it does not disturb what follows.
    document->appendElement_containingString(NS("x"), nullptr);
    document->pushElement(NS("b"));
    // The value is the plain number 1, not a boolean, and is still written as "yes".
    italic->appendXML_forValue(document, NSNumber::numberWithInt(1));
    document->popElement();
    document->pushElement(NS("v"));
    offset->appendXML_forValue(document, offset->defaultValue());
    document->popElement();
    document->pushElement(NS("n"));
    size->appendXML_forValue(document, NSNumber::numberWithFloat(1.5));
    document->popElement();
    // The three elements are searched for as one run, so white space added between them would fail
    // the test too.
    EXPECT_NE(xmlOf(document).find("<b>yes</b><v>{0, -1}</v><n>1.5</n>"), std::string::npos) << xmlOf(document);
    EXPECT_EQ(italic->displayStringForValue(NSNumber::numberWithBool(true))->UTF8String(), "yes");
    EXPECT_EQ(offset->copyPropertyListRepresentationForValue(offset->defaultValue())->description()->UTF8String(),
              "{0, -1}");
}

TEST(RKStyleAttributeKinds, ReadsLeniently) {
    auto fill = make<RKColorStyleAttribute>(NS("font-fill"), HVColor::blackColor());
    // The first child element is read as a colour whatever it is called.
    id red = readValue(fill, "<tint r=\"1\" g=\"0\" b=\"0\"/>");
    EXPECT_TRUE(red->isEqual(HVColor::colorWithRed_green_blue_alpha(1, 0, 0, 1)));
    // With no child element the default comes back, and the pointer comparison asks for that very
    // object.
    EXPECT_EQ(readValue(fill, "").get(), HVColor::blackColor());
    auto pattern = make<RKEnumStyleAttribute>(NS("underline-pattern"), patternTable());
    // An unknown name and an empty element both end at the table's default, the same fallback that
    // validation uses.
    EXPECT_TRUE(readValue(pattern, "wavy")->isEqual(NS("solid")));
    EXPECT_TRUE(readValue(pattern, "")->isEqual(NS("solid")));
    auto family = make<RKStringStyleAttribute>(NS("font-family"), NS("Helvetica"));
    EXPECT_TRUE(readValue(family, "")->isEqual(NS("Helvetica")));
    auto link = make<RKURLStyleAttribute>(NS("link"));
    // The test library allows one capture of stderr at a time, so each capture is collected before
    // the next begins.
    testing::internal::CaptureStderr();
    // Text that makes no URL yields null and a logged message, not an exception.
    EXPECT_FALSE(readValue(link, "not a url"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Unable to convert 'not a url' to a URL"), std::string::npos);
    testing::internal::CaptureStderr();
    // A value of the wrong type in a property list is logged and answered with the attribute's
    // default, whereas the vector kind raises for the same input.
    EXPECT_EQ(link->copyValueFromPropertyList(NSNumber::numberWithInt(3)).get(), link->defaultValue());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("but expected a string to create URL"), std::string::npos);
}

TEST(RKStyleAttributeKinds, FailsOnValuesItCannotRead) {
    auto italic = make<RKBoolStyleAttribute>(NS("font-italic"), NSNumber::numberWithBool(false));
    auto size = make<RKNumberStyleAttribute>(NS("font-size"), NSNumber::numberWithFloat(12), TQExtentMake(1, 65535), false);
    auto offset = make<RKVectorStyleAttribute>(NS("shadow-offset"), TQPoint::pointWithPoint(CGPointMake(0, -1)));
    auto family = make<RKStringStyleAttribute>(NS("font-family"), NS("Helvetica"));
    // Only "yes" and "no" can be read. Unlike validation, which turns an unsuitable value into the
    // default, reading unknown text raises.
    EXPECT_EQ(failureReasonOf([&] { readValue(italic, "maybe"); }),
              "-[RKBoolStyleAttribute copyValueFromXML:] expected a 'yes' or 'no' for its value");
    // The element holds a child and no text, which the number kind refuses.
    EXPECT_EQ(failureReasonOf([&] { readValue(size, "<x/>"); }),
              "-[RKNumberStyleAttribute copyValueFromXML:] expected a string in the cursor");
    // An empty element is an error for a vector, though a string attribute reads it as its
    // default.
    EXPECT_EQ(failureReasonOf([&] { readValue(offset, ""); }),
              "-[RKVectorStyleAttribute copyValueFromXML:] expected a string in the cursor");
    EXPECT_EQ(failureReasonOf([&] { offset->copyValueFromPropertyList(NSNumber::numberWithInt(1)); }),
              "-[RKVectorStyleAttribute copyValueFromPropertyList:] expected a string");
    Ref<TQXMLDocument> document = newKindsDocument();
    // The string kind checks the class of the value before writing, and the reason names the class
    // it was given.
    EXPECT_EQ(failureReasonOf([&] { family->appendXML_forValue(document, NSNumber::numberWithInt(1)); }),
              "-[RKStringStyleAttribute appendXML:forValue:] expects NSString inputs but got a 'NSNumber'");
}

TEST(RKStyleAttributeKinds, ObjectAttributesAreNeverCoded) {
    auto attachment = make<RKObjectStyleAttribute>(NS("text-attachment"));
    // An object attribute has no rule for its values, so a string passes validation unchanged.
    EXPECT_TRUE(attachment->validValueForValue(NS("anything"))->isEqual(NS("anything")));
    try {
        attachment->copyPropertyListRepresentationForValue(NS("x"));
        // Reached only if the call above returned, so a silent success counts as a failure.
        ADD_FAILURE() << "an object attribute coded a value";
    } catch (const NSException& exception) {
        EXPECT_EQ(std::string(exception.name()->UTF8String()), "KZUnusedImplementation");
    }
}
