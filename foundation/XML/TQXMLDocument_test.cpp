/*
 * Drives documents through building on the stack of open elements, parsing bytes and reading a
 * file, and checks the tree and the written bytes. Expected strings come mostly from fragments, so
 * they hold the tree without the declaration and document type around it. One helper subclass
 * steers the parser by handing elements over unparsed, and another records the registry's notices
 * in order. The last test works on an identifier registry alone, without a document.
 */
#include "foundation/XML/TQXMLDocument.h"

#include <gtest/gtest.h>

#include "foundation/Base/TQErrors.h"
#include "foundation/TestSupport/XMLTestSupport.h"
#include "foundation/XML/TQXMLUnparsedElement.h"
#include "platform/Foundation/NSException.h"

using vorn_test::parseDocument;
using vorn_test::string;
using vorn_test::textOf;

namespace {

// A failed init is recorded as a test failure but does not stop the caller, which still gets the
// document back.
Ref<TQXMLDocument> builtDocument(NSString* root = NS("r"), NSStringEncoding encoding = NSUTF8StringEncoding) {
    auto document = make<TQXMLDocument>();
    EXPECT_TRUE(document->initWithRootElementName_dtdSystemID_dtdPublicID_whitespaceBehavior_stringEncoding_error(
        root, nullptr, nullptr, nullptr, encoding, nullptr));
    return document;
}

std::string fragment(TQXMLDocument* document) { return textOf(document->xmlDataAsFragment(nullptr)); }

// Hands over every element named "text" in its own namespace, as the transaction store does.
class HandingOverDocument : public TQXMLDocument {
public:
    // The choice rests on the element's name alone, so a "text" element is handed over at whatever
    // depth it stands, the root included.
    int32_t parser_behaviorForElementWithQName_attributeQNames_attributeValues(TQXMLParser*, TQXMLQName* qname,
                                                                              NSArray*, NSArray*) override {
        return qname->name()->isEqualToString(NS("text")) ? TQXMLParserElementBehaviorHandOver
                                                          : TQXMLParserElementBehaviorParse;
    }
};

// Remembers what the registry told it.
class Registered : public NSObject, public TQXMLIdentifierRegistryObject {
public:
    // Kept in order of arrival, because the registry test compares the whole sequence and not just
    // which notices came.
    std::vector<std::string> notices;
    void addedToIdentifierRegistry_withIdentifier(TQXMLIdentifierRegistry*, NSString* identifier) override {
        notices.push_back("added " + textOf(identifier));
    }
    void removedFromIdentifierRegistry(TQXMLIdentifierRegistry*) override { notices.push_back("removed"); }
};

}  // namespace

TEST(TQXMLDocument, BuildingStackAppendsInDocumentOrder) {
    Ref<TQXMLDocument> document = builtDocument();
    // The plain pointer stays usable after the pop because the root's child list holds the
    // element; the identity check further down relies on that.
    TQXMLElement* a = document->pushElement(NS("a"));
    document->setAttribute_string(NS("x"), NS("1"));
    document->appendString(NS("t"));
    document->popElement();
    EXPECT_EQ(document->topElement(), document->rootElement());
    // The block runs while "b" is the top element, so the attribute lands on "b" and "d" becomes
    // its child. Afterwards "b" is closed again, which is why the next text goes to the root.
    document->addElement_childBlock(NS("b"), [&] {
        document->setAttribute_integer(NS("n"), 2);
        document->appendElement_containingDouble(NS("d"), 0.25);
    });
    // The line feed in "x\ny" is replaced by the given string, so the text is written as "x|y".
    document->appendString_quotingMask_newlineReplacment(NS("x\ny"), 2, NS("|"));
    EXPECT_EQ(fragment(document), "<r><a x=\"1\">t</a><b n=\"2\"><d>0.25</d></b>x|y</r>");
    EXPECT_EQ(document->rootElement()->childAtIndex(0), a);

    // Popping the root leaves nothing to build into.
    document->popElement();
    EXPECT_FALSE(document->topElement());
    // With an empty stack neither "lost" nor "loose" may reach the tree: the root still counts
    // three children at the end, which are "a", "b" and the text.
    document->pushElement(NS("lost"));
    document->popElement();
    Ref<TQXMLElement> loose = document->appendElement(NS("loose"));
    EXPECT_TRUE(loose->name()->isEqualToString(NS("loose"))) << "the caller holds what nothing else does";
    EXPECT_EQ(document->rootElement()->childrenCount(), 3u);
}

