/*
 * Exercises the round trip of styled text through pasteboard data: a storage writes itself as a
 * serialized file package, and a new storage is read back from those bytes against a base style
 * and an attachment owner. The fixture's helpers either paste what a real storage wrote or build a
 * package by hand around chosen XML, so the reader can be tested apart from the writer. Input that
 * cannot be read is expected to give null, not an exception. One test leaves the pasteboard aside
 * and checks how attachment files are gathered into a directory wrapper when a file of the same
 * name lies on disk.
 */
#include "styled-text/Text/RKStyledTextStorage+Pasteboard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/TestSupport/BytesAndText.h"
#include "foundation/XML/TQXMLParser.h"
#include "styled-text/Style/RKNamedStyle.h"
#include "styled-text/Style/RKStandardTextStyleAttributes.h"
#include "styled-text/Text/Attachments/RKFileTextAttachment.h"
#include "styled-text/Text/TestSupport/StyledXMLFixture.h"
#include "styled-text/Text/WJTextAttributeNames.h"

using namespace style_test;

namespace {

struct PasteboardTest : StyledXMLFixture, ::testing::Test {
    TestAttachmentOwner owner{undo};

    // The package with its contents member replaced by the bytes.
    static Ref<NSData> packageWithContents(std::string_view xml) {
        // The package starts as an empty folder and gets just the contents member, so what a paste
        // makes of it depends on the XML alone. The member name has to be the one a real package
        // uses; the first test reads that same name out of written data.
        Ref<NSFileWrapper> folder = NSFileWrapper::initDirectoryWithFileWrappers(NSDictionary::dictionary());
        folder->addFileWrapper(fileNamed("__internal_contents.xml", xml));
        return folder->serializedRepresentation();
    }
    // Pastes into the fixture's own base style, with owner as the receiving attachment owner. The
    // data may be null, which is one of the cases tested below.
    Ref<RKStyledTextStorage> paste(NSData* data) {
        return RKStyledTextStorage::initFromXMLPasteboardData_baseStyle_attachmentOwner(data, base, &owner);
    }
};

TEST_F(PasteboardTest, TextWithAnAttachmentFileCrossesThePasteboard) {
    // The two spaces matter: the attachment goes in at index 4, between them, which moves "here"
    // from index 5 to 6. The size range (6, 4) set afterwards therefore covers exactly that word.
    Ref<RKStyledTextStorage> source = storage("see  here");
    Ref<RKFileTextAttachment> file = RKFileTextAttachment::initWithFileWrapper_externalURL_owner_name(
        fileNamed("plan.txt", "the plan"), nullptr, &owner, nullptr);
    source->insertTextAttachment_characterIndex(file, 4);
    source->setValue_forAttribute_range(number(20), RKFontSizeStyleAttribute, NSMakeRange(6, 4));

    Ref<NSData> data = source->xmlPasteboardData();
    ASSERT_TRUE(data);
    Ref<NSFileWrapper> package = NSFileWrapper::initWithSerializedRepresentation(data);
    ASSERT_TRUE(package);
    std::string contents(cast<NSFileWrapper>(package->fileWrappers()->objectForKey(NS("__internal_contents.xml")))
                             ->regularFileContents()
                             ->view());
    // The document type line is matched as exact text, so a change of its identifiers, quoting or
    // spacing fails here.
    EXPECT_NE(contents.find("<!DOCTYPE styled-text-pasteboard PUBLIC \"-//vornix.org//DTD Styled Text Pasteboard//EN\" "
                            "\"tarvelstyledtext-v1.dtd\">"),
              std::string::npos)
        << contents;

    Ref<RKStyledTextStorage> pasted = paste(data);
    ASSERT_TRUE(pasted);
    // U+FFFC is the object replacement character that stands in the text for the attachment, so
    // the attachment itself is looked up at index 4.
    EXPECT_EQ(std::u16string(pasted->characters()), u"see \uFFFC here");
    EXPECT_EQ(sizesAt(pasted, {0, 5, 7}), (std::vector<double>{12, 12, 20}));
    auto* copy = cast<RKFileTextAttachment>(pasted->attributesAtIndex_effectiveRange(4, nullptr)->objectForKey(WJAttachmentAttributeName));
    ASSERT_TRUE(copy);
    // The paste has to build an attachment of its own, tied to the receiving owner, with the
    // file's bytes carried inside the package.
    EXPECT_NE(copy, file.get());
    EXPECT_EQ(copy->owner(), &owner);
    EXPECT_EQ(std::string(copy->fileWrapper()->regularFileContents()->view()), "the plan");
}

TEST_F(PasteboardTest, PastedNamedStylesMergeIntoTheReceivingContext) {
    Ref<RKNamedStyle> heading = named("Heading");
    heading->setValue_forAttribute(number(24), RKFontSizeStyleAttribute);
    Ref<RKStyledTextStorage> source = storage("Title");
    // The style from stylesForRange has the storage as its listener, so adding the named style to
    // it rewrites the run. The assertion on 24 makes sure this has happened before the data is
    // written.
    cast<RKStyle>(source->stylesForRange(NSMakeRange(0, 5))->objectAtIndex(0))->addInheritedStyle(heading);
    ASSERT_EQ(numberAt(source, 0, "font-size"), 24);
    Ref<NSData> data = source->xmlPasteboardData();

    // A second fixture gives the paste a context of its own, which already has a style named
    // "Heading". Its size is 30 against the sender's 24, so the size found after the paste tells
    // which definition won.
    StyledXMLFixture receiving;
    Ref<RKNamedStyle> theirs = receiving.named("Heading");
    theirs->setValue_forAttribute(number(30), RKFontSizeStyleAttribute);
    Ref<RKStyledTextStorage> pasted =
        RKStyledTextStorage::initFromXMLPasteboardData_baseStyle_attachmentOwner(data, receiving.base, &owner);
    ASSERT_TRUE(pasted);
    EXPECT_EQ(receiving.list()->countOfNamedStyles(), 1u) << "the pasted style merged by name";
    // The run is read back as a style in the receiving context. Comparing pointers shows that it
    // inherits the receiver's existing object and not an equal copy.
    Ref<RKStyle> read = NSAttributedString_RKExtensions::newStyleFromTextAttributes_context(
        pasted->attributesAtIndex_effectiveRange(0, nullptr), receiving.context);
    ASSERT_EQ(read->countOfInheritedStyles(), 1u);
    EXPECT_EQ(read->valueInInheritedStylesAtIndex(0), theirs.get());
    EXPECT_EQ(receiving.numberAt(pasted, 0, "font-size"), 30);
}

TEST_F(PasteboardTest, DataThatIsNotAPackageOfStyledTextGivesNothing) {
    // Each case breaks the input at a later stage: no bytes, bytes that are no package, a package
    // without its contents, XML left unclosed, XML without text, and a wrong element beside a text
    // element that is present.
    struct Case {
        const char* what;
        Ref<NSData> data;
    } cases[] = {
        {"no data", nullptr},
        {"not a package", vorn_test::dataOf("plain bytes")},
        {"no contents member", NSFileWrapper::initDirectoryWithFileWrappers(NSDictionary::dictionary())->serializedRepresentation()},
        {"contents that do not parse", packageWithContents("<styled-text-pasteboard><text>")},
        {"no text", packageWithContents("<styled-text-pasteboard><style/></styled-text-pasteboard>")},
        {"a foreign element among the attachments",
         packageWithContents("<styled-text-pasteboard><attachments><evil/></attachments><text/></styled-text-pasteboard>")},
    };
    // The label is printed with both checks, since a failure inside the loop would not otherwise
    // tell which case it belongs to.
    for (const Case& c : cases) {
        Ref<RKStyledTextStorage> pasted;
        EXPECT_NO_THROW(pasted = paste(c.data)) << c.what;
        EXPECT_EQ(pasted, nullptr) << c.what;
    }
}

TEST_F(PasteboardTest, AnAttachmentsFileBesideTheDocumentIsTakenAsItIsNowWhenItStillMatches) {
    // mkdtemp writes the final name over the six X's, so the pattern has to be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/vornix-gather-XXXXXX";
    std::string folder = mkdtemp(pattern);
    owner.folder = NSString::stringWithUTF8String(folder);
    // The held wrapper contains "the plan" in each case. With the same bytes on disk a new wrapper
    // is gathered; with other bytes, or no file, the held one goes in, so "edited since" on disk
    // still gathers "the plan".
    struct Case {
        const char* onDisk;  // null: no file there
        const char* gathered;
        bool freshWrapper;
    } cases[] = {{"the plan", "the plan", true}, {"edited since", "the plan", false}, {nullptr, "the plan", false}};
    for (const Case& c : cases) {
        std::string path = folder + "/plan.txt";
        // Removes the file of the case before, without which the last case would find "edited
        // since" on disk instead of no file.
        unlink(path.c_str());
        if (c.onDisk)
            std::ofstream(path) << c.onDisk;
        Ref<NSFileWrapper> held = fileNamed("plan.txt", "the plan");
        Ref<RKTextAttachment> attachment =
            RKTextAttachment::initWithFileWrapper_externalURL_owner_name(held, nullptr, &owner, nullptr);
        attachment->attachmentOwnerDidLoad_fromAutosave(&owner, false);
        Ref<RKStyledTextStorage> text = storage("");
        text->insertTextAttachment_characterIndex(attachment, 0);
        Ref<NSFileWrapper> directory = NSFileWrapper::initDirectoryWithFileWrappers(NSDictionary::dictionary());
        text->gatherAttachmentsIntoFileWrapper(directory);
        auto* member = cast<NSFileWrapper>(directory->fileWrappers()->objectForKey(NS("plan.txt")));
        ASSERT_TRUE(member) << (c.onDisk ? c.onDisk : "no file");
        EXPECT_EQ(std::string(member->regularFileContents()->view()), c.gathered);
        EXPECT_EQ(member != held.get(), c.freshWrapper);
        // The attachment ends up with the same wrapper the directory received, so in the first
        // case it has given up the one it was created with.
        EXPECT_EQ(attachment->fileWrapper(), member);
    }
    std::filesystem::remove_all(folder);
}

TEST_F(PasteboardTest, DocumentTypesAndEntitiesOfPastedDataAreNeverLoaded) {
    std::string secret = vorn_test::temporaryFileWith("SECRET");
    // The same local file is named twice, as the external document type and as an external entity
    // used inside the text, so loading either one could bring its content into the result.
    std::string xml = "<?xml version='1.0'?>\n<!DOCTYPE styled-text-pasteboard SYSTEM 'file://" + secret +
                      "' [<!ENTITY leak SYSTEM 'file://" + secret +
                      "'>]>\n<styled-text-pasteboard><text><p><run><lit>a&leak;b</lit></run></p></text>"
                      "</styled-text-pasteboard>";
    Ref<RKStyledTextStorage> pasted = paste(packageWithContents(xml));
    // Refusing the data altogether is as good an outcome as text without the entity's content, so
    // a null result passes.
    if (pasted)
        EXPECT_EQ(utf8Of(pasted->string()).find("SECRET"), std::string::npos);
    unlink(secret.c_str());
}

TEST_F(PasteboardTest, PastedDataBeyondTheParsersLimitsGivesNothingWhileLargeTextsPaste) {
    const std::string open = "<styled-text-pasteboard><text><p><run><lit>";
    const std::string close = "</lit></run></p></text></styled-text-pasteboard>";
    // Nests 300 elements inside one literal to go past the depth the parser accepts. The other
    // input is flat but has a single text one character longer than the maximum.
    std::string deep = open;
    for (int i = 0; i < 300; ++i)
        deep += "<cell>";
    for (int i = 0; i < 300; ++i)
        deep += "</cell>";
    deep += close;
    for (const std::string& xml : {deep, open + std::string(TQXMLInputMaximumTextLength + 1, 'x') + close})
        EXPECT_FALSE(paste(packageWithContents(xml)));

    // 11 MB of text in runs of alternating sizes, each run's text within the bounds.
    constexpr NSUInteger runLength = 100000;
    // 110 runs of 100,000 characters make 11,000,000. Giving the odd runs size 20 keeps neighbours
    // different, so the text cannot join into one long run.
    std::string characters(110 * runLength, 'x');
    Ref<RKStyledTextStorage> source = storage(characters.c_str());
    for (NSUInteger run = 1; run < 110; run += 2)
        source->setValue_forAttribute_range(number(20), RKFontSizeStyleAttribute,
                                            NSMakeRange(run * runLength, runLength));
    Ref<RKStyledTextStorage> pasted = paste(source->xmlPasteboardData());
    ASSERT_TRUE(pasted);
    EXPECT_EQ(pasted->length(), source->length());
    // Samples run 0 at the base size 12, then run 1 and the last run, 109, both odd and so at size
    // 20.
    EXPECT_EQ(sizesAt(pasted, {0, runLength, 109 * runLength}), (std::vector<double>{12, 20, 20}));
}

}  // namespace
