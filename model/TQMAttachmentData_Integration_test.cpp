// Attachments of a store whose transaction zips Python's zipfile writes into the document folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "file-store/Zip/YJZipRawFileMember.h"
#include "foundation/TestSupport/PythonOracle.h"
#include "model/TQMAttachment.h"
#include "model/TestSupport/TQMStoreTest.h"
#include "object-database/VYVPredicateBuilding.h"
#include "platform/Foundation/NSFileWrapper.h"
#include "platform/Foundation/TestSupport/FileWrapperShape.h"

using namespace tqm_test;

namespace {

using vorn_test::shape;

// Takes the document folder on standard input and writes two zips. The Unix mode goes into the
// upper 16 bits of the external attributes, which is how "Pics/" is marked as a folder. Both zips
// hold "data/note/readme.txt" with different contents, so a test can tell from the text which zip
// was read.
const char* const writeTransactions = R"(
import sys, zipfile
folder = sys.stdin.readline().strip()
def add(z, name, data=b'', mode=0o100644):
    info = zipfile.ZipInfo(name, (2015, 1, 5, 9, 0, 0))
    info.external_attr = mode << 16
    z.writestr(info, data)
with zipfile.ZipFile(folder + '/first.zip', 'w', zipfile.ZIP_DEFLATED) as z:
    add(z, 'data/pics/Pics/', mode=0o40755)
    add(z, 'data/pics/Pics/a.png', b'A')
    add(z, 'data/pics/Pics/b.png', b'B')
    add(z, 'data/note/readme.txt', b'hello')
with zipfile.ZipFile(folder + '/root.zip', 'w', zipfile.ZIP_DEFLATED) as z:
    add(z, 'data/note/readme.txt', b'compacted')
print('written')
)";

// The zips exist before any test body runs, which matters because giving an attachment its hint
// looks into the zip at once. Tests check the objects in memory and, through storedHint(), the
// saved rows.
class TQMAttachmentData_Integration : public TQMStoreTest {
protected:
    void SetUp() override {
        TQMStoreTest::SetUp();
        std::filesystem::create_directories(folder.path("Document"));
        // Starts as a failure, so a run that never reports a status does not pass for a success.
        int status = -1;
        std::vector<std::string> answers = vorn_test::runPython(writeTransactions, {folder.path("Document")}, &status);
        ASSERT_EQ(status, 0);
        ASSERT_EQ(answers, std::vector<std::string>{"written"});
    }

    // An owner that is not a task is linked as a folder, so only these two kinds may be passed.
    // The link gives the attachment its one owner, without which a save would delete it.
    TQMAttachment* attachment(const char* key, const char* hint, VYVObject* owner) {
        auto* made = cast<TQMAttachment>(insert(TQMAttachmentEntityName, key, {{TQMNameKey, NS("file")}}));
        made->setValue_forKey(owner, owner->entity()->name()->isEqualToString(TQMTaskEntityName) ? TQMTaskKey : TQMFolderKey);
        // Also fills the members from the zip; a zip that cannot be found leaves them empty
        // without failing the helper.
        made->setContainingTransactionHint(NSString::stringWithUTF8String(hint));
        return made;
    }

    std::string storedHint(const char* key) {
        sqlite3* handle = nullptr;
        sqlite3_open_v2(folder.path("cache.db").c_str(), &handle, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* statement = nullptr;
        // The key is spliced into the text, so it has to be a plain literal without quotes.
        std::string sql = std::string("SELECT containingTransactionHint FROM Attachment WHERE persistentIdentifier = '") +
                          key + "'";
        sqlite3_prepare_v2(handle, sql.c_str(), -1, &statement, nullptr);
        std::string hint = sqlite3_step(statement) == SQLITE_ROW
                               ? reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))
                               : "<none>";
        sqlite3_finalize(statement);
        sqlite3_close(handle);
        return hint;
    }
};

}  // namespace

