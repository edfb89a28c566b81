/*
 * Checks how styles are written to and read from XML and property lists, and what is left out on
 * the way. The XML tests compare the written text exactly, or feed hand-written fragments through
 * styleFrom, which also hands back what was logged. Lost references, unknown keys and unreadable
 * values are expected to leave a usable style, while a wrong root element is expected to raise.
 * The merge test needs a list that has just merged another document, and then two contexts that
 * share an identifier registry. The property-list test reads one dictionary in the context that
 * wrote it and in one that lacks the inherited style.
 */
#include <gtest/gtest.h>

#include "styled-text/Style/RKStyle.h"
#include "styled-text/Style/TestSupport/StyleFixture.h"

using namespace style_test;

namespace style_archive_test {

// The style read from "<style>BODY</style>" in the fixture's context.
Ref<RKStyle> styleFrom(StyleFixture& fixture, const std::string& body, std::string* log = nullptr) {
    Ref<TQXMLDocument> document = vorn_test::parseDocument("<style>" + body + "</style>");
    // Log lines are looked for on standard error. They are captured even when the caller passes no
    // log, which keeps expected complaints out of the test output.
    testing::internal::CaptureStderr();
    Ref<RKStyle> style = RKStyle::styleFromXML(document->cursor(), fixture.context, nullptr);
    std::string captured = testing::internal::GetCapturedStderr();
    // The string is replaced, not extended, so one variable can serve several reads and holds only
    // the latest log.
    if (log)
        *log = captured;
    return style;
}

}  // namespace style_archive_test
using namespace style_archive_test;

TEST(RKStyleArchiving, WritesLocalValuesInKeyOrderAndOnlyReferencesWrittenStyles) {
    StyleFixture fixture;
    Ref<RKNamedStyle> written = fixture.named("Written");
    Ref<RKNamedStyle> notWritten = fixture.named("Elsewhere");
    // This weight must not turn up in the expected text: the style inherits it, and only locally
    // defined values are written.
    written->setValue_forAttributeKey(number(30), NS("font-weight"));
    Ref<RKStyle> style = fixture.style();
    style->setInheritedStyles(make<NSArray>(std::vector<id>{written, notWritten}));
    // Set in the order italic, size, family, so the expected output in key order shows that the
    // writer sorts.
    style->setValue_forAttributeKey(NSNumber::numberWithBool(true), NS("font-italic"));
    style->setValue_forAttributeKey(number(14), NS("font-size"));
    style->setValue_forAttributeKey(NS("Times"), NS("font-family"));
    // Expected neither in the text nor in the referenced set, although it is set on the style like
    // the others.
    style->setValue_forAttributeKey(NS("attachment"), NS("text-attachment"));

    Ref<TQXMLDocument> document = newDocument();
    // Records only the first named style as written, without writing it. That is enough for its
    // reference to appear, while the one to "Elsewhere" is left out.
    RKNamedStyleList::wroteStyle_toDocument(written, document);
    Ref<NSMutableSet> referenced;
    style->appendXML_referencedAttributes(document, &referenced);
    EXPECT_EQ(fragmentOf(document), "<r><style><inherited-style name=\"Written\" idref=\"" +
                                        written->identifier()->UTF8String() +
                                        "\"/><value key=\"font-family\">Times</value><value key=\"font-italic\">yes</value>"
                                        "<value key=\"font-size\">14</value></style></r>");
    // The three are font-family, font-italic and font-size.
    EXPECT_EQ(referenced->count(), 3u);

    Ref<TQXMLDocument> empty = newDocument();
    // A style with nothing to say still writes its own element, and an element without children
    // reads back as an empty style.
    fixture.style()->appendXML(empty);
    EXPECT_EQ(fragmentOf(empty), "<r><style/></r>");
    EXPECT_TRUE(styleFrom(fixture, "")->isEmpty());
}

