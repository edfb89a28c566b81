/*
 * Presses the segments of the text attribute slices and checks both what they show and what
 * reaches the inspected objects. The stage offers the slices, builds paragraphs in an editable
 * frame and inspects spans of it; a press then writes through the slice to the inspected spans,
 * and the segments are read again. The example slice is checked by its attributed string and by
 * single pixels drawn into a bitmap. At the end the slices are drawn together and compared with
 * golden images at two scales.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/CoreGraphics/CGBitmapContext.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/UIKit/UIGraphics.h"
#include "styled-text/Text/WJParagraphStyle.h"
#include "styled-text/Text/WJTextAttributeNames.h"
#include "ui-library/iPad/Inspectors/TestSupport/FontInspectionObjects.h"
#include "ui-library/iPad/Inspectors/TestSupport/TextSliceStage.h"
#include "ui-library/iPad/Inspectors/YJIFontAttributesInspectorSlice.h"
#include "ui-library/iPad/Inspectors/YJIFontInspectorSlice.h"
#include "ui-library/iPad/Inspectors/YJIParagraphStyleInspectorSlice.h"
#include "ui-library/iPad/Inspectors/YJITextExampleInspectorSlice.h"

using namespace inspector_test;
using yji_test::helvetica;

namespace {

CTTextAlignment spanAlignment(YJEFTextSpan* span) {
    return CTTextAlignment(span->paragraphStyleForInspectorSlice(nullptr)->alignment());
}

}  // namespace

// A segment is selected when any span has its attribute, but a press goes by the first span alone
// and gives every span the opposite of what that one has. Here the bold segment is on because of
// the second span, and pressing it still makes both bold, since the first is plain.
TEST_F(TextSliceStage, FontAttributesShowWhatAnySpanHasAndTheFirstSpanDecidesAToggle) {
    Ref<YJIFontAttributesInspectorSlice> slice = make<YJIFontAttributesInspectorSlice>();
    offer({slice});
    std::vector<Ref<YJEFTextSpan>> spans = paragraphs({{u"plain", kCTTextAlignmentNatural}, {u"bold", kCTTextAlignmentNatural}});
    spans[1]->setFontDescriptor_fromInspectorSlice(WJFontDescriptor::initWithFont(helvetica(12))->newFontDescriptorWithBold(true),
                                                   nullptr);
    spans[1]->setUnderlineStyle_fromInspectorSlice(1, nullptr);
    inspectSpans(spans);
    YJIInspectorSegmentedControl* control = slice->fontAttributeSegmentedControl();
    EXPECT_EQ(control->segmentCount(), 3);
    EXPECT_EQ(control->frame().size.height, YJIInspectorSegmentedControl::buttonHeight());
    // A type without a segment gives null, be it strikethrough when not asked for or a number that
    // is no type at all.
    EXPECT_FALSE(slice->fontAttributeButtonForType(YJIFontAttributeButtonTypeStrikethrough));
    EXPECT_FALSE(slice->fontAttributeButtonForType(7));
    // One digit each for bold, italic and underline, in the order of the type constants, so 101 is
    // bold and underlined.
    auto shown = [&] {
        std::string states;
        for (NSInteger type = YJIFontAttributeButtonTypeBold; type <= YJIFontAttributeButtonTypeUnderline; ++type)
            states += slice->fontAttributeButtonForType(type)->isSelected() ? "1" : "0";
        return states;
    };
    EXPECT_EQ(shown(), "101") << "bold and underlined where any span is";

    // The first span is neither: pressing makes both bold, then both underlined.
    notices.notices.clear();
    press(slice->fontAttributeButtonForType(YJIFontAttributeButtonTypeBold));
    // One pair of notices for the whole press, not one for each of the two spans.
    EXPECT_EQ(notices.notices, (std::vector<std::string>{"will", "did"}));
    for (const Ref<YJEFTextSpan>& span : spans)
        EXPECT_TRUE(span->fontDescriptorForInspectorSlice(slice)->bold());
    press(slice->fontAttributeButtonForType(YJIFontAttributeButtonTypeUnderline));
    for (const Ref<YJEFTextSpan>& span : spans)
        EXPECT_EQ(span->underlineStyleForInspectorSlice(slice), 1);
    // The digits are the same as before the presses, though both spans now have both attributes;
    // that is why the spans are checked themselves.
    EXPECT_EQ(shown(), "101");
    // Now the first span is bold: the press clears bold everywhere, and the segment follows.
    press(slice->fontAttributeButtonForType(YJIFontAttributeButtonTypeBold));
    for (const Ref<YJEFTextSpan>& span : spans)
        EXPECT_FALSE(span->fontDescriptorForInspectorSlice(slice)->bold());
    press(slice->fontAttributeButtonForType(YJIFontAttributeButtonTypeItalic));
    EXPECT_EQ(shown(), "011");
}

TEST_F(TextSliceStage, StrikethroughIsAFourthSegmentOnlyWhenAskedForBeforeTheViewIsMade) {
    Ref<YJIFontAttributesInspectorSlice> slice = make<YJIFontAttributesInspectorSlice>();
    // Comes before the slice is offered, because the number of segments is settled when the view
    // is made.
    slice->setShowStrikethrough(true);
    offer({slice});
    Ref<FontObject> struck = FontObject::in("Helvetica", 12), plain = FontObject::in("Helvetica", 12);
    struck->strikethrough = 1;
    inspect({plain, struck});
    YJIInspectorSegmentedControlButton* strike = slice->fontAttributeButtonForType(YJIFontAttributeButtonTypeStrikethrough);
    ASSERT_TRUE(strike);
    EXPECT_EQ(slice->fontAttributeSegmentedControl()->segmentCount(), 4);
    EXPECT_TRUE(strike->isSelected());
    // The segment is on because of struck, yet plain is first in the list and has no
    // strikethrough, so the press sets it on both.
    press(strike);
    EXPECT_EQ(plain->strikethrough, 1);
    EXPECT_EQ(struck->strikethrough, 1);

    // Nothing inspected: every segment off, and a press writes nothing.
    inspect({});
    for (NSInteger type = YJIFontAttributeButtonTypeBold; type <= YJIFontAttributeButtonTypeStrikethrough; ++type)
        EXPECT_FALSE(slice->fontAttributeButtonForType(type)->isSelected()) << type;
    // Both objects were left with 1, so a press that still reached them would turn it to 0.
    press(strike);
    press(slice->fontAttributeButtonForType(YJIFontAttributeButtonTypeBold));
    EXPECT_EQ(plain->strikethrough, 1);
    EXPECT_EQ(plain->descriptorWrites, 0);
}

// The segments run left, centre, right, justified, while Core Text numbers right before centre. A
// segment's index is therefore not its alignment value and has to be mapped.
TEST_F(TextSliceStage, AlignmentsThatOccurShowSelectedAndAPressSetsOneOrNatural) {
    Ref<YJIParagraphStyleInspectorSlice> slice = make<YJIParagraphStyleInspectorSlice>();
    offer({slice});
    std::vector<Ref<YJEFTextSpan>> spans =
        paragraphs({{u"left", kCTTextAlignmentLeft}, {u"right", kCTTextAlignmentRight}, {u"centre", kCTTextAlignmentCenter}});
    // The centred paragraph stays in the frame but out of the selection, so no segment shows it
    // and no press may change it. With one separator after each paragraph it starts at 4 + 1 + 5 +
    // 1 = 11, so the range of 2 at 12 read further down lies inside it.
    spans.pop_back();
    inspectSpans(spans);
    YJIInspectorSegmentedControl* control = slice->alignmentControl();
    ASSERT_EQ(control->segmentCount(), 4);
    auto shown = [&] {
        std::string states;
        for (NSInteger i = 0; i < control->segmentCount(); ++i)
            states += control->segmentAtIndex(i)->isSelected() ? "1" : "0";
        return states;
    };
    // Segments left, centre, right, justified.
    EXPECT_EQ(shown(), "1010");
    EXPECT_TRUE(control->segmentAtIndex(0)->isEnabled());

    // The steps build on one another: the second presses the segment that the first one selected,
    // and the third starts from natural alignment.
    struct Step {
        NSInteger segment;
        CTTextAlignment expected;
        const char* shown;
    } steps[] = {
        {1, kCTTextAlignmentCenter, "0100"},
        // The selected segment pressed again: none selected, natural alignment.
        {1, kCTTextAlignmentNatural, "0000"},
        {3, kCTTextAlignmentJustified, "0001"},
    };
    for (const Step& step : steps) {
        notices.notices.clear();
        press(control->segmentAtIndex(step.segment));
        EXPECT_EQ(notices.notices, (std::vector<std::string>{"will", "did"})) << step.shown;
        for (const Ref<YJEFTextSpan>& span : spans)
            EXPECT_EQ(spanAlignment(span), step.expected) << step.shown;
        EXPECT_EQ(shown(), step.shown);
    }
    // The paragraph outside the selection kept its own.
    EXPECT_EQ(spanAlignment(YJEFTextSpan::initWithRange_generation_editor(NSMakeRange(12, 2), frame->generation(), frame.get())),
              kCTTextAlignmentCenter);

    inspect({});
    EXPECT_FALSE(control->segmentAtIndex(0)->isEnabled()) << "no styles: the control is off";
    EXPECT_EQ(shown(), "0000");
}

namespace {

// The colour of the view's pixel at the point, drawn alone into a bitmap.
struct ExamplePixel {
    // Values from 0 to 255, with the colours already multiplied by alpha, as the bitmap stores
    // them.
    int red, green, blue, alpha;
};

// The point counts from the view's top left corner and must lie inside its bounds, since it is
// turned straight into a byte offset.
ExamplePixel exampleDrawnPixel(UIView* view, CGPoint point) {
    const CGSize size = view->bounds().size;
    // Four bytes to a pixel, red first and alpha last, with no padding between rows; the offset
    // below relies on both. Given null for its data, the context owns the memory, so the bytes
    // last only as long as the bitmap.
    Ref<CGContext> bitmap = CGBitmapContextCreate(nullptr, size_t(size.width), size_t(size.height), 8,
                                                  size_t(size.width) * 4, CGColorSpaceCreateDeviceRGB().get(),
                                                  kCGImageAlphaPremultipliedLast);
    // drawRect draws into the current context, so the bitmap is made current for just that call.
    UIGraphicsPushContext(bitmap);
    view->drawRect(view->bounds());
    UIGraphicsPopContext();
    const auto* bytes = static_cast<const uint8_t*>(CGBitmapContextGetData(bitmap));
    // Bitmap rows run from the bottom up.
    const size_t row = size_t(size.height) - 1 - size_t(point.y);
    // In a view 320 by 48 the point 12, 12 falls in row 48 - 1 - 12 = 35, at byte 35 * 1280 + 48 =
    // 44848.
    const uint8_t* p = bytes + row * size_t(size.width) * 4 + size_t(point.x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

}  // namespace

TEST_F(TextSliceStage, TheExampleTakesTheFirstStartingSpansAttributesOverItsBackground) {
    Ref<YJITextExampleInspectorSlice> slice = make<YJITextExampleInspectorSlice>();
    offer({slice});
    std::vector<Ref<YJEFTextSpan>> spans = paragraphs({{u"first", kCTTextAlignmentNatural}, {u"second", kCTTextAlignmentNatural}});
    Ref<CTFont> serif = CTFontCreateWithName(NS("Liberation Serif"), 20, nullptr);
    frame->setValue_forAttribute_inRange(serif, kCTFontAttributeName, spans[0]);
    Ref<UIColor> halfRed = UIColor::colorWithRed_green_blue_alpha(1, 0, 0, 0.5);
    frame->setValue_forAttribute_inRange(halfRed->CGColor(), WJBackgroundColorAttributeName, spans[0]);
    // Listed second, yet it starts first.
    inspectSpans({spans[1], spans[0]});
    // Without padding the example runs from edge to edge, as the 320 width of the gradient below
    // confirms.
    EXPECT_EQ(slice->paddingToInspectorTop(), 0);
    EXPECT_EQ(slice->paddingToInspectorSides(), 0);
    YJIInspectorTextExampleView* view = slice->exampleView();
    NSAttributedString* example = view->attributedString();
    ASSERT_TRUE(example);
    // The sample text is the slice's own; the span, which reads "first", lends only its
    // attributes.
    EXPECT_EQ(std::string(example->string()->UTF8String()), "Hwæt! We Gardena in geardagum");
    EXPECT_TRUE(yji_test::attributeAt(example, 0, kCTFontAttributeName)->isEqual(serif));
    EXPECT_FALSE(yji_test::attributeAt(example, 0, WJBackgroundColorAttributeName)) << "drawn behind, not in the text";
    EXPECT_FLOAT_EQ(view->styleBackgroundColor()->alphaComponent(), 0.5);

    view->layoutIfNeeded();
    EXPECT_EQ(NSStringFromCGRect(view->bottomGradientView()->frame())->UTF8String(), std::string("{{0, 44}, {320, 4}}"));
    // Half-clear red lies over the checkerboard, beside the text: inside a light square of the
    // pattern it shows pink.
    ExamplePixel over = exampleDrawnPixel(view, CGPointMake(12, 12));
    EXPECT_EQ(over.alpha, 255);
    // Half-clear red over white gives 255 red and about 127 green. Opaque red would leave no
    // green, and a dark ground would pull the red below 250.
    EXPECT_GE(over.red, 250);
    EXPECT_GT(over.green, 100) << "the checkerboard shows through";

    // Without a background the example lies on white.
    frame->setValue_forAttribute_inRange(nullptr, WJBackgroundColorAttributeName, spans[0]);
    inspector->updateInterfaceFromInspectedObjects(YJIInspectorUpdateReasonDefault);
    EXPECT_FLOAT_EQ(view->styleBackgroundColor()->alphaComponent(), 0);
    ExamplePixel white = exampleDrawnPixel(view, CGPointMake(2, 24));
    // The sum reaches 1020 only when all four channels are 255, so one comparison proves opaque
    // white with no checkerboard.
    EXPECT_EQ(white.red + white.green + white.blue + white.alpha, 4 * 255);

    EXPECT_FALSE(slice->isAppropriateForInspectedObject(FontObject::in("Helvetica", 12)));
}

namespace {

// The font slice, the attribute and alignment segments (strikethrough among them) and the example
// in a stacked pane, inspecting a bold oblique, underlined, centred span over a half-clear
// background whose family name is cut to fit its well.
class TextSlicesGallery : public TextSliceStage {
protected:
    // The order matters: strikethrough is asked for before the slices are offered, the attributes
    // are set before the span is inspected so that the first reading finds them, and layout comes
    // last so that the image shows the final frames.
    explicit TextSlicesGallery(CGFloat scale) : TextSliceStage(scale) {
        Ref<YJIFontAttributesInspectorSlice> attributes = make<YJIFontAttributesInspectorSlice>();
        attributes->setShowStrikethrough(true);
        offer({YJIInspectorSlice::slice<YJIFontInspectorSlice>(), attributes,
               make<YJIParagraphStyleInspectorSlice>(), make<YJITextExampleInspectorSlice>()});
        // A single paragraph, so everything set on spans[0] falls on the one span inspected.
        std::vector<Ref<YJEFTextSpan>> spans = paragraphs({{u"Hwæt", kCTTextAlignmentCenter}});
        Ref<CTFont> font = CTFontCreateWithName(NS("DejaVuSansMono-BoldOblique"), 12.5, nullptr);
        frame->setValue_forAttribute_inRange(font, kCTFontAttributeName, spans[0]);
        frame->setValue_forAttribute_inRange(NSNumber::numberWithInt(1), kCTUnderlineStyleAttributeName, spans[0]);
        frame->setValue_forAttribute_inRange(UIColor::colorWithRed_green_blue_alpha(0.2, 0.5, 0.9, 0.5)->CGColor(),
                                             WJBackgroundColorAttributeName, spans[0]);
        pane->view()->setFrame(CGRectMake(0, 44, YJIInspectorContentWidth, 340));
        window->addSubview(pane->view());
        inspectSpans(spans);
        window->layoutIfNeeded();
    }
};

// TEST_F builds its fixture without arguments, so each scale needs a class of its own to pass it
// on.
class TextSlicesGalleryAtScale1 : public TextSlicesGallery {
protected:
    TextSlicesGalleryAtScale1() : TextSlicesGallery(1) {}
};
class TextSlicesGalleryAtScale2 : public TextSlicesGallery {
protected:
    TextSlicesGalleryAtScale2() : TextSlicesGallery(2) {}
};

}  // namespace

TEST_F(TextSlicesGalleryAtScale1, DrawsAsTheGolden) {
    expectGoldenIn("inspector-text-slices", "/ui-library/goldens/");
}

// The same scene at twice the scale has a golden of its own, so a change to how a slice looks
// affects both images.
TEST_F(TextSlicesGalleryAtScale2, DrawsAsTheGolden) {
    expectGoldenIn("inspector-text-slices@2x", "/ui-library/goldens/");
}
