/*
 * Checks the styled-text XML in both directions: storages are written to bytes and compared as
 * compact outlines, then the bytes, or XML given by hand, are read back and their characters and
 * attributes examined. An outline shows that a run has a style but not the style's values, so the
 * tests look for those in the bytes or in the text read back. Reading goes either to a plain
 * attributed string or to a storage, and the two differ in which attributes they keep. Attachment
 * cells also need a reading context, which supplies the list that resolves their identifiers and
 * the owner.
 */
#include "styled-text/Text/NSAttributedString+RKXML.h"

#include <gtest/gtest.h>

#include <regex>

#include "foundation/OpenStepExtensions/NSData+TQEncoding.h"
#include "styled-text/Style/RKStandardTextStyleAttributes.h"
#include "styled-text/Text/Attachments/RKAudioTextAttachment.h"
#include "styled-text/Text/Attachments/RKFileTextAttachment.h"
#include "styled-text/Text/Attachments/RKStyledTextStorageAttachments.h"
#include "styled-text/Text/NSAttributedString+RKExtensions.h"
#include "styled-text/Text/TestSupport/StyledXMLFixture.h"
#include "styled-text/Text/Variables/RKVariableTextAttachment.h"
#include "styled-text/Text/WJTextAttributeNames.h"

using namespace style_test;

namespace {

// Adds an attachment owner and two ways of building storages to the shared XML fixture. The
// storages take the fixture's base style, so text without changes of its own writes no style
// element.
struct StyledXMLTest : StyledXMLFixture, ::testing::Test {
    TestAttachmentOwner owner{undo};

