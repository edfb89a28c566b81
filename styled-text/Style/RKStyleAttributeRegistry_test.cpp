/*
 * Tests the registry from the table of standard attributes through writing, merging with an
 * archive and the end of registration. Registration happens once per process, so the ordinary
 * tests all see it finished, and failures during registration are provoked in child processes. The
 * helpers write a registry with chosen definitions marked, or read one from definitions given as
 * text. Identity with the global attribute objects shows which side of a merge won.
 */
#include "styled-text/Style/RKStyleAttributeRegistry.h"

#include <gtest/gtest.h>

#include "foundation/TestSupport/XMLTestSupport.h"
#include "foundation/XML/TQXMLCursor.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSNumber.h"
#include "styled-text/Color/HVColor.h"
#include "styled-text/Style/RKStandardTextStyleAttributes.h"

namespace registry_test {

// The registry element written with the definitions of the given keys referenced.
std::string registryXML(RKStyleAttributeRegistry* registry, const std::vector<NSString*>& referencedKeys) {
    auto document = make<TQXMLDocument>();
    EXPECT_TRUE(document->initWithRootElementName_dtdSystemID_dtdPublicID_whitespaceBehavior_stringEncoding_error(
        NS("r"), nullptr, nullptr, nullptr, NSUTF8StringEncoding, nullptr));
    // Has to come before the marks, which apply to elements that appendXML creates.
    registry->appendXML(document);
    for (NSString* key : referencedKeys) {
        registry->attributeWithKey(key)->markReferencedInArchive();
        // The definition and the registry element around it are marked separately, and both are
        // needed for the definition to appear in the output.
        registry->markReferencedInArchive();
    }
    // The text is made after marking, because the marks decide which elements are kept.
    Ref<NSData> data = document->xmlDataAsFragment(nullptr);
    return std::string(reinterpret_cast<const char*>(data->bytes()), data->length());
}

// The registry element is the root, so a new cursor already stands on it, as registryFromXML
// requires.
Ref<RKStyleAttributeRegistry> registryFrom(const std::string& definitions) {
    Ref<TQXMLDocument> document = vorn_test::parseDocument("<style-attribute-registry>" + definitions +
                                                           "</style-attribute-registry>");
    return RKStyleAttributeRegistry::registryFromXML(document->cursor());
}

// The content is inserted as it is, so it may be text such as "20" or an element such as a colour.
// Group and name are fixed because the merge looks only at key and version.
std::string definition(const char* key, int version, const char* kind, const char* content) {
    return std::string("<style-attribute version=\"") + std::to_string(version) + "\" key=\"" + key +
           "\" group=\"g\" name=\"n\" class=\"" + kind + "\">" + content + "</style-attribute>";
}

// Fails in two ways: for the key used twice when run from the queue, and for being too late when
// called after registration has finished.
void registerDuplicateFontSize() {
    RKStyleAttributeRegistry::registerStyleAttribute(
        make<RKNumberStyleAttribute>(NS("font-size"), NSNumber::numberWithInt(1), TQExtentMake(0, 1), false));
}

// While registration is open this call succeeds, and the failure appears only when the overrides
// are applied. After registration it raises at once.
void overrideUnknownKey() {
    RKStyleAttributeRegistry::overrideStyleAttribute(make<RKStringStyleAttribute>(NS("no-such-key"), NS("")));
}

void queueDuplicateLater() { RKStyleAttributeAddRegistrationFunction(&registerDuplicateFontSize); }

}  // namespace registry_test
using namespace registry_test;

