/*
 * Tests copying and pasting tasks through a pasteboard object. The fixture holds one pasteboard
 * that copy fills from a task, putXML fills with hand-written XML, and paste reads back into the
 * fixture's context or into that of a second database. The tests then look at the XML text itself,
 * at the pasted object and its links, and at what the context holds as inserted, so a paste that
 * leaves remains or alters existing objects shows up. The last test checks the file name rule
 * alone, without the fixture.
 */
#include "sync/TQMTask+Pasteboard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "file-store/Zip/YJZipFileMember.h"
#include "model/TQMAttachment.h"
#include "platform/UIKit/UIPasteboard.h"
#include "sync/TestSupport/XMLTestSupport.h"
#include "sync/XMLData/PasteboardXMLExporter.h"
#include "sync/XMLData/PasteboardXMLImporter.h"

using namespace tqm_test;
using namespace xml_test;

namespace {

std::string keyString(NSObject* object) {
    return object ? cast<VYVObject>(object)->objectID()->primaryKey()->description()->UTF8String() : "(none)";
}

std::string nameOf(NSObject* object) {
    return object ? cast<NSString>(object->valueForKey(TQMNameKey))->UTF8String() : "(none)";
}

class PasteboardTest : public XMLStoreTest {
protected:
    void SetUp() override {
        XMLStoreTest::SetUp();
        pasteboard = make<UIPasteboard>();
    }

    // Leaves the pasteboard filled, so a paste can follow directly, and returns the XML for a look
    // at its text.
    std::string copy(TQMTask* task) {
        writeToPasteboard_withDataStore(task, pasteboard, store);
        return utf8(pasteboard->dataForPasteboardType(TQMPasteboardTypeTasks));
    }

    void putXML(const std::string& xml) {
        pasteboard->setItems(NSArray::arrayWithObject(NSDictionary::dictionaryWithObject_forKey(dataOf(xml), TQMPasteboardTypeTasks)));
    }

    // The fixture's store is passed even when the target is another database's context, since the
    // paste takes only the XML vocabulary from it; the objects go into the context.
    Ref<VYVObject> paste(VYVEditingContext* into = nullptr) {
        return TQMTask_Pasteboard::createFromPasteboard_inEditingContext_withDataStore(pasteboard, into ? into : context.get(),
                                                                                      store);
    }

    // A second, empty database, as on another device.
    TQMEditingContext* otherDatabase() {
        otherOwner = make<TQMTestDataStoreOwner>(folder.url("Other"));
        otherStore = make<TQMTestDataStore>(otherOwner.get());
        Ref<NSError> error;
        EXPECT_TRUE(otherStore->connectToURL_error(folder.url("other.db"), &error));
        return otherStore->editingContext();
    }

    void TearDown() override {
        // The second database lies in the fixture's folder, so its store is let go before the base
        // class tears down.
        otherStore = nullptr;
        XMLStoreTest::TearDown();
    }

    Ref<UIPasteboard> pasteboard;
    // otherStore is made from a bare pointer to this owner. Members are destroyed in reverse
    // order, so declaring the owner first lets it outlive the store.
    Ref<TQMTestDataStoreOwner> otherOwner;
    Ref<TQMTestDataStore> otherStore;
};

TEST_F(PasteboardTest, CopyWritesNameLinkAndXMLWithTheContextAsReference) {
    TQMContext* shop = contextObject("c1", {{TQMNameKey, NS("Shop")}});
    TQMTask* buy = task("a1", {{TQMNameKey, NS("Buy milk")}, {TQMContextKey, shop}});
    ASSERT_TRUE(save());
    std::string xml = copy(buy);

    EXPECT_EQ(utf8(pasteboard->dataForPasteboardType(NS("public.utf8-plain-text"))), "Buy milk");
    EXPECT_EQ(utf8(pasteboard->dataForPasteboardType(NS("public.url"))), buy->urlInFile(nullptr)->absoluteString()->UTF8String());
    // The context lies outside the copied task, so it comes as a reference element and the task
    // names it by idref. The pattern also fixes the order: the root first, then the reference.
    EXPECT_TRUE(std::regex_search(xml, std::regex("<root idref=\"a1\"/>\\s*<context id=\"c1\" op=\"reference\">"))) << xml;
    // The class [^] matches line breaks too, which a dot in this regex syntax does not, so the
    // search can span the lines between.
    EXPECT_TRUE(std::regex_search(xml, std::regex("<task id=\"a1\">[^]*<context idref=\"c1\"/>"))) << xml;
    EXPECT_NE(xml.find('\n'), std::string::npos) << "pasteboard XML is readable, not compact";
}

TEST_F(PasteboardTest, PastedReferenceLinksToTheExistingObjectAndNeverChangesIt) {
    TQMContext* shop = contextObject("c1", {{TQMNameKey, NS("Shop")}});
    TQMTask* buy = task("a1", {{TQMNameKey, NS("Buy milk")}, {TQMContextKey, shop}});
    ASSERT_TRUE(save());
    std::string xml = copy(buy);
    // Another program rewrites the referenced context's element: it must not reach the database.
    xml = std::regex_replace(xml, std::regex("<name>Shop</name>"), "<name>Renamed</name>");
    putXML(xml);

    auto pasted = cast<TQMTask>(paste());
    ASSERT_TRUE(pasted);
    // A paste is a copy even in the database it came from, so the task gets a new identifier,
    // while its context link leads to the same shop object.
    EXPECT_NE(keyString(pasted), "a1");
    EXPECT_EQ(nameOf(pasted), "Buy milk");
    EXPECT_EQ(pasted->valueForKey(TQMContextKey), shop);
    EXPECT_EQ(nameOf(shop), "Shop");
    EXPECT_TRUE(save());

    // The same identifier once more as a plain element before its reference.
    putXML("<vornix xmlns=\"http://www.tarvelworks.com/namespace/Vornix/v1\"><root idref=\"x1\"/>"
           "<context id=\"c1\"><name>Renamed</name></context><context id=\"c1\" op=\"reference\"/>"
           "<task id=\"x1\"><name>Two</name><context idref=\"c1\"/></task></vornix>");
    // Here the plain c1 element comes first and would be an ordinary object by itself; the
    // reference after it must still win.
    auto again = cast<TQMTask>(paste());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->valueForKey(TQMContextKey), shop);
    EXPECT_EQ(nameOf(shop), "Shop");
    EXPECT_FALSE(shop->changedValues()->objectForKey(TQMNameKey));
}