TEST_F(TQMAttachmentData_Integration, OwnersThatTakeAttachments) {
    TQMFolder* shelf = folderObject("shelf");
    Ref<TQMAttachment> made = TQMAttachment::insertAttachmentWithOwner_name_flatFileContents(
        shelf, NS("a.txt"), NSData::dataWithBytes_length("x", 1));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->owner(), shelf);
    EXPECT_EQ(made->valueForKey(TQMFolderKey).get(), shelf);
    EXPECT_EQ(made->rootZipMembers()->count(), 1u);
    // A context is refused on insertion, although owner() does return one when that link is set.
    EXPECT_FALSE(TQMAttachment::insertAttachmentWithOwner_name_flatFileContents(
        contextObject("place"), NS("a.txt"), NSData::dataWithBytes_length("x", 1)));
}

TEST_F(TQMAttachmentData_Integration, FilesAreReadFromTheNamedTransaction) {
    TQMTask* owner = task("owner");
    TQMAttachment* pictures = attachment("pics", "first.zip", owner);
    // The top-level folder itself is returned, with the "data/pics/" prefix gone from the names.
    // The three members counted next are the folder's own entry and its two files.
    EXPECT_EQ(shape(pictures->readUnzipEntriesIntoFileWrapper(nullptr)), "Pics{a.png=A;b.png=B;}");
    EXPECT_EQ(pictures->rootZipMembers()->count(), 3u) << "raw members stand for the zip's entries";

    TQMAttachment* note = attachment("note", "first.zip", owner);
    Ref<NSString> name;
    Ref<NSData> contents = note->flatFileContentsWithName_andDate(&name, nullptr);
    ASSERT_TRUE(contents);
    EXPECT_EQ(std::string(contents->view()), "hello");
    EXPECT_EQ(std::string(name->UTF8String()), "data/note/readme.txt");

    struct Case {
        const char* key;
        const char* hint;
        const char* suggestion;
    };
    // Each case fails at a different point: there is no such zip, the name leads out of the
    // document folder, or the zip opens but holds nothing under "data/absent/". The error code is
    // the same for all three, so the suggestion is what separates them.
    const Case failures[] = {
        {"gone", "removed.zip", "Unable to open zip archive removed.zip."},
        {"escape", "../first.zip", "Unable to open zip archive ../first.zip."},
        {"absent", "first.zip", "Zip archive at "},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.key);
        TQMAttachment* missing = attachment(c.key, c.hint, owner);
        Ref<NSError> error;
        EXPECT_FALSE(missing->readUnzipEntriesIntoFileWrapper(&error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), TQMModelErrorAttachmentNotFound);
        EXPECT_TRUE(error->localizedRecoverySuggestion()->hasPrefix(NSString::stringWithUTF8String(c.suggestion)))
            << error->localizedRecoverySuggestion()->UTF8String();
    }
}

TEST_F(TQMAttachmentData_Integration, ACopyMovesTheFilesToItsOwnFolder) {
    TQMTask* owner = task("owner");
    TQMAttachment* pictures = attachment("pics", "first.zip", owner);
    Ref<TQMAttachment> copy = pictures->cloneForRepetition();
    std::string prefix = std::string("data/") + copy->persistentIdentifier()->UTF8String() + "/";
    // The copy's identifier is made at insertion, so the expected names are built from it. The
    // part after the prefix, such as "Pics/a.png", must stay the same and in the same order.
    Keys names;
    for (NSObject* member : *copy->rootZipMembers())
        names.push_back(cast<YJZipMember>(member)->name()->UTF8String());
    EXPECT_EQ(names, (Keys{prefix + "Pics/", prefix + "Pics/a.png", prefix + "Pics/b.png"}));
    EXPECT_EQ(std::string(cast<NSString>(copy->valueForKey(TQMNameKey).get())->UTF8String()), "file");
}

