/*
 * Checks how contents XML becomes objects in an editing context: which documents are refused and
 * with what error, and which irregularities are let through. Most tests pass the inside of a root
 * element to the fixture's import() and then look objects up by entity and identifier, or ask the
 * fixture's importer what it inserted. Tests that need control of the whole document make the
 * importer themselves and call its read method directly. Fragments may hold several elements in a
 * row, and their order often is the point of the test.
 */
#include <gtest/gtest.h>

#include "foundation/Base/NSError+KZExtensions.h"
#include "model/TQMContext.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "sync/TestSupport/XMLTestSupport.h"
#include "sync/XMLData/XMLDataErrors.h"

using namespace tqm_test;
using namespace xml_test;

namespace {

// A missing value becomes the text "(null)", so a failed lookup shows up as a readable mismatch.
std::string importedStringOf(NSObject* value) { return value ? value->description()->UTF8String() : "(null)"; }

class XMLImporterTest : public XMLStoreTest {};

TEST_F(XMLImporterTest, WrongRootElementNamesBothNames) {
    // The importer is driven directly because the root element itself is under test, while
    // import() takes only what goes inside the root.
    importer = make<ExistingObjectsImporter>(context, configuration, NS("t.zip"));
    Ref<NSError> error;
    EXPECT_FALSE(importer->readXMLData_fileURL_error(dataOf("<other/>"), nullptr, &error));
    // The assertion ends the test when there is no error, as the lines below dereference it.
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->domain()->isEqualToString(XMLDataErrorDomain));
    EXPECT_EQ(error->code(), XMLDataErrorCannotRead);
    // The literal yields a backslash before each quote, because the message appears with its
    // quotes escaped inside the error's description.
    EXPECT_NE(importedStringOf(error).find("Root element name is \\\"other\\\", but we expected \\\"vornix\\\""),
              std::string::npos)
        << importedStringOf(error);
}

// The version is judged by the last path component, not by the host: v1 reads under either host,
// v2 is refused, and v1.5 is refused as newer than v1. A component that is no version, such as
// "latest", does not stop the reading.
TEST_F(XMLImporterTest, FormatVersionOfTheNamespace) {
    struct Case {
        NSString* namespace_;
        bool read;
    } cases[] = {
        {XMLTransactionContentsNamespace, true},
        {NS("http://www.tarvelworks.com/namespace/Vornix/v2"), false},
        {NS("http://example.com/elsewhere/v1"), true},
        {NS("http://example.com/elsewhere/latest"), true},
        {NS("http://example.com/elsewhere/v1.5"), false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.namespace_->UTF8String());
        Ref<NSError> error;
        bool read = import("<context id=\"c1\"><name>n</name></context>", &error, test.namespace_);
        EXPECT_EQ(read, test.read) << importedStringOf(error);
        if (!test.read) {
            // A refused version counts as a cancellation by the user, with the cannot-read error
            // underneath, so both are looked for.
            EXPECT_TRUE(causedByUserCancelling(error)) << importedStringOf(error);
            EXPECT_TRUE(underlyingErrorWithDomain_code(error, XMLDataErrorDomain, XMLDataErrorCannotRead));
            // The user is told why, not "(null)".
            std::string version = lastPathComponent(test.namespace_)->UTF8String();
            // For the v2 row the suggestion must name v2 as the document's format and v1 as the
            // reader's, followed by the name of the document in brackets.
            EXPECT_EQ(importedStringOf(error->localizedRecoverySuggestion()),
                      "Error reading XML: The document was written in format " + version +
                          " by a newer version of the application; this version reads format v1. [contents.xml]");
        }
    }
}

// Answers yes for whatever newer version it is asked about, overriding the refusal that the
// previous test expects for v2.
class AllowingNewerVersions : public XMLConfigurationDelegate {
public:
    bool configuration_shouldLoadURL_writtenByNewerVersion_appVersion(XMLConfiguration*, NSURL*, TQVersionNumber*,
                                                                    TQVersionNumber*) override {
        return true;
    }
};

TEST_F(XMLImporterTest, DelegateMayAllowANewerDocument) {
    AllowingNewerVersions delegate;
    configuration->setDelegate(&delegate);
    // An EXPECT rather than an ASSERT, so that a failure still reaches the line that detaches the
    // delegate.
    EXPECT_TRUE(import("<context id=\"c1\"/>", nullptr, NS("http://www.tarvelworks.com/namespace/Vornix/v2")));
    // The delegate is a local whose plain address was handed over, so it must be detached before
    // the function returns.
    configuration->setDelegate(nullptr);
}

TEST_F(XMLImporterTest, ToleratesUnknownElementsDuplicatesAndLeftovers) {
    Ref<NSError> error;
    ASSERT_TRUE(import("<gadget id=\"g1\"/>"
                       "<context id=\"c1\"><name>first</name><unexpected/><rank>4</rank></context>"
                       "<context id=\"c1\"><name>second</name></context>"
                       "<folder id=\"f1\"><name>after</name><summary><children-count>3</children-count></summary>"
                       "</folder>",
                       &error))
        << importedStringOf(error);
    // With two elements for c1 the first one wins: the name stays "first" and the second element
    // is passed over without an error.
    EXPECT_EQ(importedStringOf(object(TQMContextEntityName, "c1")->valueForKey(TQMNameKey)), "first");
    // An element out of order stops the reading of what follows it.
    EXPECT_EQ(importedStringOf(object(TQMContextEntityName, "c1")->valueForKey(TQMRankKey)), "0");
    // Giving up on the rest of one element does not end the import: the folder comes after the
    // unknown, broken and repeated elements and still gets its name.
    EXPECT_EQ(importedStringOf(object(TQMFolderEntityName, "f1")->valueForKey(TQMNameKey)), "after");
}