TEST(RKStyleArchiving, ArchivesHoldExactlyTheDefinitionsTheirStylesUse) {
    StyleFixture fixture;
    Ref<RKNamedStyle> heading = fixture.named("Heading");
    // The only value in the whole context, so font-size is the one definition that gets marked;
    // font-family is registered as well but must be missing from the archive.
    heading->setValue_forAttributeKey(number(18), NS("font-size"));
    Ref<TQXMLDocument> document = newDocument();
    fixture.context->appendXML_saveType(document, 0);
    std::string xml = fragmentOf(document);
    EXPECT_NE(xml.find("<style-attribute-registry><style-attribute version=\"0\" key=\"font-size\""), std::string::npos)
        << xml;
    EXPECT_EQ(xml.find("key=\"font-family\""), std::string::npos) << xml;
    // The order matters to the writer: styles mark definitions whose elements already exist, so
    // the registry has to be appended before them.
    EXPECT_LT(xml.find("</style-attribute-registry>"), xml.find("<named-styles>"));
}

TEST(RKStyleArchiving, ReadsValuesAsTheyComeAndFindsInheritedStyles) {
    StyleFixture fixture;
    Ref<RKNamedStyle> body = fixture.named("Body");
    // The same 15 is read below as a local value, which makes that value redundant.
    body->setValue_forAttributeKey(number(15), NS("font-size"));
    std::string log;
    // Each child takes a different path through the reader: an unknown identifier with a known
    // name, a value equal to the inherited one, an unknown key, text that is neither yes nor no,
    // and an attribute that is not archived.
    Ref<RKStyle> style = styleFrom(fixture,
                                   "<inherited-style name=\"Body\" idref=\"unknown-id\"/>"
                                   "<value key=\"font-size\">15</value><value key=\"mystery\">1</value>"
                                   "<value key=\"font-italic\">perhaps</value><value key=\"text-attachment\">x</value>",
                                   &log);
    ASSERT_EQ(style->inheritedStyles().size(), 1u);
    EXPECT_EQ(style->inheritedStyles()[0].get(), body.get());
    // Equal to the inherited value, and kept: values read are stored as they stand.
    EXPECT_EQ(numberValue(style->localValueForAttributeKey(NS("font-size"))), 15);
    EXPECT_FALSE(style->localValueForAttributeKey(NS("font-italic")));
    EXPECT_FALSE(style->localValueForAttributeKey(NS("text-attachment")));
    EXPECT_NE(log.find("Unable to locate named style with identifier 'unknown-id' -- will fall back to check for name 'Body'"),
              std::string::npos);
    EXPECT_NE(log.find("Unrecognized style attribute key 'mystery'"), std::string::npos);

    // Here the identifier and the name both fail, so the reference is lost, yet reading still
    // gives a style.
    Ref<RKStyle> orphan = styleFrom(fixture, "<inherited-style name=\"Gone\" idref=\"gone-id\"/>", &log);
    EXPECT_TRUE(orphan->inheritedStyles().empty());
    EXPECT_NE(log.find("Unable to locate named style 'Gone'"), std::string::npos);

    // The root element is a value where a style is required, so the read raises before it looks at
    // any child.
    Ref<TQXMLDocument> wrong = vorn_test::parseDocument("<value/>");
    EXPECT_EQ(reasonOf([&] { RKStyle::styleFromXML(wrong->cursor(), fixture.context, nullptr); }),
              "Expected a 'style' element in the cursor, but got 'value' (path = '/value/')");
}