TEST_F(PasteboardTest, PastingIntoAnotherDatabaseInsertsTheMissingContextUnderItsOwnIdentifier) {
    TQMContext* shop = contextObject("c1", {{TQMNameKey, NS("Shop")}});
    TQMTask* buy = task("a1", {{TQMContextKey, shop}});
    ASSERT_TRUE(save());
    copy(buy);

    TQMEditingContext* other = otherDatabase();
    auto pasted = cast<TQMTask>(paste(other));
    ASSERT_TRUE(pasted);
    EXPECT_EQ(pasted->editingContext(), other);
    // The other database has no c1, so the content of the reference element is used to insert it.
    // Unlike a pasted task, it keeps its identifier.
    auto inserted = cast<VYVObject>(pasted->valueForKey(TQMContextKey));
    ASSERT_TRUE(inserted);
    EXPECT_EQ(keyString(inserted), "c1");
    EXPECT_EQ(nameOf(inserted), "Shop");
}

TEST_F(PasteboardTest, ContainersAreWrittenOnlyInsideTheCopiedTree) {
    TQMFolder* work = folderObject("f1");
    TQMProjectInfo* plan = project("p1", {{TQMFolderKey, work}});
    TQMTask* parent = task("a1");
    parent->setParent(plan->task());
    TQMTask* child = task("a2");
    child->setParent(parent);
    ASSERT_TRUE(save());

    struct Case {
        TQMTask* copied;
        const char* writtenParent;  // the idref of the child's parent element, or "" for none
    };
    // Copying a1 takes a2 along, so a2 names a1 as its parent; copying a2 alone leaves a1 outside,
    // and the parent element is left out. Only whether writtenParent is empty counts in the check.
    for (const Case& c : {Case{parent, "a1"}, Case{child, ""}}) {
        std::string xml = copy(c.copied);
        bool writesChildParent = std::regex_search(xml, std::regex("<task id=\"a2\">\\s*<task idref=\"a1\"/>"));
        EXPECT_EQ(writesChildParent, *c.writtenParent != 0) << xml;
        // The project above is a reference, and no copied object hangs under it.
        EXPECT_NE(xml.find("<task id=\"p1\" op=\"reference\">"), std::string::npos) << xml;
        EXPECT_EQ(xml.find("<task idref=\"p1\"/>"), std::string::npos) << xml;
        auto pasted = cast<TQMTask>(paste());
        ASSERT_TRUE(pasted);
        EXPECT_FALSE(pasted->parent());
        if (c.copied == parent) {
            Ref<NSArray> children = pasted->childrenArray();
            ASSERT_EQ(children->count(), 1u);
            EXPECT_NE(keyString(children->objectAtIndex(0)), "a2");
        }
    }
}