// Covers both ways a loaded attachment is handled: "note" is unchanged and is read again, while
// "pics" has an unsaved change and is corrected in place. "other" names a zip that is not being
// replaced and must keep it.
TEST_F(TQMAttachmentData_Integration, CompactionRewritesTheTransactionNames) {
    TQMTask* owner = task("owner");
    attachment("note", "first.zip", owner);
    TQMAttachment* edited = attachment("pics", "first.zip", owner);
    attachment("other", "kept.zip", owner);
    ASSERT_TRUE(save());
    // Made after the save, so the attachment counts as updated when the names are moved.
    edited->setValue_forKey(NS("renamed"), TQMNameKey);

    Ref<NSError> error;
    // The second old name contains SQL text. Since names are bound, it matches no row and the
    // table is still there for the checks below.
    ASSERT_TRUE(TQMAttachment::attachmentsWithTransactionHints_movedToTransactionHint_dataStore_error(
        NSArray::arrayWithObjects({NS("first.zip"), NS("other'); DROP TABLE Attachment; --")}), NS("root.zip"), store,
        &error))
        << error->description()->UTF8String();
    // No save follows the move, so the new names in the file come from the UPDATE statement alone.
    EXPECT_EQ(storedHint("note"), "root.zip");
    EXPECT_EQ(storedHint("pics"), "root.zip");
    EXPECT_EQ(storedHint("other"), "kept.zip");
    EXPECT_EQ(std::string(cast<NSString>(edited->valueForKey(TQMContainingTransactionHintKey).get())->UTF8String()), "root.zip");

    Ref<NSArray> notes = fetch(TQMAttachmentEntityName, VYVKeyPathEqualToValue(TQMPersistentIdentifierKey, NS("note")));
    auto* note = cast<TQMAttachment>(notes->objectAtIndex(0));
    Ref<NSData> contents = note->flatFileContentsWithName_andDate(nullptr, nullptr);
    ASSERT_TRUE(contents);
    // Only root.zip holds this text; "hello" would mean that the old zip was still being read.
    EXPECT_EQ(std::string(contents->view()), "compacted");
}

TEST_F(TQMAttachmentData_Integration, AnAttachmentWithoutOneOwnerIsDeletedAtTheSave) {
    TQMTask* owner = task("owner");
    TQMAttachment* orphan = attachment("orphan", "first.zip", owner);
    TQMAttachment* twice = attachment("twice", "first.zip", owner);
    TQMFolder* shelf = folderObject("shelf");
    // Has no owner from the start, so it is deleted in willInsert() and never gets a row. The
    // other two have one owner at this save and are kept.
    insert(TQMAttachmentEntityName, "new");
    ASSERT_TRUE(save());
    EXPECT_EQ(storedHint("orphan"), "first.zip");
    EXPECT_EQ(storedHint("new"), "<none>");
    // Now linked to both a task and a folder, two owners, while the orphan below drops to none.
    // Both are already saved, so the check happens in willUpdate().
    twice->setValue_forKey(shelf, TQMFolderKey);
    orphan->setValue_forKey(nullptr, TQMTaskKey);
    Ref<NSError> error;
    ASSERT_TRUE(save(&error)) << error->description()->UTF8String();
    EXPECT_EQ(storedHint("orphan"), "<none>");
    EXPECT_EQ(storedHint("twice"), "<none>");
}

TEST_F(TQMAttachmentData_Integration, ARepeatingTasksCopyPointsItsNoteAtCopiedAttachments) {
    TQMTask* owner = task("owner");
    TQMAttachment* pictures = attachment("pics", "first.zip", owner);
    owner->setPlainTextNote_attachments_otherAttachmentElements(NS("see"), NSArray::arrayWithObject(pictures), nullptr);
    // Cloning the task has to do two things that must agree: link a copied attachment to the new
    // task and make the copied note refer to that same object.
    Ref<TQMTask> copy = owner->cloneForRepetition();

    id copied = copy->valueForKey(TQMAttachmentsKey);
    ASSERT_EQ(cast<NSSet>(copied.get())->count(), 1u);
    auto* attachmentCopy = cast<TQMAttachment>(cast<NSSet>(copied.get())->anyObject());
    Ref<NSArray> referenced;
    copy->plainTextNoteAndEmbeddedAttachments_otherAttachmentElements(&referenced, nullptr);
    ASSERT_EQ(referenced->count(), 1u);
    // Compares the objects themselves, so a note that still pointed at the original attachment
    // would fail here.
    EXPECT_EQ(referenced->objectAtIndex(0), attachmentCopy);
    EXPECT_NE(attachmentCopy, pictures);
}