TEST(RKStyleArchiving, MergedStylesKeepTheirReferencesAndBadReferencesAreDropped) {
    StyleFixture fixture;
    Ref<RKNamedStyle> body = fixture.named("Body");
    // The pasted style has the name of an existing one but another identifier, so the merge is
    // expected to map pasted-body to the style already in the list.
    Ref<TQXMLDocument> named = vorn_test::parseDocument(
        "<named-styles><named-style id=\"pasted-body\" name=\"Body\" display-order=\"0\"><style/></named-style>"
        "</named-styles>");
    fixture.list()->readFromXML_isMerging(named->cursor(), true);
    // No style is called "Renamed", so the name cannot help; only the mapping left by the merge
    // leads to Body.
    Ref<RKStyle> run = styleFrom(fixture, "<inherited-style name=\"Renamed\" idref=\"pasted-body\"/>");
    ASSERT_EQ(run->inheritedStyles().size(), 1u);
    EXPECT_EQ(run->inheritedStyles()[0].get(), body.get());

    // Two contexts of one document share an identifier registry: a reference that finds a named
    // style of the other context, or the same style twice, is dropped with a line in the log.
    auto shared = make<TQXMLIdentifierRegistry>();
    Ref<RKStyleContext> first = RKStyleContext::contextWithUndoManager(nullptr, nullptr, nullptr, shared, nullptr);
    Ref<RKStyleContext> second = RKStyleContext::contextWithUndoManager(nullptr, nullptr, nullptr, shared, nullptr);
    Ref<RKNamedStyle> foreign = first->namedStyleList()->addNamedStyle(NS("Foreign"));
    Ref<RKNamedStyle> local = second->namedStyleList()->addNamedStyle(NS("Local"));
    // The foreign style is referred to by identifier alone, as its name is not in the second list.
    // Local is named twice, so its first reference is linked and its second is the repeat.
    std::string reference = "<inherited-style idref=\"" + foreign->identifier()->UTF8String() + "\"/>" +
                            "<inherited-style name=\"Local\"/><inherited-style name=\"Local\"/>";
    Ref<TQXMLDocument> document = vorn_test::parseDocument("<style>" + reference + "</style>");
    testing::internal::CaptureStderr();
    Ref<RKStyle> style = RKStyle::styleFromXML(document->cursor(), second, nullptr);
    std::string log = testing::internal::GetCapturedStderr();
    // Of three references one survives, and the log must account for the other two.
    ASSERT_EQ(style->inheritedStyles().size(), 1u);
    EXPECT_EQ(style->inheritedStyles()[0].get(), local.get());
    EXPECT_NE(log.find("Dropping the reference to the named style 'Foreign'"), std::string::npos) << log;
    EXPECT_NE(log.find("Dropping the reference to the named style 'Local'"), std::string::npos) << log;
    // Lets go of the style before its context is invalidated.
    style = nullptr;
    first->invalidate();
    second->invalidate();
}

TEST(RKStyleArchiving, PropertyListsCarryLocalValuesAndInheritedNames) {
    StyleFixture fixture;
    Ref<RKNamedStyle> caption = fixture.named("Caption");
    Ref<RKStyle> style = fixture.style();
    style->setInheritedStyles(NSArray::arrayWithObject(caption));
    style->setValue_forAttributeKey(number(9), NS("font-size"));
    style->setValue_forAttributeKey(NS("attachment"), NS("text-attachment"));
    Ref<NSMutableDictionary> propertyList = style->newPropertyListRepresentationIncludingInheritedStyles(true);
    // One entry for the inherited names and one for font-size; the attachment was set too but is
    // not carried.
    EXPECT_EQ(propertyList->count(), 2u);
    EXPECT_TRUE(propertyList->objectForKey(NS("inheritedStyles"))->isEqual(NSArray::arrayWithObject(NS("Caption"))));
    EXPECT_EQ(numberValue(propertyList->objectForKey(NS("font-size"))), 9);
    EXPECT_FALSE(style->newPropertyListRepresentationIncludingInheritedStyles(false)->objectForKey(NS("inheritedStyles")));

    Ref<RKStyle> same = RKStyle::styleWithPropertyListRepresentation(propertyList, fixture.context, nullptr, false);
    EXPECT_EQ(same->inheritedStyles().size(), 1u);
    // A separate fixture has no style called "Caption", so the inherited name cannot be resolved
    // there while the size still comes through.
    StyleFixture other;
    Ref<RKStyle> sizeOnly = RKStyle::styleWithPropertyListRepresentation(propertyList, other.context, nullptr, false);
    EXPECT_TRUE(sizeOnly->inheritedStyles().empty());
    EXPECT_EQ(numberValue(sizeOnly->valueForAttributeKey(NS("font-size"))), 9);
    // Values read this way are validated; an entry the kind cannot read is left out.
    propertyList->setObject_forKey(number(0.5), NS("font-size"));
    // A bare number is no vector. Together with the size replaced above, this leaves the
    // dictionary with two entries that must give no local value and must not make the read raise.
    propertyList->setObject_forKey(number(3), NS("shadow-offset"));
    Ref<RKStyle> validated = RKStyle::styleWithPropertyListRepresentation(propertyList, other.context, nullptr, false);
    EXPECT_FALSE(validated->localValueForAttributeKey(NS("font-size")));
    EXPECT_FALSE(validated->localValueForAttributeKey(NS("shadow-offset")));
}