// The task names c1 before the document describes it. The reference and the later element must
// resolve to one object, which then carries the name.
TEST_F(XMLImporterTest, ReferenceMayComeBeforeTheElement) {
    ASSERT_TRUE(import("<task id=\"t1\"><context idref=\"c1\"/></task><context id=\"c1\"><name>Home</name></context>"));
    Ref<VYVObject> place = cast<VYVObject>(object(TQMTaskEntityName, "t1")->valueForKey(TQMContextKey));
    ASSERT_TRUE(place);
    EXPECT_EQ(place.get(), object(TQMContextEntityName, "c1"));
    EXPECT_EQ(importedStringOf(place->valueForKey(TQMNameKey)), "Home");
    // One task and one context. A separate object made for the early reference would raise the
    // count to three.
    EXPECT_EQ(importer->insertedObjects()->count(), 2u);
}

// The task's reference asks for x1 as a context, and the later element declares x1 as a task. An
// identifier belongs to one entity, so the import fails instead of making two objects.
TEST_F(XMLImporterTest, IdentifierAskedForUnderAnotherEntityFails) {
    Ref<NSError> error;
    EXPECT_FALSE(import("<task id=\"t1\"><context idref=\"x1\"/></task><task id=\"x1\"/>", &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), XMLDataErrorEntityMismatch) << importedStringOf(error);
}

TEST_F(XMLImporterTest, UnreadableInputFailsAsUnreadable) {
    // The entity row is refused although it is well-formed XML, because it relies on a declared
    // entity. The oversized row is exactly one byte longer than the permitted length.
    struct Case {
        const char* name;
        Ref<NSData> data;
    } cases[] = {
        {"empty", NSData::data()},
        {"not XML", dataOf("<vornix><task id=")},
        {"entity", dataOf("<!DOCTYPE vornix [<!ENTITY e \"x\">]><vornix><context id=\"c1\"><name>&e;</name></context></vornix>")},
        {"oversized", make<NSData>(std::vector<uint8_t>(XMLImporterMaximumDocumentLength + 1, ' '))},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Each row gets a new importer, so nothing from the previous failed read can affect it.
        importer = make<ExistingObjectsImporter>(context, configuration, NS("t.zip"));
        Ref<NSError> error;
        EXPECT_FALSE(importer->readXMLData_fileURL_error(test.data, NSURL::fileURLWithPath(NS("/x/contents.xml")), &error));
        ASSERT_TRUE(error);
        EXPECT_TRUE(error->domain()->isEqualToString(XMLDataErrorDomain));
        EXPECT_EQ(error->code(), XMLDataErrorCannotRead);
    }
}

// With 100000 nested elements, a reader that called itself once per level would be likely to run
// out of stack. The nesting is tried in a name and in a note, and the name must come out as its
// bare text.
TEST_F(XMLImporterTest, DeeplyNestedContentReadsWithoutExhaustingTheStack) {
    std::string open, close;
    for (int level = 0; level < 100000; ++level) {
        open += "<b>";
        close += "</b>";
    }
    Ref<NSError> error;
    ASSERT_TRUE(import("<task id=\"t1\"><name>" + open + "deep" + close + "</name><note>" + open + "x" + close +
                           "</note></task>",
                       &error))
        << importedStringOf(error);
    EXPECT_EQ(importedStringOf(object(TQMTaskEntityName, "t1")->valueForKey(TQMNameKey)), "deep");
}

// Contexts are expected by rank, so c3 with rank 1 precedes c1 with rank 2, and c2 is left out
// because it lies inside c1. The task a1 is neither in the inbox nor a project and appears in none
// of the three lists.
TEST_F(XMLImporterTest, TopLevelInsertedObjects) {
    ASSERT_TRUE(import("<context id=\"c1\"><rank>2</rank></context><context id=\"c2\"><context idref=\"c1\"/></context>"
                       "<context id=\"c3\"><rank>1</rank></context>"
                       "<folder id=\"f1\"/><task id=\"p1\"><project/><rank>5</rank></task>"
                       "<task id=\"i1\"><inbox/></task><task id=\"a1\"/>"));
    // Joins the keys in order, each followed by a space, so one comparison checks both membership
    // and order. The expected texts therefore end in a space.
    auto keys = [](NSArray* objects) {
        std::string text;
        for (const id& member : *objects)
            text += keyOf(member) + " ";
        return text;
    };
    EXPECT_EQ(keys(importer->topLevelInsertedContexts()), "c3 c1 ");
    EXPECT_EQ(keys(importer->topLevelInsertedInboxItems()), "i1 ");
    EXPECT_EQ(keys(importer->topLevelInsertedSections()), "f1 p1 p1 ");
}

}  // namespace
