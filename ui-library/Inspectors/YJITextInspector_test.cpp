// The editable frame's text inspector: shown from a bar button item on the spans of the
// selection, changing their attributes through its slices while the frame goes on editing, and
// closed by a change of characters or the end of editing.
#include "ui-library/Inspectors/YJITextInspector.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/CoreText/CoreText.h"
#include "styled-text/Color/HVColor.h"
#include "styled-text/Text/WJTextAttributeNames.h"
#include "ui-library/EditableFrame/YJEFTextSpan.h"
#include "ui-library/EditableFrame/YJIEditableFrame.h"
#include "ui-library/iPad/Inspectors/YJIFontAttributesInspectorSlice.h"
#include "ui-library/iPad/Inspectors/YJIFontInspectorSlice.h"
#include "ui-library/iPad/Inspectors/YJIParagraphStyleInspectorSlice.h"
#include "ui-library/iPad/Inspectors/YJIColorSwatch.h"
#include "ui-library/iPad/Inspectors/YJITextColorAttributeInspectorSlice.h"
#include "ui-library/TextLayout/YJITextLayoutTestSupport.h"
#include "ui-library/iPad/Inspectors/TestSupport/InspectorFixture.h"
#include "ui-library/iPad/Inspectors/YJIStackedSlicesInspectorPane.h"

using namespace inspector_test;

namespace {

using yji_test::attributes;
using yji_test::helvetica;

// A frame below the toolbar editing "plain bold plain", whose middle word is in a bigger font.
class TextInspectorTest : public InspectorStage {
protected:
    // Builds three runs in 16 characters: "plain " at 0 to 5, "bold" at 6 to 9 and " plain" at 10
    // to 15. The selection of 12 from index 2 covers 2 to 13, so it touches every run and leaves
    // two characters free at each end.
    TextInspectorTest() {
        window->addSubview(frame.get());
        Ref<NSMutableAttributedString> text = yji_test::plain(u"plain ");
        text->appendAttributedString(
            make<NSAttributedString>(NS("bold"), attributes({{kCTFontAttributeName, helvetica(20).get()}}).get()).get());
        text->appendAttributedString(yji_test::plain(u" plain").get());
        frame->setAttributedText(text.get());
        // Editing has to be under way before the selection is made, since the tests inspect the
        // text as it is being edited.
        EXPECT_TRUE(frame->becomeFirstResponder());
        select(2, 12);
    }
    // An inspector that a test left open is closed without animation while the frame and the
    // window still exist, as members are destroyed only after this body.
    ~TextInspectorTest() override {
        if (YJITextInspector* shown = inspector())
            shown->dismissAnimated(false);
        render();
    }

    // The range carries the frame's generation of the moment, so a new one is built for each
    // selection instead of being kept across edits.
    void select(NSUInteger location, NSUInteger length) {
        frame->setSelectedTextRange(
            YJEFTextRange::initWithRange_generation(NSMakeRange(location, length), frame->generation()).get());
        frame->layoutIfNeeded();
    }
    // Looked up anew at each call, because the frame drops its inspector on dismissal and a stored
    // pointer would go stale. The result is null when there is none, which the tests use as their
    // check.
    YJITextInspector* inspector() { return cast<YJITextInspector>(frame->textInspector()); }
    // Shows the inspector on the selection, its slices loaded.
    YJITextInspector* inspect() {
        // Takes the same entry point as the toolbar item's action, so the frame decides whether
        // there is anything to inspect.
        frame->inspectSelectedTextFromBarButtonItem(item.get());
        render();
        return inspector();
    }
    // Needs an inspector, as the lookup is not checked: call it only after inspect() has returned
    // one.
    YJIStackedSlicesInspectorPane* pane() {
        return cast<YJIStackedSlicesInspectorPane>(inspector()->inspector()->mainPane());
    }
    template <class Slice>
    Slice* slice(NSUInteger index) {
        // The cast doubles as a type check: a slice of another class at this index gives null, so
        // expecting a non-null result also tests the order of the slices.
        return cast<Slice>(pane()->slices()->objectAtIndex(index));
    }
    // Sends the control's actions directly, without a touch or hit testing, so the control's place
    // on the screen does not matter.
    static void press(UIControl* control) { control->sendActionsForControlEvents(UIControlEventTouchUpInside); }
    static void typeSize(YJIFontInspectorSlice* slice, NSString* size) {
        // Setting the text from the program sends no actions, so the slice's handler is called by
        // hand, as if the user had finished typing.
        slice->fontSizeTextWell()->setText(size);
        slice->fontSizeTextWellAction(slice->fontSizeTextWell());
    }
    // Reads the text storage itself, not what a slice shows, so a change counts only once it has
    // reached the text. The result is null where the attribute is absent.
    NSObject* attributeAt(NSUInteger index, NSString* name) {
        return frame->textStorage()->attributesAtIndex_effectiveRange(index, nullptr)->objectForKey(name);
    }

