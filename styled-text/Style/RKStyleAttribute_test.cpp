/*
 * Checks that style attribute definitions survive the way to XML and back. One helper appends
 * attributes to a fresh document and returns its text, the other parses a text and hands the
 * cursor at its root to attributeFromXML. The write test shows that an appended definition reaches
 * the output only if it is also marked as referenced. The read tests cover one definition per
 * kind, then the two ways a bad one fails: a null result with a logged message, or a raised
 * exception.
 */
#include "styled-text/Style/RKStyleAttribute.h"

#include <gtest/gtest.h>

#include "foundation/TestSupport/XMLTestSupport.h"
#include "foundation/XML/TQXMLCursor.h"
#include "platform/Foundation/NSNumber.h"
#include "styled-text/Style/RKStyleAttributeKinds.h"

namespace attribute_definition_test {

// Both vectors are walked by the same index, so referenced needs at least as many members as
// attributes.
std::string writtenDefinitions(const std::vector<RKStyleAttribute*>& attributes, const std::vector<bool>& referenced) {
    auto document = make<TQXMLDocument>();
    EXPECT_TRUE(document->initWithRootElementName_dtdSystemID_dtdPublicID_whitespaceBehavior_stringEncoding_error(
        NS("r"), nullptr, nullptr, nullptr, NSUTF8StringEncoding, nullptr));
    for (size_t i = 0; i < attributes.size(); ++i) {
        // The mark follows the append, so an element's presence cannot be settled at the moment of
        // appending; the text is taken only after the loop.
        attributes[i]->appendXML(document);
        if (referenced[i])
            attributes[i]->markReferencedInArchive();
    }
    Ref<NSData> data = document->xmlDataAsFragment(nullptr);
    // Built from pointer and length, because the data carries no promise of a terminating zero.
    return std::string(reinterpret_cast<const char*>(data->bytes()), data->length());
}

// The attribute read from the definition element that is the root of the text.
Ref<RKStyleAttribute> definitionFrom(const std::string& xml) {
    Ref<TQXMLDocument> document = vorn_test::parseDocument(xml);
    return RKStyleAttribute::attributeFromXML(document->cursor());
}

}  // namespace attribute_definition_test
using namespace attribute_definition_test;

TEST(RKStyleAttribute, DefinitionsAreWrittenOnlyWhenReferenced) {
    // No version is set here, which is why the expected text has version="0"; the float 12 is
    // written without decimals.
    auto size = make<RKNumberStyleAttribute>(NS("font-size"), NSNumber::numberWithFloat(12), TQExtentMake(1, 65535), false);
    size->setGroupName(NS("font"));
    size->setDisplayName(NS("size"));
    // Without a group or display name the element has no group or name attribute at all, rather
    // than empty ones.
    auto italic = make<RKBoolStyleAttribute>(NS("font-italic"), NSNumber::numberWithBool(false));
    italic->setVersion(3);
    // Never written: marking it does nothing.
    auto family = make<RKStringStyleAttribute>(NS("font-family"), NS("Helvetica"));
    family->markReferencedInArchive();

    // Both are appended but only size is marked, so italic leaves no trace in the text. The next
    // call marks it in a new document and it appears.
    std::string xml = writtenDefinitions({size, italic}, {true, false});
    EXPECT_EQ(xml, "<r><style-attribute version=\"0\" key=\"font-size\" group=\"font\" name=\"size\" "
                   "class=\"number\">12</style-attribute></r>");
    xml = writtenDefinitions({italic}, {true});
    EXPECT_EQ(xml, "<r><style-attribute version=\"3\" key=\"font-italic\" class=\"bool\">no</style-attribute></r>");
}