TEST(RKStyleAttributeRegistry, HoldsTheStandardAttributesAsTabled) {
    auto registry = make<RKStyleAttributeRegistry>();
    EXPECT_EQ(registry->registeredAttributes()->count(), 43u);
    auto* size = cast<RKNumberStyleAttribute>(registry->attributeWithKey(NS("font-size")));
    // The registry holds the same object as the global, not a copy. ASSERT stops the test here,
    // since the pointer is used in the next lines.
    ASSERT_EQ(size, RKFontSizeStyleAttribute);
    EXPECT_EQ(size->valueExtent().location, 1);
    // This is a length, not an upper end: the largest size is 1 + 65535 = 65536.
    EXPECT_EQ(size->valueExtent().length, 65535);
    EXPECT_TRUE(size->defaultValue()->isEqual(NSNumber::numberWithInt(12)));
    EXPECT_EQ(registry->attributeWithKey(NS("font-fill"))->version(), 1u);
    EXPECT_EQ(registry->attributeWithKey(NS("font-fill"))->defaultValue(), HVColor::blackColor());
    EXPECT_TRUE(registry->attributeWithKey(NS("text-attachment"))->internal());
    EXPECT_TRUE(RKFontWeightStyleAttribute->integral());
    EXPECT_EQ(RKUnderlinePatternEnumTable->enumForName(NS("dash dot")), 768);
    EXPECT_EQ(RKUnderlinePatternEnumTable->displayNameForEnum(768)->UTF8String(), "dash dot");
    EXPECT_EQ(RKLigatureEnumTable->displayNameForEnum(0)->UTF8String(), "none");
    EXPECT_EQ(RKStrikethroughAffinityEnumTable->enumForName(NS("by word")), 1);
    // Enumeration values may be negative, so -1 here is a real value and not a sign that the name
    // was missing.
    EXPECT_EQ(RKParagraphWritingDirectionEnumTable->enumForName(NS("natural")), -1);
    // Without the strings table the key is shown; the table shows the group plainly.
    Ref<NSBundle> resources = NSBundle::bundleWithPath(NS(VORNIX_SOURCE_DIR "/resources"));
    EXPECT_EQ(resources->localizedStringForKey_value_table(NS("link <group>"), nullptr, NS("TarvelStyle"))->UTF8String(),
              "link");
    EXPECT_EQ(resources
                  ->localizedStringForKey_value_table(NS("by word <strikethrough affinity style value>"), nullptr,
                                                      NS("TarvelStyle"))
                  ->UTF8String(),
              "by word");
    EXPECT_TRUE(RKParagraphAlignmentStyleAttribute->defaultValue()->isEqual(NS("natural")));
    // Twelve stops, 28 apart: the first at 28 and the last at 12 x 28 = 336.
    EXPECT_TRUE(RKParagraphTabStopsStyleAttribute->defaultValue()->isEqual(
        NS("28L,56L,84L,112L,140L,168L,196L,224L,252L,280L,308L,336L")));
    Ref<NSArray> keys = registry->registeredAttributeKeys();
    // The keys come back in ascending order, so this one is first whatever the order of
    // registration.
    EXPECT_EQ(cast<NSString>(keys->objectAtIndex(0))->UTF8String(), "baseline-offset");
    // Two calls must give the same object, which shows that the dictionary is made once and kept.
    EXPECT_EQ(registry->defaultValuesDictionary(), registry->defaultValuesDictionary());
    EXPECT_TRUE(registry->defaultValuesDictionary()->objectForKey(NS("font-family"))->isEqual(NS("Helvetica")));
}

TEST(RKStyleAttributeRegistry, WritesOnlyReferencedDefinitionsInKeyOrder) {
    auto registry = make<RKStyleAttributeRegistry>();
    // With nothing marked, the registry element is left out along with its definitions, and the
    // root stays empty.
    EXPECT_EQ(registryXML(registry, {}), "<r/>");
    EXPECT_EQ(registryXML(registry, {NS("font-size")}),
              "<r><style-attribute-registry><style-attribute version=\"0\" key=\"font-size\" group=\"font\" "
              "name=\"size\" class=\"number\">12</style-attribute></style-attribute-registry></r>");
    // The keys are marked out of order on purpose; the output must follow key order, not the order
    // of marking.
    std::string xml = registryXML(registry, {NS("font-condensed"), NS("baseline-superscript"), NS("baseline-offset")});
    size_t offset = xml.find("\"baseline-offset\""), superscript = xml.find("\"baseline-superscript\""),
           condensed = xml.find("\"font-condensed\"");
    EXPECT_TRUE(offset < superscript && superscript < condensed) << xml;
    // This attribute was marked for the previous document. Each appendXML starts with unmarked
    // elements, so that mark must not carry over.
    EXPECT_EQ(xml.find("font-size"), std::string::npos);
    // The attachment attribute is internal: it has no definition to mark, and nothing is written.
    EXPECT_EQ(registryXML(registry, {}).find("text-attachment"), std::string::npos);
}