    // Takes UTF-16 units so that a case can hold any line terminator exactly as spelled, such as a
    // lone carriage return or U+2028.
    Ref<RKStyledTextStorage> storageOfUnits(std::u16string units) const {
        return RKStyledTextStorage::initWithString_baseStyle(NSString::stringWithUTF16(std::move(units)), base);
    }
    // A storage holding one attachment character with the base attributes.
    Ref<RKStyledTextStorage> storageWithAttachment(RKTextAttachment* attachment) const {
        return RKStyledTextStorage::initWithAttributedString_baseStyle(
            RKTextAttachment::attributedStringWithAttachment_baseStyle(attachment, base), base);
    }
};

TEST_F(StyledXMLTest, EachLineIsAParagraphAndEveryTerminatorReadsBackAsALineFeed) {
    struct Case {
        std::u16string text;
        const char* outline;
        std::u16string readBack;
    } cases[] = {
        {u"", "text(p())", u""},
        {u"word\n", "text(p(run(lit('word')))p())", u"word\n"},
        {u"a\r\nb", "text(p(run(lit('a')))p(run(lit('b'))))", u"a\nb"},
        {u"a\rb\u2028c\u2029", "text(p(run(lit('a')))p(run(lit('b')))p(run(lit('c')))p())", u"a\nb\nc\n"},
        {u"\n\n", "text(p()p()p())", u"\n\n"},
    };
    for (const Case& c : cases) {
        std::string bytes;
        EXPECT_EQ(written(storageOfUnits(c.text), {}, &bytes), c.outline);
        Ref<NSMutableAttributedString> read = readPlain(bytes, RKStyleUnarchiveKeepStyles);
        ASSERT_TRUE(read) << c.outline;
        EXPECT_EQ(std::u16string(read->characters()), c.readBack) << c.outline;
    }
}

TEST_F(StyledXMLTest, OnlyRunsThatDifferFromTheBaseStyleWriteAStyle) {
    Ref<RKStyledTextStorage> text = storage("plain big");
    // "plain " fills 0 to 5, so the range 6 to 8 is "big". The base size is 12, and only this run
    // differs from it.
    text->setValue_forAttribute_range(number(18), RKFontSizeStyleAttribute, NSMakeRange(6, 3));
    std::string bytes;
    EXPECT_EQ(written(text, {}, &bytes), "text(p(run(lit('plain '))run(style:lit('big'))))");

    Ref<RKStyledTextStorage> read = readStorage(bytes, RKStyleUnarchiveKeepStyles);
    // Indexes 5 and 6 stand on either side of the run boundary, so a style that leaked into its
    // neighbour would show.
    EXPECT_EQ(sizesAt(read, {0, 5, 6, 8}), (std::vector<double>{12, 12, 18, 18}));
    // The bytes still hold the size 18; discarding ignores it, and the run ends up with exactly
    // the attributes made from the base style.
    Ref<RKStyledTextStorage> discarded = readStorage(bytes, RKStyleUnarchiveDiscardStyles);
    EXPECT_EQ(sizesAt(discarded, {0, 8}), (std::vector<double>{12, 12}));
    EXPECT_TRUE(discarded->attributesAtIndex_effectiveRange(8, nullptr)->isEqual(
        NSAttributedString_RKExtensions::copyTextAttributesFromStyle(base)));
}

TEST_F(StyledXMLTest, ALineBreakReadsBackInTheAttributesOfTheRunBeforeIt) {
    Ref<RKStyledTextStorage> text = storage("word\nnext");
    // The five characters include the line feed at index 4. Its size is not in the XML, since
    // terminators are left out, so the 18 read at index 4 can come only from the run before it;
    // "next" starts at 5 in the base size.
    text->setValue_forAttribute_range(number(18), RKFontSizeStyleAttribute, NSMakeRange(0, 5));
    std::string bytes;
    written(text, {}, &bytes);
    Ref<RKStyledTextStorage> read = readStorage(bytes, RKStyleUnarchiveKeepStyles);
    EXPECT_EQ(sizesAt(read, {3, 4, 5}), (std::vector<double>{18, 18, 12}));
}

TEST_F(StyledXMLTest, OnlyStylesKeptWithTheirBookkeepingKeepTheFontDescriptor) {
    std::string bytes;
    written(storage("abc"), {}, &bytes);
    // Looks only at the first character, so the string must not be empty.
    auto holdsDescriptor = [](NSAttributedString* string) {
        return string->attributesAtIndex_effectiveRange(0, nullptr)->objectForKey(WJFontDescriptorAttributeName) != nullptr;
    };
    EXPECT_FALSE(holdsDescriptor(readPlain(bytes, RKStyleUnarchiveKeepStyles)));
    EXPECT_TRUE(holdsDescriptor(readPlain(bytes, RKStyleUnarchiveKeepStylesAndBookkeeping)));
    // A storage keeps the descriptor even under the behavior that strips it from a plain string.
    EXPECT_TRUE(holdsDescriptor(readStorage(bytes, RKStyleUnarchiveKeepStyles)));
}

TEST_F(StyledXMLTest, LinksBecomeLinkCellsWhenAskedAndLinkedTextWhenRead) {
    Ref<RKStyledTextStorage> note = storage("go here");
    note->setValue_forAttribute_range(NSURL::URLWithString(NS("http://example.com/")), RKLinkStyleAttribute,
                                      NSMakeRange(3, 4));
    // By default a link is part of the run's style, so the linked run has a style element and
    // ordinary characters.
    EXPECT_EQ(written(note), "text(p(run(lit('go '))run(style:lit('here'))))");
    std::string bytes;
    // With the second field set, the link moves into a cell that carries both URL and text.
    // Nothing else sets the run apart from the base style, so its style element disappears.
    EXPECT_EQ(written(note, {nullptr, true, false}, &bytes),
              "text(p(run(lit('go '))run(lit(cell[href=http://example.com/,name=here,type=link]))))");
    Ref<NSMutableAttributedString> read = readPlain(bytes, RKStyleUnarchiveKeepStyles);
    EXPECT_EQ(utf8Of(read->string()), "go here");
    EXPECT_TRUE(read->attributesAtIndex_effectiveRange(3, nullptr)->objectForKey(WJLinkAttributeName)->isEqual(
        NSURL::URLWithString(NS("http://example.com/"))));

    // A link cell without a name shows its URL.
    Ref<NSMutableAttributedString> unnamed = readPlain(
        "<doc><text><p><run><lit><cell href='http://example.com/x' name='' type='link'/></lit></run></p></text></doc>",
        RKStyleUnarchiveKeepStyles);
    EXPECT_EQ(utf8Of(unnamed->string()), "http://example.com/x");
    EXPECT_NE(unnamed->attributesAtIndex_effectiveRange(0, nullptr)->objectForKey(WJLinkAttributeName), nullptr);
    // The text made from a cell must carry the run's font as well as the link, or it would stand
    // out from the text around it.
    EXPECT_NE(unnamed->attributesAtIndex_effectiveRange(0, nullptr)->objectForKey(kCTFontAttributeName), nullptr)
        << "in the run's attributes";
}

TEST_F(StyledXMLTest, AnAttachmentWithTheBaseAttributesWritesItsCellWithoutAStyle) {
    Ref<RKTextAttachment> attachment = RKTextAttachment::initWithFileWrapper_externalURL_owner_name(
        nullptr, NSURL::URLWithString(NS("http://example.com/a.pdf")), &owner, NS("Paper"));
    // The alias goes out as base64: the bytes 01 02 ff split into the six-bit values 0, 16, 11 and
    // 63, which are "A", "Q", "L" and "/".
    attachment->setExternalAlias(make<TQAlias>(NSData::dataWithBytes_length("\x01\x02\xff", 3)));
    EXPECT_EQ(written(storageWithAttachment(attachment), {nullptr, false, true}),
              "text(p(run(lit(cell[href=http://example.com/a.pdf,alias=AQL/,name=Paper]))))");
    Ref<RKFileTextAttachment> file = RKFileTextAttachment::initWithFileWrapper_externalURL_owner_name(
        nullptr, NSURL::fileURLWithPath(NS("/tmp/b.txt")), &owner, NS("B"));
    // A file attachment adds type=file, which the plain attachment above does not write; without
    // an alias there is no alias attribute either.
    EXPECT_EQ(written(storageWithAttachment(file), {nullptr, false, true}),
              "text(p(run(lit(cell[href=file:///tmp/b.txt,name=B,type=file]))))");
}

TEST_F(StyledXMLTest, RunsAndAttachmentsOfRepeatedSizesEachWriteTheirOwnRunsStyle) {
    // Pieces of text in sizes (0: the base's), attachments among them; runs of equal attributes
    // are distinct dictionaries, as a text's runs usually are.
    const struct {
        const char16_t* text;
        double size;
    } pieces[] = {{u"a", 18}, {u"\uFFFC", 18}, {u" b", 20}, {u"\uFFFC", 20}, {u" c", 18}, {u" d ", 0}, {u"e", 20}};
    // Every piece gets a newly built style and dictionary, so the writer cannot rely on two equal
    // runs sharing one object.
    auto text = make<NSMutableAttributedString>();
    for (const auto& piece : pieces) {
        Ref<RKStyle> run = style(NSArray::arrayWithObject(base));
        // A size of 0 sets nothing, which leaves the run equal to the base style.
        if (piece.size)
            run->setValue_forAttribute(number(piece.size), RKFontSizeStyleAttribute);
        Ref<NSMutableDictionary> attributes = NSMutableDictionary::dictionaryWithDictionary(
            NSAttributedString_RKExtensions::copyTextAttributesFromStyle(run));
        if (piece.text[0] == u'\uFFFC')
            attributes->setObject_forKey(RKTextAttachment::initWithFileWrapper_externalURL_owner_name(
                                             nullptr, NSURL::URLWithString(NS("http://example.com/a.pdf")), &owner,
                                             NS("Paper")),
                                         WJAttachmentAttributeName);
        text->appendAttributedString(
            make<NSMutableAttributedString>(NSString::stringWithUTF16(piece.text), attributes));
    }
    std::string bytes;
    written(RKStyledTextStorage::initWithAttributedString_baseStyle(text, base), {nullptr, false, true}, &bytes);
    std::vector<std::string> order;
    // Matches either a font size, captured in group 1, or the start of a cell, so the list keeps
    // the order in which both occur in the bytes.
    std::regex sizeOrCell("key=\"font-size\">([0-9]+)<|<cell");
    for (auto match = std::sregex_iterator(bytes.begin(), bytes.end(), sizeOrCell); match != std::sregex_iterator();
         ++match)
        order.push_back((*match)[1].matched ? (*match)[1].str() : "cell");
    // "a" gives 18, the first attachment 18 and its cell, " b" 20, the second attachment 20 and
    // its cell, " c" 18, " d " nothing and "e" 20. A style carried over from an earlier run, or
    // written after its cell, would change this list.
    EXPECT_EQ(order, (std::vector<std::string>{"18", "18", "cell", "20", "20", "cell", "18", "20"})) << bytes;
}

TEST_F(StyledXMLTest, AttachmentsListTheirFilesInCaseInsensitiveOrderUnderTheRegistrysIdentifiers) {
    Ref<NSFileWrapper> folder = NSFileWrapper::initDirectoryWithFileWrappers(NSDictionary::dictionary());
    for (const char* name : {"b.txt", "A.txt", "c.txt"})
        folder->addFileWrapper(fileNamed(name));
    Ref<TQXMLDocument> document = newDocument();
    Ref<RKStyledTextStorageAttachments> list =
        RKStyledTextStorageAttachments::initByAppendingXML_forFileWrapper(document, folder);
    EXPECT_EQ(outlineOf(document->rootElement()->lastChild()),
              "attachments(attachment[id=att0,href=A.txt]attachment[id=att1,href=b.txt]attachment[id=att2,href=c.txt])");
    // The lookup must give back the very wrapper held by the folder, not an equal copy.
    EXPECT_EQ(list->fileWrapperForIdentifier(NS("att1")), folder->fileWrappers()->objectForKey(NS("b.txt")));

    // An identifier already taken in the document is replaced, and the list keeps what it wrote.
    Ref<TQXMLDocument> crowded = newDocument();
    // Takes the first identifier in advance, so A.txt has to be listed under another one.
    crowded->registerIdentifier_forObject(NS("att0"), NS("something else"));
    Ref<RKStyledTextStorageAttachments> moved =
        RKStyledTextStorageAttachments::initByAppendingXML_forFileWrapper(crowded, folder);
    auto* first = cast<TQXMLElement>(cast<TQXMLElement>(crowded->rootElement()->lastChild())->children()->objectAtIndex(0));
    NSString* written = first->attributeNamed(NS("id"));
    EXPECT_FALSE(written->isEqualToString(NS("att0")));
    EXPECT_EQ(moved->fileWrapperForIdentifier(written), folder->fileWrappers()->objectForKey(NS("A.txt")));
    // The taken identifier still belongs to the other object, so the list must not resolve it to a
    // file.
    EXPECT_EQ(moved->fileWrapperForIdentifier(NS("att0")), nullptr);

    Ref<TQXMLDocument> empty = newDocument();
    RKStyledTextStorageAttachments::initByAppendingXML_forFileWrapper(
        empty, NSFileWrapper::initDirectoryWithFileWrappers(NSDictionary::dictionary()));
    // A folder without files adds no element at all, not even an empty list.
    EXPECT_EQ(empty->rootElement()->childrenCount(), 0u);
}

TEST_F(StyledXMLTest, CellsReadBackIntoTheAttachmentsTheyDescribe) {
    Ref<NSFileWrapper> folder = NSFileWrapper::initDirectoryWithFileWrappers(NSDictionary::dictionary());
    folder->addFileWrapper(fileNamed("song.wav"));
    folder->addFileWrapper(fileNamed("notes.txt"));
    // Maps the identifiers "s" and "n" to files by name, so the cells below can refer to the
    // wrappers in the folder.
    Ref<TQXMLDocument> listDocument = vorn_test::parseDocument(
        "<attachments><attachment id='s' href='song.wav'/><attachment id='n' href='notes.txt'/></attachments>");
    Ref<TQXMLCursor> listCursor = listDocument->cursor();
    Ref<RKStyledTextStorageAttachments> list = RKStyledTextStorageAttachments::initFromXML_mainFileWrapper(listCursor, folder);
    RKAttachmentArchiveReadingContext reading{list.get(), &owner};
    // Lives outside the lambda because the pointer returned there is held by this string's
    // attributes. The next call replaces the string, so each attachment has to be examined before
    // another cell is read.
    Ref<NSMutableAttributedString> read;
    auto attachmentOf = [&](const char* cell) -> RKTextAttachment* {
        read = readPlain(std::string("<doc><text><p><run><lit>") + cell + "</lit></run></p></text></doc>",
                         RKStyleUnarchiveKeepStyles, reading);
        // A cell that yields nothing leaves an empty string, which has no index 0 to ask for
        // attributes.
        if (!read || read->length() == 0)
            return nullptr;
        return cast<RKTextAttachment>(read->attributesAtIndex_effectiveRange(0, nullptr)->objectForKey(WJAttachmentAttributeName));
    };

    RKTextAttachment* sound = attachmentOf("<cell refid='s' name='Song'/>");
    ASSERT_TRUE(sound);
    // The cell names no type, so the audio class has to follow from the file it refers to.
    EXPECT_TRUE(sound->isKindOfClass(RKAudioTextAttachment::classObject()));
    EXPECT_EQ(utf8Of(sound->archiveIdentifier()), "s");

    // A cell may have both a stored file and an external URL. Here the file URL goes with the file
    // attachment class, the alias survives decoding and encoding again, and the linkback text is
    // parsed into a dictionary.
    RKTextAttachment* both = attachmentOf("<cell refid='n' href='file:///tmp/notes.txt' alias='AQL/' name='N' "
                                          "linkback='{server = x; }'/>");
    ASSERT_TRUE(both);
    EXPECT_TRUE(both->isKindOfClass(RKFileTextAttachment::classObject()));
    EXPECT_EQ(utf8Of(both->externalURL()->absoluteString()), "file:///tmp/notes.txt");
    ASSERT_TRUE(both->externalAlias());
    EXPECT_EQ(base64String(both->externalAlias()->data())->UTF8String(), "AQL/");
    EXPECT_EQ(utf8Of(cast<NSString>(both->linkBackDictionary()->objectForKey(NS("server")))), "x");

    // An identifier that the list does not hold drops the cell whole: no attachment, and no
    // placeholder character or name in the text.
    EXPECT_EQ(attachmentOf("<cell refid='NoneBecauseOfPboard' name='Lost'/>"), nullptr);
    EXPECT_EQ(utf8Of(read->string()), "");
    EXPECT_EQ(attachmentOf("<cell refid='unknown'/>"), nullptr);
    EXPECT_EQ(attachmentOf("<cell href='not a url' name='x'/>"), nullptr);

    // The variable attribute takes precedence: the refid and href beside it are valid, yet neither
    // a file nor a URL is attached.
    RKTextAttachment* variable = attachmentOf("<cell variable='due' refid='s' href='http://x.com/' name='N'/>");
    ASSERT_TRUE(variable);
    EXPECT_TRUE(variable->isKindOfClass(RKVariableTextAttachment::classObject()));
    EXPECT_EQ(variable->fileWrapper(), nullptr);
    EXPECT_EQ(variable->externalURL(), nullptr);
}

TEST_F(StyledXMLTest, ACapturedSoundWithoutAFileWritesOnlyItsNameAndReadsBackAsNothing) {
    Ref<RKAudioCaptureTextAttachment> captured = RKAudioCaptureTextAttachment::initWithOwner(&owner);
    std::string bytes;
    std::string outline = written(storageWithAttachment(captured), {}, &bytes);
    // With no file and no URL the cell has only a name, which is not enough to rebuild an
    // attachment, so reading the same bytes gives an empty string.
    EXPECT_EQ(outline, "text(p(run(lit(cell[name=" + utf8Of(captured->name()) + "]))))");
    Ref<NSMutableAttributedString> read = readPlain(bytes, RKStyleUnarchiveKeepStyles, {nullptr, &owner});
    EXPECT_EQ(read->length(), 0u);
}

TEST_F(StyledXMLTest, AStorageReadsOnlyATextElement) {
    Ref<TQXMLDocument> document = vorn_test::parseDocument("<doc><other/></doc>");
    Ref<TQXMLCursor> cursor = document->cursor();
    // A storage cannot be made from another element and throws, while the plain reader below
    // reports the same case as null.
    EXPECT_THROW(RKStyledTextStorage::initFromXML_baseStyle_attachmentArchiveContext_styleUnarchiveBehavior(
                     cursor, base, nullptr, RKStyleUnarchiveKeepStyles),
                 NSException);
    EXPECT_EQ(readPlain("<doc><other/></doc>", RKStyleUnarchiveKeepStyles), nullptr);
    Ref<NSMutableAttributedString> older = readPlain("<doc><styled-text><p><run><lit>old</lit></run></p></styled-text></doc>",
                                                     RKStyleUnarchiveKeepStyles);
    EXPECT_EQ(utf8Of(older->string()), "old");
}

}  // namespace
