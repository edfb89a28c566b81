// Bold, underline and centring given through the text attribute slices to chosen spans of an
// editable frame, written as RTF by the library's writer and read back by unrtf and LibreOffice:
// their HTML shows each attribute on exactly the text it was given to.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "styled-text/Text/WJParagraphStyle.h"
#include "ui-library/RTF/YJIRTFWriter.h"
#include "ui-library/iPad/Inspectors/TestSupport/TextSliceStage.h"
#include "ui-library/iPad/Inspectors/YJIFontAttributesInspectorSlice.h"
#include "ui-library/iPad/Inspectors/YJIParagraphStyleInspectorSlice.h"

using namespace inspector_test;

namespace {

class TextAttributesRTF_Integration : public TextSliceStage {};

// The text between each opening and closing tag of the kind, other tags left out: unrtf opens
// and closes a kind again around every change of font.
std::string textInside(const std::string& html, const std::string& tag) {
    const std::string open = "<" + tag + ">", close = "</" + tag + ">";
    std::string inside;
    for (size_t at = html.find(open); at != std::string::npos; at = html.find(open, at)) {
        at += open.size();
        const size_t end = html.find(close, at);
        bool inTag = false;
        for (char c : html.substr(at, end - at)) {
            if (c == '<' || c == '>')
                inTag = c == '<';
            else if (!inTag)
                inside += c;
        }
    }
    return inside;
}

}  // namespace

TEST_F(TextAttributesRTF_Integration, UnrtfShowsEachAttributeOnTheSpansChosen) {
    Ref<YJIFontAttributesInspectorSlice> attributes = make<YJIFontAttributesInspectorSlice>();
    Ref<YJIParagraphStyleInspectorSlice> alignment = make<YJIParagraphStyleInspectorSlice>();
    offer({attributes, alignment});
    paragraphs({{u"alpha beta", kCTTextAlignmentNatural}, {u"gamma delta", kCTTextAlignmentNatural},
                {u"epsilon", kCTTextAlignmentNatural}});
    auto span = [&](NSUInteger location, NSUInteger length) {
        return YJEFTextSpan::initWithRange_generation_editor(NSMakeRange(location, length), frame->generation(), frame.get());
    };
    inspectSpans({span(6, 4)});
    press(attributes->fontAttributeButtonForType(YJIFontAttributeButtonTypeBold));
    inspectSpans({span(11, 5)});
    press(attributes->fontAttributeButtonForType(YJIFontAttributeButtonTypeUnderline));
    // The centre segment.
    press(alignment->alignmentControl()->segmentAtIndex(1));
    ASSERT_EQ(span(11, 5)->paragraphStyleForInspectorSlice(nullptr)->alignment(), uint32_t(kCTTextAlignmentCenter));

    vorn_test::TemporaryFolder folder("attributes-rtf");
    Ref<NSData> rtf = YJIRTFWriter::rtfDataForAttributedString(frame->attributedText());
    ASSERT_TRUE(rtf);
    std::ofstream(folder.path("text.rtf"), std::ios::binary)
        .write(reinterpret_cast<const char*>(rtf->bytes()), std::streamsize(rtf->length()));
    const std::string html = vorn_test::commandOutput("unrtf --html '" + folder.path("text.rtf") + "' 2>/dev/null");
    const std::string body = html.substr(html.find("<body>"));
    SCOPED_TRACE(body);
    SCOPED_TRACE(std::string(reinterpret_cast<const char*>(rtf->bytes()), rtf->length()));
    EXPECT_EQ(textInside(body, "b"), "beta");
    EXPECT_EQ(textInside(body, "u"), "gamma");
    // unrtf takes an alignment only after a paragraph reset (\pard), where the writer sets it on
    // the paragraph it starts; LibreOffice reads the same file's paragraphs with their alignment.
    vorn_test::commandOutput("soffice -env:UserInstallation=file://" + folder.path("profile") +
                             " --headless --norestore --convert-to html --outdir " + folder.root() + " " +
                             folder.path("text.rtf") + " >/dev/null 2>&1");
    std::ifstream page(folder.path("text.html"));
    const std::string converted((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
    std::vector<std::string> centred;
    for (size_t at = converted.find("<p"); at != std::string::npos; at = converted.find("<p", at + 2)) {
        const size_t end = converted.find("</p>", at);
        const std::string paragraph = converted.substr(at, end - at);
        if (paragraph.find("align=\"center\"") != std::string::npos)
            centred.push_back(paragraph);
    }
    ASSERT_EQ(centred.size(), 1u) << converted;
    EXPECT_NE(centred[0].find("delta"), std::string::npos) << centred[0];
    EXPECT_EQ(centred[0].find("alpha"), std::string::npos) << centred[0];
    EXPECT_EQ(centred[0].find("epsilon"), std::string::npos) << centred[0];
}