TEST_F(PasteboardTest, PastedProjectHasNoFolderAndStandsAsItsProjectInfo) {
    TQMFolder* work = folderObject("f1");
    TQMProjectInfo* plan = project("p1", {{TQMFolderKey, work}});
    ASSERT_TRUE(save());
    std::string xml = copy(plan->task());
    // The folder is sent as a reference, but the project does not name it as its folder, so the
    // pasted project ends up with none.
    EXPECT_NE(xml.find("<folder id=\"f1\" op=\"reference\">"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("<folder idref=\"f1\"/>"), std::string::npos) << xml;

    auto pasted = cast<TQMProjectInfo>(paste());
    ASSERT_TRUE(pasted);
    EXPECT_NE(keyString(pasted), "p1");
    EXPECT_FALSE(pasted->valueForKey(TQMFolderKey));
}

TEST_F(PasteboardTest, RootElements) {
    const std::string task = "<task id=\"x1\"><name>One</name></task><task id=\"x2\"><name>Two</name></task>";
    struct Case {
        const char* roots;
        const char* pastedName;
    };
    // The order of the roots decides, not that of the tasks: x2, x2, x1 gives Two, and the
    // repeated root changes nothing. An empty idref is passed over, so x1 gives One. Without a
    // root, or with one that names nothing, the paste gives null.
    for (const Case& c : {Case{"<root idref=\"x2\"/><root idref=\"x2\"/><root idref=\"x1\"/>", "Two"},
                          Case{"<root idref=\"\"/><root idref=\"x1\"/>", "One"},
                          Case{"", nullptr},
                          Case{"<root idref=\"nothing\"/>", nullptr}}) {
        putXML("<vornix xmlns=\"http://www.tarvelworks.com/namespace/Vornix/v1\">" + std::string(c.roots) + task +
               "</vornix>");
        Ref<VYVObject> pasted = paste();
        EXPECT_EQ(pasted ? nameOf(pasted) : "(none)", c.pastedName ? c.pastedName : "(none)") << c.roots;
        if (!c.pastedName)
            EXPECT_EQ(context->insertedObjects()->count(), 0u) << "a paste without a root leaves nothing behind: " << c.roots;
        // Drops the unsaved tasks of this case; left in place, those of the first two would be
        // counted where the third expects 0.
        context->reset();
    }
}

TEST_F(PasteboardTest, FailedPasteRemovesWhatItInserted) {
    contextObject("c1", {{TQMNameKey, NS("Shop")}});
    ASSERT_TRUE(save());
    // The second task names the first one as its context: the read fails after inserting.
    putXML("<vornix xmlns=\"http://www.tarvelworks.com/namespace/Vornix/v1\"><root idref=\"x1\"/>"
           "<task id=\"x1\"><name>One</name><context idref=\"c1\"/></task>"
           "<context id=\"c1\" op=\"reference\"><name>Evil</name></context>"
           "<task id=\"x2\"><name>Two</name><context idref=\"x1\"/></task></vornix>");
    EXPECT_FALSE(paste());
    EXPECT_EQ(context->insertedObjects()->count(), 0u);
    // The reference carries another name for c1, and neither the read nor the removal after it may
    // touch the stored context.
    EXPECT_EQ(nameOf(object(TQMContextEntityName, "c1")), "Shop");
    EXPECT_EQ(fetch(TQMTaskEntityName)->count(), 0u);
}

TEST_F(PasteboardTest, PlainTextBecomesOneNewActionNamedByTheWholeText) {
    // A name holds no control characters: the line break becomes a space, the bell goes.
    pasteboard->setString(NS("Call Bob\nabout\a lunch"));
    auto pasted = cast<TQMTask>(paste());
    ASSERT_TRUE(pasted);
    EXPECT_EQ(nameOf(pasted), "Call Bob about lunch");
    // Two lines of text still make one action, not one per line.
    EXPECT_EQ(context->insertedObjects()->count(), 1u);

    // With neither the tasks type nor text there is nothing to paste, even though the pasteboard
    // is not empty.
    pasteboard->setItems(NSArray::arrayWithObject(NSDictionary::dictionaryWithObject_forKey(dataOf("x"), NS("public.png"))));
    EXPECT_FALSE(paste());
}

// The pasted task's one attachment, with its file members.
TQMAttachment* onlyAttachment(TQMTask* task) {
    Ref<NSSet> attachments = task ? cast<NSSet>(task->valueForKey(TQMAttachmentsKey)) : nullptr;
    EXPECT_TRUE(attachments && attachments->count() == 1u);
    return attachments && attachments->count() == 1u ? cast<TQMAttachment>(attachments->anyObject()) : nullptr;
}

TEST_F(PasteboardTest, AttachmentFileTravelsInsideTheXMLIntoAnotherDatabase) {
    // 7 is odd, so index * 7 % 256 runs through every byte value before it repeats: 0, 7, 14, and
    // at index 37 the product 259 wraps to 3. Zero bytes and bytes that are not valid text must
    // survive the trip.
    std::string bytes;
    for (int index = 0; index < 3000; ++index)
        bytes += static_cast<char>(index * 7 % 256);
    // The file as a saved transaction of the document holds it.
    std::filesystem::create_directories(folder.path("Document"));
    Ref<SetExporter> transaction = make<SetExporter>(configuration, NSSet::set());
    transaction->addZipData_forIdentifier(
        YJZipFileMember::initWithName_date_contents(NS("receipt.bin"), NSDate::date(), dataOf(bytes)), NS("f1"));
    Ref<NSError> error;
    ASSERT_TRUE(transaction->writeToAbsoluteURL_attributes_error(folder.url("Document/old.zip"), nullptr, &error));
    TQMTask* buy = task("a1");
    auto* receipt = cast<TQMAttachment>(insert(TQMAttachmentEntityName, "f1", {{TQMNameKey, NS("receipt")}}));
    receipt->setValue_forKey(buy, TQMTaskKey);
    // The hint names the zip written above, and the member was added under f1, the attachment's
    // own identifier; both must match for the copy to find the file.
    receipt->setContainingTransactionHint(NS("old.zip"));
    ASSERT_TRUE(save());
    EXPECT_NE(copy(buy).find("<flat-file-contents>"), std::string::npos);

    auto pasted = cast<TQMTask>(paste(otherDatabase()));
    TQMAttachment* arrived = onlyAttachment(pasted);
    ASSERT_TRUE(arrived && arrived->rootZipMembers() && arrived->rootZipMembers()->count() == 1u);
    auto* file = cast<YJZipFileMember>(arrived->rootZipMembers()->objectAtIndex(0));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->name()->UTF8String(), "receipt.bin");
    EXPECT_EQ(utf8(file->contents()), bytes);
}

