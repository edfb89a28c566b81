// Bold, underline and centring given through the text attribute slices to chosen spans of an
// editable frame, written as RTF by the library's writer and read back by unrtf: its HTML shows
// each attribute on exactly the text it was given to.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "ui-library/RTF/YJIRTFWriter.h"
#include "ui-library/iPad/Inspectors/TestSupport/TextSliceStage.h"
#include "ui-library/iPad/Inspectors/YJIFontAttributesInspectorSlice.h"
#include "ui-library/iPad/Inspectors/YJIParagraphStyleInspectorSlice.h"

using namespace inspector_test;

namespace {

class TextAttributesRTF_Integration : public TextSliceStage {};

size_t htmlOccurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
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

    vorn_test::TemporaryFolder folder("attributes-rtf");
    Ref<NSData> rtf = YJIRTFWriter::rtfDataForAttributedString(frame->attributedText());
    ASSERT_TRUE(rtf);
    std::ofstream(folder.path("text.rtf"), std::ios::binary)
        .write(reinterpret_cast<const char*>(rtf->bytes()), std::streamsize(rtf->length()));
    const std::string html = vorn_test::commandOutput("unrtf --html '" + folder.path("text.rtf") + "' 2>/dev/null");
    const std::string body = html.substr(html.find("<body>"));
    SCOPED_TRACE(body);
    EXPECT_EQ(htmlOccurrences(body, "<b>"), 1u);
    EXPECT_NE(body.find("<b>beta</b>"), std::string::npos);
    EXPECT_EQ(htmlOccurrences(body, "<u>"), 1u);
    EXPECT_NE(body.find("<u>gamma</u>"), std::string::npos);
    const size_t centre = body.find("<center>"), centreEnd = body.find("</center>");
    ASSERT_NE(centre, std::string::npos);
    ASSERT_EQ(htmlOccurrences(body, "<center>"), 1u);
    const std::string centred = body.substr(centre, centreEnd - centre);
    EXPECT_NE(centred.find("delta"), std::string::npos);
    EXPECT_EQ(centred.find("alpha"), std::string::npos);
    EXPECT_EQ(centred.find("epsilon"), std::string::npos);
}