TEST(TQXMLDocument, BuiltDocumentsNeedARootAndAnEncodingWithAName) {
    auto noRoot = make<TQXMLDocument>();
    // The slot starts with another error, so the checks below show that the failing init puts its
    // own there and does not leave the earlier one standing.
    Ref<NSError> error = NSError::errorWithDomain_code_userInfo(NS("earlier"), 1, nullptr);
    EXPECT_FALSE(noRoot->initWithRootElement_dtdSystemID_dtdPublicID_whitespaceBehavior_stringEncoding_error(
        nullptr, nullptr, nullptr, nullptr, NSUTF8StringEncoding, &error));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->domain()->isEqualToString(TQErrorDomain));
    EXPECT_EQ(error->code(), 10);
    EXPECT_EQ(textOf(error->localizedDescription()), "No root element was found");
    EXPECT_TRUE(error->userInfo()->objectForKey(NSUnderlyingErrorKey));

    // The platform's non-lossy ASCII encoding has no IANA name.
    Ref<TQXMLDocument> nameless = builtDocument(NS("r"), 7);
    // The getter reports the encoding really used, UTF-8, and not the one that was asked for.
    EXPECT_EQ(nameless->stringEncoding(), NSUTF8StringEncoding);

    auto namespaced = make<TQXMLDocument>();
    ASSERT_TRUE(namespaced->initWithRootElementName_namespaceURL_whitespaceBehavior_stringEncoding_error(
        NS("r"), NSURL::URLWithString(NS("http://example.com/ns")), nullptr, NSISOLatin1StringEncoding, nullptr));
    // Unlike a fragment, the full output carries the declaration with the encoding's IANA name,
    // and ends in a line feed.
    EXPECT_EQ(textOf(namespaced->xmlData(nullptr)),
              "<?xml version=\"1.0\" encoding=\"iso-8859-1\" standalone=\"no\"?>\n<r xmlns=\"http://example.com/ns\"/>\n");
    // Compares pointers: a null behaviour must give the shared object itself, not an equal one.
    EXPECT_EQ(namespaced->whitespaceBehavior(), TQXMLWhitespaceBehavior::autoWhitespaceBehavior());
}