TEST_F(PasteboardTest, PastedFileNameThatIsNotOnePlainNameDropsTheFile) {
    struct Case {
        const char* name;          // the attachment's name
        const char* flatFileName;  // the file's name on the pasteboard
        const char* kept;          // the file's name after the paste, or null when dropped
    };
    // The first name is cut to its last part, escape.txt. Backslashes do not separate parts, so
    // the second stays whole and is dropped. A slash alone leaves no name, so the attachment's own
    // name, receipt, is used; in the third case that name holds a backslash and is no plain name
    // either, so the file is dropped.
    for (const Case& c : {Case{"receipt", "../../escape.txt", "escape.txt"}, Case{"receipt", "..\\..\\evil.bat", nullptr},
                          Case{"..\\up", "..", nullptr}, Case{"receipt", "/", "receipt"}}) {
        putXML(std::string("<vornix xmlns=\"http://www.tarvelworks.com/namespace/Vornix/v1\"><root idref=\"x1\"/>"
                           "<task id=\"x1\"><name>One</name></task><attachment id=\"y1\"><task idref=\"x1\"/><name>") +
               c.name + "</name><flat-file-name>" + c.flatFileName +
               "</flat-file-name><flat-file-contents>aGVsbG8=</flat-file-contents></attachment></vornix>");
        TQMAttachment* pasted = onlyAttachment(cast<TQMTask>(paste()));
        ASSERT_TRUE(pasted && pasted->rootZipMembers()) << c.flatFileName;
        NSArray* files = pasted->rootZipMembers();
        if (!c.kept) {
            EXPECT_EQ(files->count(), 0u) << c.flatFileName;
        } else if (files->count() == 1u) {
            auto* file = cast<YJZipFileMember>(files->objectAtIndex(0));
            EXPECT_EQ(file->name()->UTF8String(), c.kept) << c.flatFileName;
            EXPECT_EQ(utf8(file->contents()), "hello") << c.flatFileName;
        } else {
            ADD_FAILURE() << c.flatFileName << " kept " << files->count() << " files";
        }
        context->reset();
    }
}

// A plain name is not empty, is not exactly one or two dots, and has no slash or backslash. The
// name "..hidden" passes because dots are refused only as the whole name.
TEST(PasteboardFlatFileName, OnlyOnePlainFileNameIsSafe) {
    struct Case {
        const char* name;
        bool safe;
    };
    for (const Case& c : {Case{"receipt.png", true}, Case{"..hidden", true}, Case{"", false}, Case{".", false},
                          Case{"..", false}, Case{"../../etc/passwd", false}, Case{"a/b", false},
                          Case{"a\\b", false}, Case{"/abs", false}})
        EXPECT_EQ(XMLIsSafeFlatFileName(NSString::stringWithUTF8String(c.name)), c.safe) << c.name;
    // The length 3 keeps the null byte inside the name; a plain C string would end after the a and
    // pass as a good name.
    EXPECT_FALSE(XMLIsSafeFlatFileName(NSString::stringWithUTF8String(std::string_view("a\0b", 3))));
    EXPECT_FALSE(XMLIsSafeFlatFileName(nullptr));
}

}  // namespace