    Ref<YJIEditableFrame> frame = make<YJIEditableFrame>(CGRectMake(20, 60, 400, 200));
};

TEST_F(TextInspectorTest, ShowsTheFiveTextSlicesOnTheSpansOfTheSelection) {
    ASSERT_TRUE(inspect());
    EXPECT_TRUE(inspector()->isVisible());
    EXPECT_EQ(inspector()->frame(), frame.get());
    EXPECT_EQ(std::string(pane()->title()->UTF8String()), "Text Style");
    NSArray* objects = pane()->inspectedObjects();
    // The selection 2 to 13 is cut at the run borders 6 and 10, giving the ranges {2, 4}, {6, 4}
    // and {10, 4}; the next check looks at the middle one.
    ASSERT_EQ(objects->count(), 3u) << "one span for each run of equal attributes";
    EXPECT_EQ(cast<YJEFTextSpan>(objects->objectAtIndex(1))->range(), NSMakeRange(6, 4));

    // Asserted, not just expected, because the lookups below index into this array.
    ASSERT_EQ(pane()->slices()->count(), 5u);
    auto* text = slice<YJITextColorAttributeInspectorSlice>(0);
    auto* background = slice<YJITextColorAttributeInspectorSlice>(1);
    ASSERT_TRUE(text && background);
    EXPECT_EQ(std::string(text->label()->UTF8String()), "Text color");
    EXPECT_TRUE(text->attributeName()->isEqualToString(kCTForegroundColorAttributeName));
    EXPECT_EQ(std::string(background->label()->UTF8String()), "Background color");
    EXPECT_TRUE(background->attributeName()->isEqualToString(WJBackgroundColorAttributeName));
    EXPECT_TRUE(slice<YJIFontAttributesInspectorSlice>(2));
    EXPECT_TRUE(slice<YJIFontInspectorSlice>(3));
    EXPECT_TRUE(slice<YJIParagraphStyleInspectorSlice>(4));
    // The wells read the spans: the colour none of them has, the fonts that differ.
    EXPECT_EQ(text->selectionValue()->firstValue(), nullptr);
    // The bold word's size, 20, has to appear somewhere in the well's text. How the differing
    // sizes are joined is left open.
    const std::string sizes = slice<YJIFontInspectorSlice>(3)->fontSizeTextWell()->text()->UTF8String();
    EXPECT_NE(sizes.find("20"), std::string::npos) << sizes;
}

// Runs one change through each of the five slices in turn and looks for the result in the storage.
// The changes pile up on the same text, so each later one also has to work on spans that earlier
// ones have altered.
TEST_F(TextInspectorTest, EachSliceChangesEveryRunWhileTheInspectorStaysOpen) {
    ASSERT_TRUE(inspect());
    Ref<HVColor> red = HVColor::colorWithCGColor(UIColor::redColor()->CGColor());
    // Each row pairs an action on a slice with the attribute it should set and a test of the value
    // found. The actions look their slice up when they run, not when the table is built.
    struct Case {
        const char* what;
        std::function<void()> change;
        NSString* attribute;
        std::function<bool(NSObject*)> changed;
    } cases[] = {
        {"text colour", [&] { slice<YJITextColorAttributeInspectorSlice>(0)->changeColor(make<YJIColorSwatch>(red.get()).get()); },
         kCTForegroundColorAttributeName, [&](NSObject* v) { return v && HVColor::colorWithCGColor(cast<CGColor>(v))->isEqual(red.get()); }},
        {"background colour", [&] { slice<YJITextColorAttributeInspectorSlice>(1)->changeColor(make<YJIColorSwatch>(red.get()).get()); },
         WJBackgroundColorAttributeName, [&](NSObject* v) { return v != nullptr; }},
        {"underline", [&] { press(slice<YJIFontAttributesInspectorSlice>(2)->fontAttributeButtonForType(YJIFontAttributeButtonTypeUnderline)); },
         kCTUnderlineStyleAttributeName, [](NSObject* v) { return v && cast<NSNumber>(v)->intValue() == 1; }},
        {"font size", [&] { typeSize(slice<YJIFontInspectorSlice>(3), NS("30")); }, kCTFontAttributeName,
         [](NSObject* v) { return v && CTFontGetSize(cast<CTFont>(v)) == 30; }},
        {"alignment", [&] { press(slice<YJIParagraphStyleInspectorSlice>(4)->alignmentControl()->segmentAtIndex(1)); },
         kCTParagraphStyleAttributeName, [](NSObject* v) {
             // Starts as natural, so that a style without an alignment cannot pass for a centred
             // one.
             CTTextAlignment alignment = kCTTextAlignmentNatural;
             return v && CTParagraphStyleGetValueForSpecifier(cast<CTParagraphStyle>(v), kCTParagraphStyleSpecifierAlignment,
                                                             sizeof alignment, &alignment) &&
                    alignment == kCTTextAlignmentCenter;
         }},
    };
    for (const Case& c : cases) {
        c.change();
        // One index from each run: 2 in the first, 7 in "bold" and 13, the last selected
        // character, in the third.
        for (NSUInteger index : {2u, 7u, 13u})
            EXPECT_TRUE(c.changed(attributeAt(index, c.attribute))) << c.what << " at " << index;
        // The inspector is fetched again after each change, so one that was closed and released
        // shows up as null.
        EXPECT_TRUE(inspector() && inspector()->isVisible()) << c.what << " keeps the inspector open";
        EXPECT_TRUE(frame->isEditing()) << c.what;
    }
    // Index 0 lies before the selection, which starts at 2, so it must have kept its lack of a
    // background.
    EXPECT_FALSE(attributeAt(0, WJBackgroundColorAttributeName)) << "nothing outside the selection";
}

// An empty selection has no characters to change, so the colour has to wait in the typing
// attributes until something is inserted.
TEST_F(TextInspectorTest, ACaretsSpanSetsTheTypingAttributes) {
    select(3, 0);
    ASSERT_TRUE(inspect());
    Ref<HVColor> red = HVColor::colorWithCGColor(UIColor::redColor()->CGColor());
    slice<YJITextColorAttributeInspectorSlice>(0)->changeColor(make<YJIColorSwatch>(red.get()).get());
    // Index 2 is the character just before the caret.
    EXPECT_FALSE(attributeAt(2, kCTForegroundColorAttributeName)) << "the text stays";
    // The caret stands at 3, so the new letter takes index 3, which the next check reads.
    frame->insertText(NS("x"));
    EXPECT_TRUE(attributeAt(3, kCTForegroundColorAttributeName)) << "what is typed next takes the colour";
}

// Separates being first responder from editing: the frame can give up the first and go on with the
// second while its inspector is open. It then compares an outside change of attributes with one of
// characters.
TEST_F(TextInspectorTest, TheFrameKeepsEditingForTheInspectorUntilItsCharactersChange) {
    ASSERT_TRUE(inspect());
    EXPECT_TRUE(frame->resignFirstResponder());
    EXPECT_FALSE(frame->isFirstResponder());
    EXPECT_TRUE(frame->isEditing()) << "the inspector works on the selection";
    // Attributes changed from outside leave the inspector open; characters close it.
    frame->textStorage()->setAttributes_range(attributes({{kCTUnderlineStyleAttributeName, NSNumber::numberWithInt(1).get()}}).get(),
                                              NSMakeRange(0, 2));
    EXPECT_TRUE(inspector() && inspector()->isVisible());
    // The frame takes outside changes once it has laid the last one out.
    frame->layoutIfNeeded();
    // The replacement has the same length, "p" for "P", so it is the change of characters and not
    // a new length that closes the inspector.
    frame->textStorage()->replaceCharactersInRange_withString(NSMakeRange(0, 1), NS("P"));
    EXPECT_FALSE(frame->textInspector()) << "dismissed and released";
    // The frame had resigned above, so it can be first responder here only because closing the
    // inspector made it so again.
    EXPECT_TRUE(frame->isFirstResponder()) << "the frame takes the keyboard back";
    EXPECT_TRUE(frame->isEditing());
    // This also shows that the frame still has a selection after the edit, as without one no
    // inspector would be made.
    ASSERT_TRUE(inspect()) << "the next inspection makes a new inspector";
    EXPECT_TRUE(inspector()->isVisible());
}

// The counterpart of the test before: there closing the inspector brought the frame back as first
// responder, here it must not, because editing itself has ended.
TEST_F(TextInspectorTest, EndingEditingClosesTheInspectorForGood) {
    ASSERT_TRUE(inspect());
    EXPECT_TRUE(frame->endEditing());
    // The checks come after a render, so they also cover what closing the inspector sets off by
    // then.
    render();
    EXPECT_FALSE(frame->textInspector());
    EXPECT_FALSE(frame->isEditing());
    EXPECT_FALSE(frame->isFirstResponder()) << "closing the inspector does not start editing again";
}

// A null selection differs from a caret: an empty range can still be inspected, no range cannot.
TEST_F(TextInspectorTest, WithoutASelectionNoInspectorIsMade) {
    frame->setSelectedTextRange(nullptr);
    // Asks the frame's own setup step first, then the whole path from the bar button item, so both
    // have to turn the request down.
    EXPECT_FALSE(frame->_configureInspector());
    EXPECT_FALSE(inspect());
}

}  // namespace