TEST(RKStyleAttributeRegistry, ReadingMergesArchivedDefinitionsByVersion) {
    RKStyleAttribute* registeredSize = RKFontSizeStyleAttribute;
    RKStyleAttribute* registeredFill = RKFontFillStyleAttribute;
    struct Case {
        const char* what;
        std::string definitions;
        NSString* key;
        // True when the registered object must win over the archived definition.
        bool keepsRegistered;
    };
    // The archived version has to be strictly greater to win: for "font-size", registered at 0,
    // version 0 loses and 1 wins; for "font-fill", registered at 1, version 1 loses and 2 wins.
    const Case cases[] = {
        {"same version as registered", definition("font-size", 0, "number", "20"), NS("font-size"), true},
        {"later version", definition("font-size", 1, "number", "20"), NS("font-size"), false},
        {"registered version 1, archived 1", definition("font-fill", 1, "color", "<color w=\"1\"/>"), NS("font-fill"), true},
        {"registered version 1, archived 2", definition("font-fill", 2, "color", "<color w=\"1\"/>"), NS("font-fill"),
         false},
    };
    for (const Case& c : cases) {
        Ref<RKStyleAttributeRegistry> registry = registryFrom(c.definitions);
        RKStyleAttribute* registered = c.key->isEqualToString(NS("font-size")) ? registeredSize : registeredFill;
        // Reading a definition makes a new object, so pointer equality tells which of the two the
        // registry kept.
        EXPECT_EQ(registry->attributeWithKey(c.key) == registered, c.keepsRegistered) << c.what;
        // The archived key is one of the registered ones, so the merge swaps an attribute at most
        // and the count stays at 43.
        EXPECT_EQ(registry->registeredAttributes()->count(), 43u) << c.what;
    }
    // A key of a later system stays; a definition that yields nothing is skipped.
    testing::internal::CaptureStderr();
    Ref<RKStyleAttributeRegistry> registry =
        registryFrom(definition("future-key", 0, "string", "x") + "<style-attribute key=\"k\" class=\"bool\"/>");
    // Ends the capture and discards the text, as what is logged for the skipped definition is not
    // under test.
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(registry->attributeWithKey(NS("future-key")));
    // The 43 registered attributes and "future-key"; the skipped "k" adds nothing.
    EXPECT_EQ(registry->registeredAttributes()->count(), 44u);
    EXPECT_FALSE(registry->attributeWithKey(NS("k")));
    // The unregistered key is in the template too, so value dictionaries made by this registry
    // have a slot for it.
    EXPECT_TRUE(registry->newRegisteredValueDictionary()->keyTemplate()->indexOfKey(NS("future-key")) != NSNotFound);
    // Another element is refused.
    Ref<TQXMLDocument> other = vorn_test::parseDocument("<named-styles/>");
    EXPECT_THROW(RKStyleAttributeRegistry::registryFromXML(other->cursor()), NSException);
}

TEST(RKStyleAttributeRegistry, RegistrationEndsOnce) {
    // Called outright so that the result does not depend on whether another test has already used
    // the registry.
    RKStyleAttributeRegistry::initialize();
    try {
        // The key is also a duplicate, but the check for finished registration comes first, and
        // the reason below confirms that order.
        registerDuplicateFontSize();
        ADD_FAILURE() << "registered after registration finished";
    } catch (const NSException& exception) {
        EXPECT_EQ(exception.name()->UTF8String(), "NSInternalInconsistencyException");
        EXPECT_EQ(exception.reason()->UTF8String(),
                  "Attempted to register a default style attribute after style registration had finished.");
    }
    EXPECT_THROW(overrideUnknownKey(), NSException);
}

// Each runs in a fresh process, where the registry class has not been used yet.
TEST(RKStyleAttributeRegistryDeathTest, QueuedFunctionsFailOnAKeyTwiceOrAnUnknownOverride) {
    // In this style the child process starts the test program afresh and runs only this test, so
    // the registry class is unused there. Functions queued in one statement are not seen by the
    // next or by the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Turns an exception into a line on stderr and exit code 3, the two things EXPECT_EXIT can
    // match. Exit code 0 means that registration went through, which fails the expectation.
    auto initialiseReporting = [] {
        try {
            RKStyleAttributeRegistry::initialize();
        } catch (const NSException& exception) {
            std::fprintf(stderr, "%s\n", exception.reason()->UTF8String().c_str());
            std::exit(3);
        }
        std::exit(0);
    };
    // Queued from inside a registration function, so it runs after the standard attributes.
    EXPECT_EXIT(
        {
            RKStyleAttributeAddRegistrationFunction(&queueDuplicateLater);
            initialiseReporting();
        },
        testing::ExitedWithCode(3), "Attempted to register two style attributes with the key 'font-size'.");
    // The queued override is accepted while the functions run; _finalizeStyleDatabase then finds
    // no registered attribute under its key and raises.
    EXPECT_EXIT(
        {
            RKStyleAttributeAddRegistrationFunction(&overrideUnknownKey);
            initialiseReporting();
        },
        testing::ExitedWithCode(3), "Attempted to override undefined style attribute with key 'no-such-key'.");
}
