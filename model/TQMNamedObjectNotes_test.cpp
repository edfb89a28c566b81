/*
 * Sets notes on tasks in a test store, as plain text, as attachment lists or as raw bytes, and
 * reads them back through the note methods. The cases cover trimming, links, attachments kept or
 * deleted, data that cannot be read, and the notifications for derived keys. Objects are compared
 * by their keys, and null values are turned into a fixed string so that expectations can stand in
 * tables.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/TestSupport/XMLTestSupport.h"
#include "model/RKXMLText.h"
#include "model/TQMContentsXML.h"
#include "model/TestSupport/TQMStoreTest.h"
#include "platform/Foundation/NSKeyValueObserving.h"

using namespace tqm_test;
using vorn_test::dataOf;

namespace {

// Gives null a printable form, so "no note" and "empty note" stay distinct in a comparison.
std::string text(NSObject* value) { return value ? value->description()->UTF8String() : "<null>"; }

class TQMNamedObjectNotesTest : public TQMStoreTest {
protected:
    // The key given here is what a cell's refid must hold to refer to the attachment.
    VYVObject* attachment(const char* key, TQMTask* owner) {
        return insert(TQMAttachmentEntityName, key, {{TQMTaskKey, owner}});
    }
    // Keeps the list's order, which the tests check; a null list gives no keys.
    static Keys keysOfList(NSArray* objects) {
        Keys keys;
        if (objects)
            for (NSObject* object : *objects)
                keys.push_back(keyOf(object));
        return keys;
    }
    Keys remainingAttachments() {
        Keys keys;
        Ref<NSMutableArray> attachments = fetch(TQMAttachmentEntityName);
        // Objects marked deleted are skipped, so a deletion counts before any save. Sorting makes
        // the result independent of the fetch order.
        for (NSObject* object : *attachments)
            if (!static_cast<VYVObject*>(object)->isDeleted())
                keys.push_back(keyOf(object));
        std::sort(keys.begin(), keys.end());
        return keys;
    }
};

// Keeps every notification, so a key announced twice would appear twice.
class KeyRecorder : public NSObject {
public:
    void observeValueForKeyPath_ofObject_change_context(NSString* keyPath, NSObject*, NSDictionary*, void*) override {
        keys.push_back(keyPath->UTF8String());
    }
    std::vector<std::string> keys;
};

}  // namespace

TEST_F(TQMNamedObjectNotesTest, PlainTextNotesAreTrimmedAndBlankOnesAreNone) {
    const struct {
        const char* text;
        const char* note;
        bool exists;
    } cases[] = {
        {"  hello \n  world\t", "hello \n  world", true},
        {"see www.example.com.", "see www.example.com.", true},
        {" \n\t \n", "<null>", false},
        {"", "<null>", false},
    };
    for (const auto& c : cases) {
        TQMTask* action = task("action");
        // Blank text on a task without a note equals its current empty text, so nothing is stored
        // and noteExists stays false.
        action->setPlainTextNote(NSString::stringWithUTF8String(c.text));
        EXPECT_EQ(text(action->plainTextNote()), c.note) << c.text;
        EXPECT_EQ(action->noteExists(), c.exists) << c.text;
        // The prefix is read from the stored paragraphs and ends with a line break, which
        // plainTextNote trims away.
        EXPECT_EQ(text(action->plainTextNotePrefixOfLength(1000)), c.exists ? std::string(c.note) + "\n" : "<null>")
            << c.text;
        // Each case starts from a new task of the same key, so the previous one is removed first.
        ASSERT_TRUE(context->deleteObject_error(action, nullptr));
    }
}

TEST_F(TQMNamedObjectNotesTest, LinksInNotesAreStoredAndSurviveASave) {
    TQMTask* action = task("action");
    action->setPlainTextNote(NS("docs at www.example.com/docs, mail joe@example.org"));
    ASSERT_TRUE(save());
    id note = action->noteXMLElement();
    auto* element = cast<TQXMLElement>(note.get());
    ASSERT_TRUE(element);
    std::vector<std::string> links;
    // The function takes no captures, so the vector travels as the context pointer. Links are
    // gathered in the order the elements are visited.
    element->applyFunction_context(
        [](TQXMLElement* e, void* found) {
            if (e->name()->isEqualToString(RKXMLValueElementName))
                static_cast<std::vector<std::string>*>(found)->push_back(TQXMLCharacterDataOfElement(e)->UTF8String());
        },
        &links);
    EXPECT_EQ(links, (std::vector<std::string>{"http://www.example.com/docs", "mailto:joe@example.org"}));
    EXPECT_EQ(text(action->plainTextNote()), "docs at www.example.com/docs, mail joe@example.org");
}

TEST_F(TQMNamedObjectNotesTest, ANoteThatDropsAnAttachmentsCellDeletesTheAttachment) {
    TQMTask* action = task("action");
    VYVObject* kept = attachment("kept", action);
    attachment("dropped", action);
    // Only "kept" is in the list, so the new note has no cell for "dropped" and storing it deletes
    // that attachment.
    action->setPlainTextNote_attachments_otherAttachmentElements(NS("text"), NSArray::arrayWithObject(kept), nullptr);
    EXPECT_EQ(remainingAttachments(), (Keys{"kept"}));

    // An attachment added later and never referenced is still the note's.
    attachment("later", action);
    Ref<NSArray> embedded, others;
    EXPECT_EQ(text(action->plainTextNoteAndEmbeddedAttachments_otherAttachmentElements(&embedded, &others)), "text");
    // "later" has no cell in the note, so it follows the referenced attachment.
    EXPECT_EQ(keysOfList(embedded), (Keys{"kept", "later"}));
    EXPECT_EQ(others->count(), 0u);
}

TEST_F(TQMNamedObjectNotesTest, NewPlainTextKeepsTheAttachmentsAndOtherElements) {
    TQMTask* action = task("action");
    attachment("a1", action);
    attachment("a2", action);
    // A note from another device: a cell for a1, one that names no attachment, and none for a2.
    action->setNoteXMLData(dataOf("<text><p><run><lit>old</lit></run></p><p><run><lit><cell refid=\"a1\"/></lit></run>"
                                  "</p><p><run><lit><cell hfs-type=\"PICT\"/></lit></run></p></text>"));
    // The lists read from the old note are a1 (by its cell) then a2 (left over), and the PICT cell
    // as the other element. All three are written into the new note.
    action->setPlainTextNote(NS("new text"));
    EXPECT_EQ(remainingAttachments(), (Keys{"a1", "a2"}));
    Ref<NSArray> embedded, others;
    EXPECT_EQ(text(action->plainTextNoteAndEmbeddedAttachments_otherAttachmentElements(&embedded, &others)),
              "new text");
    EXPECT_EQ(keysOfList(embedded), (Keys{"a1", "a2"}));
    ASSERT_EQ(others->count(), 1u);
    EXPECT_EQ(text(cast<TQXMLElement>(others->objectAtIndex(0))->attributeNamed(RKXMLFileTypeAttributeName)), "PICT");

    // An attachment without any note is kept as well.
    TQMTask* other = task("other");
    attachment("a3", other);
    // With no note to read, the lists stay null and the attachments are taken from the task
    // itself.
    other->setPlainTextNote(NS("first note"));
    EXPECT_EQ(remainingAttachments(), (Keys{"a1", "a2", "a3"}));
}

TEST_F(TQMNamedObjectNotesTest, UnreadableNoteDataReadsAsNoNote) {
    std::string deep;
    for (int i = 0; i < 100; ++i)
        deep += "<lit>";
    // With text, p and run around them, the 100 lit elements make 103 levels, well over the limit
    // of 64.
    deep = "<text><p><run>" + deep + "x";
    for (int i = 0; i < 100; ++i)
        deep += "</lit>";
    deep += "</run></p></text>";
    const std::string cases[] = {
        "not xml",
        "<text><p><run><lit>truncated",
        "<text><p><run><lit>&undefined;</lit></run></p></text>",
        "<!DOCTYPE text [<!ENTITY e SYSTEM \"file:///etc/hostname\">]><text><p><run><lit>&e;</lit></run></p></text>",
        "<!DOCTYPE text SYSTEM \"http://127.0.0.1:9/x.dtd\"><text><p><run><lit>a</lit></run></p></text><x/>",
        deep,
    };
    for (const std::string& bytes : cases) {
        TQMTask* action = task("action");
        action->setNoteXMLData(dataOf(bytes));
        EXPECT_FALSE(action->noteXMLElement()) << bytes;
        EXPECT_EQ(text(action->plainTextNote()), "<null>") << bytes;
        // The bytes are stored although they cannot be read, and noteExists asks only for bytes.
        EXPECT_TRUE(action->noteExists()) << bytes;
        // The prefix reader does not apply the depth limit, so it still finds the "x" in the deep
        // note; the other cases give an empty string, not null.
        EXPECT_EQ(text(action->plainTextNotePrefixOfLength(100)), deep == bytes ? "x\n" : "") << bytes;
        ASSERT_TRUE(context->deleteObject_error(action, nullptr));
    }
}

TEST_F(TQMNamedObjectNotesTest, ALoneSurrogateIsWrittenAsAReplacementCharacter) {
    TQMTask* action = task("action");
    // 0xD83D is the first half of a surrogate pair and has no UTF-8 form alone; it is stored as
    // U+FFFD, the bytes EF BF BD.
    action->setPlainTextNote(NSString::stringWithUTF16(u"half \xD83D of a pair"));
    EXPECT_EQ(text(action->plainTextNote()), "half \xEF\xBF\xBD of a pair");
}

TEST_F(TQMNamedObjectNotesTest, NotesFollowTheStoresBehaviourAndTheReadableOneWithoutAStore) {
    TQMTask* action = task("action");
    EXPECT_EQ(action->whitespaceBehaviorForNote(), store->whitespaceBehavior());
    // Never inserted into a context, so no store can be found for it.
    auto loose = make<TQMTask>();
    EXPECT_EQ(loose->whitespaceBehaviorForNote(), TQMContentsReadableWhitespaceBehavior());
}

TEST_F(TQMNamedObjectNotesTest, ChangesOfTheNoteDataAnnounceTheDerivedKeys) {
    TQMTask* action = task("action");
    auto recorder = make<KeyRecorder>();
    // Only the derived keys are observed. The change is made to the stored data, so each
    // notification must come from the overrides that pass it on.
    for (NSString* key : {TQMPlainTextNoteKey, TQMNoteExistsKey, TQMNoteXMLElementKey})
        action->addObserver_forKeyPath_options_context(recorder, key, NSKeyValueObservingOptionNew, nullptr);
    action->setPlainTextNote(NS("note"));
    for (NSString* key : {TQMPlainTextNoteKey, TQMNoteExistsKey, TQMNoteXMLElementKey})
        action->removeObserver_forKeyPath(recorder, key);
    // The order of the announcements is not part of the expectation, but their number is: one for
    // each key.
    std::sort(recorder->keys.begin(), recorder->keys.end());
    EXPECT_EQ(recorder->keys, (std::vector<std::string>{"noteExists", "noteXMLElement", "plainTextNote"}));
    EXPECT_EQ(text(action->valueForKey(TQMPlainTextNoteKey)), "note");
}

TEST_F(TQMNamedObjectNotesTest, SearchFiltersMatchTheNameOrTheNote) {
    TQMTask* action = task("Buy milk");
    action->setPlainTextNote(NS("from the shop"));
    // The first filter is found only in the name, the second only in the note, the third in
    // neither.
    EXPECT_TRUE(action->nameOrNoteMatchesSearchFilter(NS("milk")));
    EXPECT_TRUE(action->nameOrNoteMatchesSearchFilter(NS("shop")));
    EXPECT_FALSE(action->nameOrNoteMatchesSearchFilter(NS("car")));
}
