// A note's attachment cells after an import that gave the attachments new identifiers.
#include <gtest/gtest.h>

#include "model/TQMAttachment.h"
#include "model/TQMNamedObject.h"
#include "sync/TestSupport/XMLTestSupport.h"

using namespace tqm_test;
using namespace xml_test;

namespace {

// Gives every attachment it inserts a new identifier, as a paste of copies does.
class NewAttachmentIdentifiersImporter : public TransactionXMLImporter {
public:
    using TransactionXMLImporter::TransactionXMLImporter;
    // Only attachments are renamed, so the task keeps the identifier t1, by which the tests look
    // it up, and a cell that names it must come through unchanged.
    bool shouldResetIdentifierForEntityName_identifier(NSString* entityName, NSString*) override {
        return entityName->isEqualToString(TQMAttachmentEntityName);
    }
};

// Gives one paragraph with one cell for each reference, in the order given. The references go in
// unescaped, so they must not hold quotes, ampersands or angle brackets.
std::string noteWithCells(std::initializer_list<const char*> references) {
    std::string note = "<note><text>";
    for (const char* reference : references)
        note += std::string("<p><run><lit><cell refid=\"") + reference + "\"/></lit></run></p>";
    return note + "</text></note>";
}

class NoteReferencesTest : public XMLStoreTest {
protected:
    // Reads the elements as one whole contents document and returns the note data then stored on
    // task t1. A missing task gives the empty string, so a test fails on its comparison instead of
    // crashing.
    std::string readNote(XMLImporter* reader, const std::string& elements) {
        std::string text = "<vornix xmlns=\"" + std::string(XMLTransactionContentsNamespace->UTF8String()) + "\">" +
                           elements + "</vornix>";
        Ref<NSError> error;
        EXPECT_TRUE(reader->readXMLData_fileURL_error(dataOf(text), NSURL::fileURLWithPath(NS("/tmp/contents.xml")), &error));
        auto* task = object<TQMNamedObject>(TQMTaskEntityName, "t1");
        return task ? utf8(cast<NSData>(task->valueForKey(TQMNoteXMLDataKey))) : "";
    }
};

// The task comes first in the XML, so its note is met before the attachment that the note names.
TEST_F(NoteReferencesTest, CellsFollowAttachmentsThatGotNewIdentifiers) {
    std::string elements = "<task id=\"t1\"><name>t</name>" + noteWithCells({"a1", "t1", "elsewhere"}) +
                           "<rank>0</rank></task><attachment id=\"a1\"><task idref=\"t1\"/><name>f</name></attachment>";
    Ref<NewAttachmentIdentifiersImporter> resetting =
        make<NewAttachmentIdentifiersImporter>(context, configuration, NS("test.zip"));
    std::string note = readNote(resetting, elements);
    std::vector<TQMAttachment*> attachments;
    // The new identifier is not known beforehand, so the attachment is found among the objects the
    // importer inserted and then asked for it.
    for (const id& inserted : *resetting->insertedObjects())
        if (auto* attachment = cast<TQMAttachment>(inserted))
            attachments.push_back(attachment);
    // The reference to an identifier the document never used makes no attachment.
    ASSERT_EQ(attachments.size(), 1u);
    std::string renamed = attachments[0]->persistentIdentifier()->UTF8String();
    ASSERT_NE(renamed, "a1");
    // References to what is not an attachment of the document are kept.
    for (const std::string& reference : {renamed, std::string("t1"), std::string("elsewhere")})
        EXPECT_NE(note.find("<cell refid=\"" + reference + "\"/>"), std::string::npos) << note;
    // The old identifier must be gone: a new cell beside the old one would pass the search above.
    EXPECT_EQ(note.find("refid=\"a1\""), std::string::npos) << note;
}

TEST_F(NoteReferencesTest, KeptIdentifiersLeaveTheNoteAsItArrived) {
    std::string elements = "<task id=\"t1\"><name>t</name>" + noteWithCells({"a1"}) +
                           "<rank>0</rank></task><attachment id=\"a1\"><task idref=\"t1\"/><name>f</name></attachment>";
    std::string note = readNote(make<TransactionXMLImporter>(context, configuration, NS("test.zip")), elements);
    // The stored data starts at the text element; the note element around it is not part of the
    // value.
    EXPECT_EQ(note, "<text><p><run><lit><cell refid=\"a1\"/></lit></run></p></text>");
}

}  // namespace