TEST(RKStyleAttribute, ReadsDefinitionsOfEachKind) {
    Ref<RKStyleAttribute> size = definitionFrom(
        "<style-attribute version=\"2\" key=\"font-size\" group=\"font\" name=\"size\" class=\"number\">14</style-attribute>");
    // ASSERT ends the test on a null or differently typed result, so the calls through the pointer
    // below are not reached.
    ASSERT_TRUE(cast<RKNumberStyleAttribute>(size.get()));
    EXPECT_EQ(size->version(), 2u);
    EXPECT_EQ(size->groupName()->UTF8String(), "font");
    EXPECT_TRUE(size->defaultValue()->isEqual(NSNumber::numberWithInt(14)));

    // An element without text gives an empty string as default, not null. It also has no version,
    // which shows that version may be left out while name and class may not.
    Ref<RKStyleAttribute> empty =
        definitionFrom("<style-attribute key=\"s\" group=\"g\" name=\"n\" class=\"string\"></style-attribute>");
    ASSERT_TRUE(cast<RKStringStyleAttribute>(empty.get()));
    EXPECT_TRUE(empty->defaultValue()->isEqual(NS("")));

    // The temporary Ref lives until the end of the full expression, long enough for the cast of
    // its raw pointer.
    EXPECT_TRUE(cast<RKURLStyleAttribute>(
        definitionFrom("<style-attribute key=\"link\" group=\"g\" name=\"n\" class=\"url\">http://a.example/</style-attribute>").get()));

    Ref<RKStyleAttribute> pattern = definitionFrom(
        "<style-attribute key=\"p\" group=\"g\" name=\"n\" class=\"enum\">"
        "<enum-name-table default-value=\"1\"><enum-name-table-element name=\"a\" value=\"0\"/>"
        "<enum-name-table-element name=\"b\" value=\"1\"/></enum-name-table></style-attribute>");
    auto* enumAttribute = cast<RKEnumStyleAttribute>(pattern.get());
    ASSERT_TRUE(enumAttribute);
    // The default is the name, not the number: default-value 1 matches the element with value 1,
    // which is "b".
    EXPECT_TRUE(enumAttribute->defaultValue()->isEqual(NS("b")));
    EXPECT_EQ(enumAttribute->enumTable()->count(), 2u);
}

TEST(RKStyleAttribute, DefinitionsThatCannotBeReadYieldNothingOrFail) {
    // Definitions that give a null result and a message on stderr.
    struct Logged {
        const char* xml;
        const char* message;
    };
    const Logged logged[] = {
        {"<style-attribute key=\"k\" group=\"g\" class=\"number\">1</style-attribute>",
         "Missing required attribute 'name' at '/style-attribute/'"},
        {"<style-attribute key=\"k\" group=\"g\" name=\"n\">1</style-attribute>", "Missing required attribute 'class'"},
        {"<attribute key=\"k\" group=\"g\" name=\"n\" class=\"number\">1</attribute>",
         "Expected a 'style-attribute' element in the cursor, but got 'attribute'"},
    };
    for (const Logged& c : logged) {
        // Capture has to start before the parse and is ended by GetCapturedStderr, since gtest
        // allows one stderr capture at a time. The message is searched for as a part, so other
        // logged text around it does no harm.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(definitionFrom(c.xml)) << c.xml;
        EXPECT_NE(testing::internal::GetCapturedStderr().find(c.message), std::string::npos) << c.xml;
    }
    // Definitions that raise instead of returning null; here the whole reason must match.
    struct Raised {
        const char* xml;
        const char* reason;
    };
    const Raised raised[] = {
        {"<style-attribute key=\"k\" group=\"g\" name=\"n\" class=\"object\"/>",
         "Unrecognized style attribute class name 'object'"},
        {"<style-attribute key=\"k\" group=\"g\" name=\"n\" class=\"enum\"/>", "No TQEnumNameTable found for style attribute"},
        {"<style-attribute key=\"k\" group=\"g\" name=\"n\" class=\"bool\">perhaps</style-attribute>",
         "-[RKBoolStyleAttribute copyValueFromXML:] expected a 'yes' or 'no' for its value"},
    };
    for (const Raised& c : raised) {
        try {
            definitionFrom(c.xml);
            // Reached only if nothing was raised, so a definition that is wrongly accepted fails
            // the test too.
            ADD_FAILURE() << c.xml;
        } catch (const NSException& exception) {
            EXPECT_EQ(exception.name()->UTF8String(), "NSInvalidArgumentException");
            EXPECT_EQ(exception.reason()->UTF8String(), c.reason);
        }
    }
}
