// The exporter streams its document; the bytes must be those of the same document built as an
// element tree and written by the tree writer, in both whitespace forms, summaries included.
#include <gtest/gtest.h>

#include "foundation/OpenStepExtensions/NSDate+TQExtensions.h"
#include "model/TQMSetting.h"
#include "platform/Foundation/NSDictionary.h"
#include "sync/TestSupport/XMLTestSupport.h"
#include "sync/XMLData/XMLDocumentWriting.h"
#include "sync/XMLData/XMLStreamingDocument.h"

using namespace tqm_test;
using namespace xml_test;

namespace {

// A null value prints as "(null)", so a failure message can be streamed even when no error object
// was filled.
std::string streamingStringOf(NSObject* value) { return value ? value->description()->UTF8String() : "(null)"; }

// The document from its root's start tag on: the two frames differ only in the root attributes.
std::string afterRootStartTag(const std::string& xml) {
    // The result starts at the ">" that ends the root's start tag: "<vornix a="1"><x/>" gives
    // "><x/>". Text without a root comes back whole, so a comparison still shows what was written.
    size_t root = xml.find("<vornix");
    size_t end = root == std::string::npos ? root : xml.find('>', root);
    return end == std::string::npos ? xml : xml.substr(end);
}

// Builds into the tree of its own document whatever the content wants; the streaming document
// must write it in place.
class TreeWritingExporter : public SetExporter {
public:
    using SetExporter::SetExporter;
    // Plain tree operations surround the set exporter's own content. On the streaming document,
    // "first" must be flushed ahead of the first streamed element and "last" at the end, or the
    // order would differ from the tree's.
    bool appendDocumentContent_error(TQXMLDocument* document, Ref<NSError>* outError) override {
        document->appendElement_containingString(NS("first"), NS("before"));
        if (!SetExporter::appendDocumentContent_error(document, outError))
            return false;
        document->pushElement(NS("last"));
        document->appendElement_containingString(NS("inner"), NS("after"));
        document->popElement();
        return true;
    }
};

class StreamingDocumentTest : public XMLStoreTest {
protected:
    Ref<NSSet> library() {
        // The ampersand and the quotes make both writers escape text.
        TQMContext* place = contextObject("c1", {{TQMRadiusKey, NSNumber::numberWithDouble(0.25)},
                                                 {TQMLocationNameKey, NS("Home & \"garden\"")}});
        TQMContext* inner = contextObject("c2", {{TQMActiveKey, no()}});
        inner->setParent(place);
        TQMFolder* shelf = folderObject("f1");
        TQMProjectInfo* info = project("p1", {{TQMFolderKey, shelf}, {TQMReviewRepetitionStringKey, NS("@2w")}});
        // The note holds doubled spaces, a newline and a nested cell element, so it shows whether
        // whitespace inside text survives both the indented and the compact form.
        TQMTask* action = task("a1", {{TQMContextKey, inner},
                                      {TQMFlaggedKey, yes()},
                                      {TQMNoteXMLDataKey, dataOf("<text><p><run><lit>  two  spaces\n</lit></run></p>"
                                                                 "<p><run><lit><cell refid=\"x\"/></lit></run></p></text>")},
                                      {TQMCreationOrdinalKey, NSNumber::numberWithInt(4)}});
        action->setParent(info->task());
        TQMTask* inbox = task("i1", {{TQMNameKey, NS("a < b")}, {TQMInInboxKey, yes()}});
        auto* setting = cast<TQMSetting>(insert(TQMSettingEntityName, "S1"));
        Ref<NSMutableDictionary> value = NSMutableDictionary::dictionary();
        // A list that mixes a string and a number inside a dictionary covers nested values of
        // different types.
        value->setObject_forKey(NSArray::arrayWithObjects({NS("x"), NSNumber::numberWithInt(2)}), NS("list"));
        setting->setValue(value);
        return NSSet::setWithObjects({place, inner, shelf, info->task(), action, inbox, setting});
    }
};

TEST_F(StreamingDocumentTest, StreamedBytesAreTheTreeWritersBytes) {
    Ref<NSSet> objects = library();
    ASSERT_TRUE(save());
    for (bool compact : {false, true}) {
        for (bool summaries : {false, true}) {
            SCOPED_TRACE(std::string(compact ? "compact" : "readable") + (summaries ? " with summaries" : ""));
            // One exporter fills both documents, so its objects, operations and summary setting
            // are the same for the two results.
            Ref<TreeWritingExporter> exporter = make<TreeWritingExporter>(configuration, objects);
            exporter->setCompressesXML(compact);
            exporter->setIncludesSummaries(summaries);
            exporter->operations[object(TQMTaskEntityName, "i1")] = XMLOperationUpdate;
            Ref<NSError> error;
            Ref<NSData> streamed = exporter->generateXMLData(&error);
            ASSERT_TRUE(streamed) << streamingStringOf(error);

            Ref<TQXMLDocument> tree = make<TQXMLDocument>();
            // The tree takes the whitespace behaviour that matches the compact flag; with the
            // other one the indentation would differ.
            ASSERT_TRUE(tree->initWithRootElementName_namespaceURL_whitespaceBehavior_stringEncoding_error(
                NS("vornix"), NSURL::URLWithString(configuration->namespace_()),
                compact ? configuration->compressedWhitespaceBehavior() : configuration->whitespaceBehavior(),
                NSUTF8StringEncoding, &error));
            ASSERT_TRUE(exporter->appendDocumentContent_error(tree, &error)) << streamingStringOf(error);
            Ref<NSData> built = tree->xmlData(&error);
            ASSERT_TRUE(built) << streamingStringOf(error);

            std::string expected = afterRootStartTag(utf8(built));
            EXPECT_EQ(afterRootStartTag(utf8(streamed)), expected);
            // Equal bytes alone would also hold if both documents lacked this content, so the
            // expected text is searched for it as well.
            EXPECT_NE(expected.find("<first>before</first>"), std::string::npos) << expected;
            EXPECT_NE(expected.find("<last>"), std::string::npos) << expected;
            // A summary element that stays empty must leave no trace, not even a self-closed tag.
            EXPECT_EQ(expected.find("<summary/>"), std::string::npos) << expected;
            EXPECT_EQ(expected.find("<summary>") != std::string::npos, summaries) << expected;
            // With start position 0, rfind matches at the very beginning or not at all, so this is
            // a prefix test. It covers the declaration and the root's opening, which the
            // comparison above cuts off.
            EXPECT_EQ(utf8(streamed).rfind("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n<vornix ", 0), 0u);
        }
    }
}

TEST(XMLDateText, SameTextAsTheCalendar) {
    // Seconds from the reference date: leap days, century years, the rounding of milliseconds
    // (halves to even, 999.5 into the next second), before the reference date and the limits.
    const double intervals[] = {0,           0.0005,       0.0015,        0.9995,       -0.0004,      -1.5,
                                -978307200.0, 36'000'000.5, 3'155'760'000, 946'684'799.9996, 5'097'600,
                                -31'536'000 * 2.0 - 86400.0 * 0.5, 2.4e11, 1.234567891234e9};
    for (double interval : intervals) {
        Ref<NSDate> date = NSDate::dateWithTimeIntervalSinceReferenceDate(interval);
        // The 24 characters fill the buffer with no room for a terminator, so the string is built
        // from the returned length.
        char text[24];
        size_t length = XMLDateText(date, text);
        ASSERT_EQ(length, 24u) << interval;
        EXPECT_EQ(std::string(text, length), xmlString(date)->UTF8String()) << interval;
    }
    char text[24];
    // The reference date is 2001-01-01 UTC, so -978307200 is the start of 1970 and is accepted
    // above, while one second earlier gives length 0.
    EXPECT_EQ(XMLDateText(NSDate::dateWithTimeIntervalSinceReferenceDate(-978307201.0), text), 0u);
    // 2.4e11 seconds, accepted above, falls in the year 9606; 3e11 falls beyond the year 9999 and
    // gives length 0.
    EXPECT_EQ(XMLDateText(NSDate::dateWithTimeIntervalSinceReferenceDate(3e11), text), 0u);
}

}  // namespace