TEST(TQXMLDocument, ParsedDocumentsKeepNamespaceDeclarationsAsAttributes) {
    Ref<TQXMLDocument> document = parseDocument("<r xmlns='urn:d' xmlns:p='urn:p' p:q='1' a='2'><p:c/></r>");
    ASSERT_TRUE(document);
    TQXMLElement* root = document->rootElement();
    // The four are xmlns, xmlns:p, q and a: declarations count as attributes beside the ordinary
    // ones.
    ASSERT_EQ(root->attributeNames()->count(), 4u);
    EXPECT_EQ(textOf(static_cast<NSString*>(root->attributeNames()->objectAtIndex(0))), "xmlns");
    EXPECT_EQ(textOf(static_cast<NSString*>(root->attributeNames()->objectAtIndex(1))), "xmlns:p");
    // Attributes are stored under their local name, so p:q is found as "q".
    EXPECT_EQ(textOf(root->attributeNamed(NS("q"))), "1");
    EXPECT_EQ(textOf(cast<TQXMLElement>(root->childAtIndex(0))->name()), "c");
    // Prefixes are gone from the names, p:q and p:c being written as q and c, while the
    // declaration of p is still written.
    EXPECT_EQ(fragment(document), "<r xmlns=\"urn:d\" xmlns:p=\"urn:p\" q=\"1\" a=\"2\"><c/></r>");

    // One local name in two namespaces becomes one attribute, written once.
    Ref<TQXMLDocument> clash = parseDocument("<r xmlns:p='urn:p' xmlns:s='urn:s' p:x='1' s:x='2' y='3'/>");
    ASSERT_TRUE(clash);
    // The later value wins but the first position stays: p:x='1' followed by s:x='2' gives x="2",
    // still ahead of y.
    EXPECT_EQ(fragment(clash), "<r xmlns:p=\"urn:p\" xmlns:s=\"urn:s\" x=\"2\" y=\"3\"/>");
    // The same among many attributes.
    std::string many = "<r xmlns:p='urn:p' xmlns:s='urn:s' p:x='1'";
    // Starts with x="2" although s:x comes last in the source, since the value has to move up to
    // the place of p:x.
    std::string written = "<r xmlns:p=\"urn:p\" xmlns:s=\"urn:s\" x=\"2\"";
    // Adds a0 to a19, so the source has 24 attributes and the result 23, the two x having become
    // one.
    for (int i = 0; i < 20; ++i) {
        many += " a" + std::to_string(i) + "='" + std::to_string(i) + "'";
        written += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    }
    Ref<TQXMLDocument> manyClash = parseDocument(many + " s:x='2'/>");
    ASSERT_TRUE(manyClash);
    EXPECT_EQ(fragment(manyClash), written + "/>");
}

TEST(TQXMLDocument, ByteOrderMarkDecidesTheEncoding) {
    for (const vorn_test::MarkedDocument& marked : vorn_test::documentsWithByteOrderMarks()) {
        Ref<NSError> error;
        // The error is caught so that a failing sample can say which one it was and why.
        Ref<TQXMLDocument> document = parseDocument(marked.bytes, nullptr, &error);
        ASSERT_TRUE(document) << marked.what << ": " << textOf(error ? error->description() : nullptr);
        // These two bytes are the letter é in UTF-8; each sample must decode to this same text
        // whatever its encoding.
        EXPECT_EQ(textOf(TQXMLCharacterDataOfElement(document->rootElement())), "\xC3\xA9") << marked.what;
        EXPECT_EQ(document->stringEncoding(), marked.encoding) << marked.what;
    }
}

TEST(TQXMLDocument, ParsedTextJoinsIntoOnePlainString) {
    Ref<TQXMLDocument> document =
        parseDocument("<r>a &amp; b<![CDATA[ <c> ]]>&#x263A;<x/>  \n <!-- gone -->tail</r>");
    ASSERT_TRUE(document);
    TQXMLElement* root = document->rootElement();
    // The children are a text, the element "x" and another text. The entity, the CDATA section and
    // the character reference do not split the first text, nor does the comment split the second.
    ASSERT_EQ(root->childrenCount(), 3u);
    EXPECT_EQ(textOf(static_cast<NSString*>(root->childAtIndex(0))), "a & b <c> \xE2\x98\xBA");
    // Whitespace stands alone; the text after it joins it, since it is a plain string too.
    EXPECT_EQ(textOf(static_cast<NSString*>(root->childAtIndex(2))), "  \n tail");

    // Every thousandth character is an ampersand, 100 in all. Each is written as an entity in the
    // source, yet the whole must come back as a single child.
    std::string longText(100000, 'x');
    for (size_t i = 0; i < longText.size(); i += 1000)
        longText[i] = '&';
    std::string escaped;
    for (char c : longText)
        escaped += c == '&' ? std::string("&amp;") : std::string(1, c);
    Ref<TQXMLDocument> big = parseDocument("<r>" + escaped + "</r>");
    ASSERT_TRUE(big);
    ASSERT_EQ(big->rootElement()->childrenCount(), 1u);
    EXPECT_EQ(textOf(static_cast<NSString*>(big->rootElement()->childAtIndex(0))), longText);
}

TEST(TQXMLDocument, ParsedDocumentsReportTheirDeclarationAndInstructions) {
    Ref<TQXMLDocument> document =
        parseDocument("<?xml version='1.0' encoding='US-ASCII'?><?first one?><!DOCTYPE r SYSTEM 'http://x/r.dtd'>"
                      "<r><?inner two?></r><?last?>");
    ASSERT_TRUE(document);
    EXPECT_EQ(document->stringEncoding(), NSASCIIStringEncoding);
    // The declaration names no standalone value, which reads as -2 here and is still written as
    // "no" below.
    EXPECT_EQ(document->standalone(), -2);
    EXPECT_EQ(textOf(document->dtdSystemID()->absoluteString()), "http://x/r.dtd");
    // Instructions before, inside and after the root are counted together in document order:
    // first, inner, last.
    ASSERT_EQ(document->processingInstructionCount(), 3u);
    EXPECT_EQ(textOf(document->processingInstructionNameAtIndex(1)), "inner");
    EXPECT_EQ(textOf(document->processingInstructionValueAtIndex(2)), "");
    EXPECT_EQ(document->loadWarnings()->count(), 0u);
    // Building after parsing appends to the root.
    document->appendElement(NS("added"));
    // Writing puts the three instructions ahead of the document type, so "inner" does not return
    // to its place inside the root.
    EXPECT_EQ(textOf(document->xmlData(nullptr)),
              "<?xml version=\"1.0\" encoding=\"us-ascii\" standalone=\"no\"?>\n<?first one?>\n<?inner two?>\n"
              "<?last?>\n<!DOCTYPE r SYSTEM \"http://x/r.dtd\">\n<r><added/></r>\n");
    EXPECT_THROW(document->addProcessingInstructionNamed_value(NS("x"), nullptr), NSException);
}

TEST(TQXMLDocument, UnparsedElementsComeBackUntouched) {
    auto document = make<HandingOverDocument>();
    // The uneven spacing in the "p" tag would hardly survive being parsed and written again, so
    // equal output shows that the original bytes were kept.
    const char* xml = "<r><text xml:id='n1'><p  a = \"1\" >x&amp;y</p></text><b/></r>";
    ASSERT_TRUE(document->initWithData_whitespaceBehavior_error(vorn_test::dataOf(xml), nullptr, nullptr));
    auto* unparsed = cast<TQXMLUnparsedElement>(document->rootElement()->childAtIndex(0));
    ASSERT_TRUE(unparsed);
    // The identifier comes from the xml:id attribute of the handed-over element.
    EXPECT_EQ(textOf(unparsed->identifier()), "n1");
    EXPECT_EQ(textOf(unparsed->name()), "text");
    EXPECT_EQ(fragment(document), xml);

    // A handed-over root leaves the document without one.
    auto rootless = make<HandingOverDocument>();
    Ref<NSError> error;
    // The input is well formed, so the failure is the missing root with code 10, the same as for a
    // built document, and not a parse error.
    EXPECT_FALSE(rootless->initWithData_whitespaceBehavior_error(vorn_test::dataOf("<text>x</text>"), nullptr, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 10);
}

TEST(TQXMLDocument, UnreadableAndMalformedInputFail) {
    auto missing = make<TQXMLDocument>();
    Ref<NSError> error;
    EXPECT_FALSE(missing->initWithContentsOfFile_whitespaceBehavior_error(NS("/nonexistent/file.xml"), nullptr, &error));
    ASSERT_TRUE(error);
    // Code 9 is what malformed input gives too: a file that cannot be read is reported as a failed
    // parse, not as a missing root.
    EXPECT_EQ(error->code(), 9);

    std::string path = vorn_test::temporaryFileWith("<r>file</r>");
    auto fromFile = make<TQXMLDocument>();
    ASSERT_TRUE(fromFile->initWithContentsOfFile_whitespaceBehavior_error(string(path), nullptr, nullptr));
    EXPECT_EQ(fragment(fromFile), "<r>file</r>");
    unlink(path.c_str());

    Ref<NSError> parseError;
    // The end tag of "r" arrives while "unclosed" is still open.
    EXPECT_FALSE(parseDocument("<r><unclosed></r>", nullptr, &parseError));
    ASSERT_TRUE(parseError);
    EXPECT_EQ(parseError->code(), 9);
}

TEST(TQXMLDocument, UserObjectsLiveWithTheDocument) {
    Ref<TQXMLDocument> document = builtDocument();
    EXPECT_FALSE(document->userObjectForKey(NS("k")));
    document->setUserObject_forKey(NS("v"), NS("k"));
    EXPECT_EQ(textOf(static_cast<NSString*>(document->userObjectForKey(NS("k")))), "v");
    document->setUserObject_forKey(nullptr, NS("k"));
    EXPECT_FALSE(document->userObjectForKey(NS("k")));
}

TEST(TQXMLDocument, RegistryMendsIdentifiersAndTellsItsObjects) {
    auto registry = make<TQXMLIdentifierRegistry>();
    auto first = make<Registered>();
    auto second = make<Registered>();
    // An XML name cannot begin with a digit, so an underscore is put in front.
    EXPECT_EQ(textOf(registry->registerIdentifier_forObject(NS("1abc"), first)), "_1abc");
    // A space cannot be part of a name. The characters are spelled in hexadecimal after an
    // underscore: a is 61, the space 20 and b 62.
    EXPECT_EQ(textOf(registry->registerIdentifier_forObject(NS("a b"), second)), "_612062");
    EXPECT_EQ(registry->objectForIdentifier(NS("_1abc")), first);
    EXPECT_EQ(textOf(registry->identifierForObject(second)), "_612062");

    // "_1abc" already belongs to the first object, so the second gets a newly made identifier
    // instead of taking it over.
    Ref<NSString> fresh = registry->registerIdentifier_forObject(NS("_1abc"), second);
    EXPECT_EQ(fresh->length(), 11u);
    EXPECT_NE(textOf(fresh), "_1abc");
    // The older identifier goes on leading to the second object, while the reverse lookup answers
    // the newest one.
    EXPECT_EQ(registry->objectForIdentifier(NS("_612062")), second);
    EXPECT_EQ(textOf(registry->identifierForObject(second)), textOf(fresh));
    // Three registrations for two objects: the first has one identifier and the second has two.
    EXPECT_EQ(registry->registrationCount(), 3u);
    EXPECT_EQ(registry->copyIdentifierToObjectMapping()->count(), 3u);

    // A null object asks for removal. An identifier nobody registered changes nothing, so the
    // count stays at three.
    EXPECT_FALSE(registry->registerIdentifier_forObject(NS("unknown"), nullptr));
    EXPECT_EQ(registry->registrationCount(), 3u);
    // Removing a known identifier clears both directions of the lookup and tells the object.
    EXPECT_FALSE(registry->registerIdentifier_forObject(NS("_1abc"), nullptr));
    EXPECT_FALSE(registry->objectForIdentifier(NS("_1abc")));
    EXPECT_FALSE(registry->identifierForObject(first));
    EXPECT_EQ(first->notices, (std::vector<std::string>{"added _1abc", "removed"}));

    int visits = 0;
    // The lambda captures nothing, so it can pass as a plain function; the counter travels through
    // the context pointer.
    registry->applyFunction_context([](NSString*, NSObject*, void* count) { ++*static_cast<int*>(count); }, &visits);
    EXPECT_EQ(visits, 2);
    registry = nullptr;
    // Dropping the registry tells its remaining objects once per identifier, so the second object
    // hears "removed" twice.
    EXPECT_EQ(second->notices, (std::vector<std::string>{"added _612062", "added " + textOf(fresh), "removed",
                                                         "removed"}));
}
