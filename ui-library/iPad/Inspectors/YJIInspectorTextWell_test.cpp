/*
 * Checks the inspector's text well from two sides. Plain tests make a detached well, set its
 * properties and look at the attributed text, the cached layouts and the rects that come out.
 * Others put an editable well into a window, drive it with scripted touches and keys, and compare
 * the control events that a tracing target has gathered, which ties down their order as well as
 * the well's text at each one. At the end a column of wells is drawn at two scales and compared
 * with stored images.
 */
#include "ui-library/iPad/Inspectors/YJIInspectorTextWell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/CoreText/CTFont.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "ui-library/iPad/Inspectors/TestSupport/InspectorFixture.h"
#include "ui-library/iPad/Inspectors/YJIInspector.h"

using namespace inspector_test;

// Notes the control events a well sends, in order, with the well's text at that moment.
class TextWellTrace : public NSObject {
    VORN_DECLARE_CLASS(TextWellTrace)
public:
    // Entries look like "began 12". Most tests compare the whole list, so an unexpected extra
    // event fails them just as a missing one does.
    std::vector<std::string> events;
    void note(const char* event, NSObject* sender) {
        auto* well = cast<YJIInspectorTextWell>(sender);
        // The text is the well's committed one, not what its editor holds, so "changed 12" while
        // the editor shows 121 is right. With no text, or a sender of another class, the event's
        // name stands alone.
        events.push_back(std::string(event) + (well && well->text() ? std::string(" ") + well->text()->UTF8String() : ""));
    }
    void began(NSObject* sender) { note("began", sender); }
    void changed(NSObject* sender) { note("changed", sender); }
    void valueChanged(NSObject* sender) { note("value", sender); }
    void endedOnExit(NSObject* sender) { note("exit", sender); }

    // Only these four kinds of event are listened for; one of another kind leaves no mark in the
    // trace.
    void listen(YJIInspectorTextWell* well) {
        well->addTarget_action_forControlEvents(this, "began:", UIControlEventEditingDidBegin);
        well->addTarget_action_forControlEvents(this, "changed:", UIControlEventEditingChanged);
        well->addTarget_action_forControlEvents(this, "valueChanged:", UIControlEventValueChanged);
        well->addTarget_action_forControlEvents(this, "endedOnExit:", UIControlEventEditingDidEndOnExit);
    }
};
// The well is given its actions as strings, so each handler is registered under exactly the name
// that listen() passes, colon included. Rename one and the other has to follow.
VORN_DEFINE_CLASS(TextWellTrace, NSObject)
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool traceRegistered =
    registerMethod<&TextWellTrace::began>(TextWellTrace::classObject(), "began:") &&
    registerMethod<&TextWellTrace::changed>(TextWellTrace::classObject(), "changed:") &&
    registerMethod<&TextWellTrace::valueChanged>(TextWellTrace::classObject(), "valueChanged:") &&
    registerMethod<&TextWellTrace::endedOnExit>(TextWellTrace::classObject(), "endedOnExit:");
VORN_LOAD_TIME_REGISTRATION_END

namespace {

// The colour over the whole text, or null when it varies.
CGColorRef colourOf(NSAttributedString* text) {
    // Walks the text run by run, each step jumping to the end of the run just read. "Size 12 pt"
    // with a bold label has runs starting at 0, 5 and 7, and all three must carry the same colour
    // object. Colours are compared by pointer here, so two equal colours in different objects
    // count as varying. Empty text gives null too.
    CGColorRef colour = nullptr;
    for (NSUInteger index = 0; index < text->length();) {
        NSRange run;
        auto* here = static_cast<CGColorRef>(
            text->attributesAtIndex_effectiveRange(index, &run)->objectForKey(kCTForegroundColorAttributeName));
        if (index > 0 && here != colour)
            return nullptr;
        colour = here;
        index = NSMaxRange(run);
    }
    return colour;
}

// The index must lie below the text's length, as an attribute lookup past the end is an error.
std::string fontNameAt(NSAttributedString* text, NSUInteger index) {
    auto* font = cast<CTFont>(text->attributesAtIndex_effectiveRange(index, nullptr)->objectForKey(kCTFontAttributeName));
    return stringOf(CTFontCopyPostScriptName(font));
}

}  // namespace

// An empty text counts as no text and gives way to the placeholder, whereas a real text hides it,
// as the last case shows with "x". Whatever is shown dimmed stands alone, without the label around
// it.
TEST(YJIInspectorTextWell, TheCombinedTextPutsTheValueIntoTheLabelUnlessItIsDimmed) {
    const struct {
        const char* what;
        NSString* label;
        NSString* text;
        NSString* placeholder;
        bool enabled;
        const char* shown;
        bool dimmed;
    } cases[] = {
        {"nothing at all", NS("Size: "), nullptr, nullptr, true, "", true},
        {"a placeholder alone", NS("Size: "), NS(""), NS("Mixed"), true, "Mixed", true},
        {"disabled, the value alone", NS("Size: "), NS("12"), nullptr, false, "12", true},
        {"appended to a label without a slot", NS("Size: "), NS("12"), nullptr, true, "Size: 12", false},
        {"put into the slot", NS("Size %@ pt"), NS("12"), nullptr, true, "Size 12 pt", false},
        {"no label", nullptr, NS("12"), NS("x"), true, "12", false},
    };
    for (const auto& c : cases) {
        // A fresh well for each case keeps one row's label, text or enabled state from reaching
        // the next.
        Ref<YJIInspectorTextWell> well = make<YJIInspectorTextWell>(CGRectMake(0, 0, 200, 40));
        well->setLabel(c.label);
        well->setText(c.text);
        well->setPlaceholderText(c.placeholder);
        well->setEnabled(c.enabled);
        Ref<NSAttributedString> shown = well->_defaultStyleFormattedText();
        EXPECT_EQ(stringOf(shown->string()), c.shown) << c.what;
        // Empty text has no character to carry a colour, so colourOf would return null and the
        // comparison below could not hold.
        if (shown->length() == 0)
            continue;
        Ref<UIColor> expected = c.dimmed ? YJIInspector::disabledLabelTextColor() : well->textColor();
        EXPECT_TRUE(CGColorEqualToColor(colourOf(shown), expected->CGColor())) << c.what;
    }

    // The label in its bold font, the value in the plain one.
    Ref<YJIInspectorTextWell> well = make<YJIInspectorTextWell>(CGRectMake(0, 0, 200, 40));
    well->setLabel(NS("Size %@ pt"));
    well->setText(NS("12"));
    Ref<NSAttributedString> shown = well->_defaultStyleFormattedText();
    // In "Size 12 pt" index 0 is the label's S and index 5 the first digit of the value, so the
    // two lookups fall on either side of the change of font.
    EXPECT_EQ(fontNameAt(shown, 0), stringOf(YJIInspectorTextWell::defaultLabelFont()->fontName()));
    EXPECT_EQ(fontNameAt(shown, 5), stringOf(YJIInspectorTextWell::defaultFont()->fontName()));
}

// A cached layout comes back as the same object until something drops it, so comparing pointers
// before and after a setter shows which cache it touched.
TEST(YJIInspectorTextWell, SettersDropOnlyTheLayoutTheyAffect) {
    // The layouts a change is expected to drop. The suffix counts as a value change even though
    // the wells here stay in the combined style.
    enum Drops { None, Value, Label, Both };
    Ref<UIColor> red = UIColor::redColor();
    Ref<UIFont> big = UIFont::systemFontOfSize(30);
    const struct {
        const char* what;
        std::function<void(YJIInspectorTextWell*)> change;
        Drops drops;
    } cases[] = {
        {"style", [](auto* w) { w->setStyle(YJIInspectorTextWellStyleLabelAndValue); }, Both},
        {"same style", [](auto* w) { w->setStyle(YJIInspectorTextWellStyleCombined); }, None},
        {"enabled", [](auto* w) { w->setEnabled(false); }, Both},
        {"text", [](auto* w) { w->setText(NS("other")); }, Value},
        {"suffix", [](auto* w) { w->setSuffix(NS(" pt")); }, Value},
        {"text colour", [&](auto* w) { w->setTextColor(red); }, Value},
        {"font", [&](auto* w) { w->setFont(big); }, Value},
        {"label", [](auto* w) { w->setLabel(NS("Other")); }, Label},
        {"label font", [&](auto* w) { w->setLabelFont(big); }, Label},
        {"label colour", [&](auto* w) { w->setLabelColor(red); }, Label},
        {"placeholder under a text", [](auto* w) { w->setPlaceholderText(NS("Mixed")); }, None},
        {"alignment", [](auto* w) { w->setTextAlignment(NSTextAlignmentLeft); }, None},
    };
    for (const auto& c : cases) {
        Ref<YJIInspectorTextWell> well = make<YJIInspectorTextWell>(CGRectMake(0, 0, 200, 40));
        well->setLabel(NS("Size"));
        well->setText(NS("12"));
        // Both layouts are requested before the change so that there is something cached to drop.
        // The value is asked for at width 100 both times, because another width would make a new
        // layout by itself.
        YJITextLayout* label = well->_labelTextLayout();
        YJITextLayout* value = well->_valueTextLayoutForWidth(100);
        c.change(well);
        // Comparing the two truth values checks both directions: a stale layout kept after a
        // change fails, and so does one dropped without need.
        EXPECT_EQ(well->_labelTextLayout() != label, c.drops == Label || c.drops == Both) << c.what;
        EXPECT_EQ(well->_valueTextLayoutForWidth(100) != value, c.drops == Value || c.drops == Both) << c.what;
    }

    // A placeholder matters only while there is no text; another width makes another layout.
    Ref<YJIInspectorTextWell> well = make<YJIInspectorTextWell>(CGRectMake(0, 0, 200, 40));
    well->setPlaceholderText(NS("Mixed"));
    YJITextLayout* value = well->_valueTextLayoutForWidth(100);
    // Setting an equal placeholder again must keep the layout, even though the well has no text
    // and the placeholder is what it shows.
    well->setPlaceholderText(NS("Mixed"));
    EXPECT_EQ(well->_valueTextLayoutForWidth(100), value);
    well->setPlaceholderText(NS("Several"));
    value = well->_valueTextLayoutForWidth(100);
    EXPECT_EQ(stringOf(value->attributedString()->string()), "Several");
    EXPECT_NE(well->_valueTextLayoutForWidth(120), value);
}

TEST(YJIInspectorTextWell, TheAlignmentAndTheCentredAreaFollowTheStyleAndTheEndViews) {
    Ref<YJIInspectorTextWell> well = make<YJIInspectorTextWell>(CGRectMake(0, 0, 200, 40));
    const struct {
        int style;
        NSTextAlignment alignment;
        CTTextAlignment effective;
    } alignments[] = {
        {0, NSTextAlignmentLeft, kCTTextAlignmentLeft},         {0, NSTextAlignmentCenter, kCTTextAlignmentCenter},
        {0, NSTextAlignmentRight, kCTTextAlignmentRight},       {0, NSTextAlignmentJustified, kCTTextAlignmentLeft},
        {1, NSTextAlignmentCenter, kCTTextAlignmentRight},      {1, NSTextAlignmentLeft, kCTTextAlignmentRight},
    };
    // One well serves all the rows, so each sets both properties. Justified text falls back to
    // left in the combined style, while the label-and-value style gives right whatever alignment
    // was asked for.
    for (const auto& a : alignments) {
        well->setStyle(a.style);
        well->setTextAlignment(a.alignment);
        EXPECT_EQ(well->effectiveTextAlignment(), a.effective) << a.style << " " << a.alignment;
    }

    // Centred text keeps clear of the right view by the same amount at both ends.
    well->setStyle(YJIInspectorTextWellStyleCombined);
    well->setTextAlignment(NSTextAlignmentCenter);
    // In the 200 by 40 well this leaves 4 points free at either side, 1 above and 2 below.
    EXPECT_EQ(NSStringFromCGRect(well->_standaloneValueRect())->UTF8String(), std::string("{{4, 1}, {192, 37}}"));
    well->setRightView(make<UIView>(CGRectMake(0, 0, 17, 17)));
    // The right view gets its place only in layout, and the rect below depends on that place.
    well->layoutIfNeeded();
    // The view sits centred in the 37-point square at the right: 28 points from the edge.
    EXPECT_EQ(NSStringFromCGRect(well->_standaloneValueRect())->UTF8String(), std::string("{{29, 1}, {142, 37}}"));
    // Centred, the rect lost 25 points at each end, from 4 to 29 and from 196 to 171, which kept
    // its middle at 100. Left-aligned text needs no such symmetry and takes the whole contents
    // rect.
    well->setTextAlignment(NSTextAlignmentLeft);
    EXPECT_TRUE(CGRectEqualToRect(well->_standaloneValueRect(), well->contentsRect()));
}

namespace {

// An editable label-and-value well in the window, listened to.
class TextWellEditing : public InspectorStage {
protected:
    // The trace is attached after the setup, so the events in it come from what a test does and
    // not from these setters.
    TextWellEditing() {
        well->setStyle(YJIInspectorTextWellStyleLabelAndValue);
        well->setLabel(NS("Size"));
        well->setSuffix(NS(" pt"));
        well->setText(NS("12"));
        well->setEditable(true);
        window->addSubview(well);
        trace->listen(well);
        render();
    }
    // The point (150, 120) lies 140 points across and 20 down in the well's frame, halfway up its
    // height. The closing advance lets queued work run, so that editing has begun when this
    // returns.
    void tapWell() { run("touch 1 began 150 120\ntouch 1 ended 150 120\nadvance 0\n"); }

    Ref<YJIInspectorTextWell> well = make<YJIInspectorTextWell>(CGRectMake(10, 100, 240, 40));
    Ref<TextWellTrace> trace = make<TextWellTrace>();
};

// A keyboard that takes the editing over, or leaves it to the well's own editor.
class TestKeyboard : public NSObject, public YJICustomKeyboard {
public:
    explicit TestKeyboard(bool useEditor) : useEditor(useEditor) {}
    bool useEditor;
    // Not owned, and not reset when editing ends: it tells that the well handed itself over, not
    // that it is still being edited.
    YJIInspectorTextWell* editing = nullptr;
    bool shouldUseTextEditor() override { return useEditor; }
    void editInspectorTextWell(YJIInspectorTextWell* well) override { editing = well; }
    // The same view each time, so that a test can compare it by pointer with the well's own input
    // view.
    UIView* inputView() override { return keys; }
    UIView* inputAccessoryView() override { return nullptr; }
    Ref<UIView> keys = make<UIView>(CGRectMake(0, 0, 100, 50));
};

}  // namespace

// The typed characters land after the existing "12", so the tap leaves the caret at the end. The
// editor holds the bare value, without the " pt" suffix.
TEST_F(TextWellEditing, ANewlineEndsTheEditOnTheNextTurnAndNeverReachesTheText) {
    tapWell();
    ASSERT_TRUE(well->editing());
    EXPECT_TRUE(well->editor()->isFirstResponder());
    run("text \"1\"\ntext \"4\"\n");
    EXPECT_EQ(stringOf(well->editingText()), "1214");
    run("key Return down\nkey Return up\n");
    // Refused now; the edit ends once the main queue turns.
    EXPECT_TRUE(well->editing());
    run("advance 0\n");
    EXPECT_FALSE(well->editing());
    EXPECT_EQ(stringOf(well->text()), "1214");
    // Each typed character gives one "changed", still with the old text because nothing is
    // committed yet; the refused newline gives none. The commit then sets the text before "value"
    // is sent, and "exit" comes last.
    EXPECT_EQ(trace->events, (std::vector<std::string>{"began 12", "changed 12", "changed 12", "value 1214",
                                                       "exit 1214"}));
}

TEST_F(TextWellEditing, AnEditEndingOnTheSameTextChangesNothingAndAClearedEditorShowsTheOldValueDimmed) {
    tapWell();
    well->editor()->resignFirstResponder();
    // Neither "value" nor "exit" follows: the text is still "12", and the edit ended without a
    // Return.
    EXPECT_EQ(trace->events, (std::vector<std::string>{"began 12"}));

    tapWell();
    EXPECT_FALSE(well->shouldDisplayPlaceholderText());
    // The range covers both digits of "12", so a single delete empties the editor.
    well->editor()->setSelectedRange(NSMakeRange(0, 2));
    well->editor()->deleteBackward();
    EXPECT_TRUE(well->shouldDisplayPlaceholderText());
    YJITextLayout* value = well->_valueTextLayoutForWidth(well->labelValueRects().valueRect.size.width);
    // The well's own text is still "12" while the editor is empty, so the layout beneath it can
    // show the old value with its suffix, like a placeholder.
    EXPECT_EQ(stringOf(value->attributedString()->string()), "12 pt");
    EXPECT_TRUE(CGColorEqualToColor(colourOf(value->attributedString()),
                                    YJIInspector::disabledLabelTextColor()->CGColor()));
    // An overriding commit hook would see the empty text; the base commits it.
    well->editor()->resignFirstResponder();
    // Giving up the keyboard with an empty editor commits the emptiness; the dimmed old value is
    // not brought back.
    EXPECT_EQ(stringOf(well->text()), "");
}

TEST_F(TextWellEditing, TheEditorLiesOverTheValueAndScrollsToKeepTheCaretInside) {
    tapWell();
    const CGRect value = well->labelValueRects().valueRect;
    const CGRect container = well->editorContainerView()->frame();
    // Negative insets enlarge the rect: the container reaches 3 points past the value at the left
    // and right and 2 points above and below.
    EXPECT_TRUE(CGRectEqualToRect(container, CGRectInset(value, -3, -2)))
        << NSStringFromCGRect(container)->UTF8String();
    EXPECT_EQ(well->editorXOffset(), 0);

    // Typing well past the container's width scrolls the text left by as much as needed.
    run("text \"0123456789012345678901234567890123456789\"\n");
    YJIInspectorTextWellEditor* editor = well->editor();
    // The editor itself grows with its text and slides inside the container, which keeps its size;
    // the offset says how far it has slid.
    EXPECT_GT(editor->frame().size.width, container.size.width);
    EXPECT_GT(well->editorXOffset(), 0);
    // The caret's rect is in the editor's coordinates, so it has to be converted before it can be
    // compared with the container's edges.
    CGRect caret = editor->convertRect_toView(editor->caretRectForPosition(editor->selection()->end()),
                                              well->editorContainerView());
    // The caret stops 3 points short of the right edge, the same margin by which the container was
    // widened, give or take a point for rounding.
    EXPECT_NEAR(CGRectGetMaxX(caret), container.size.width - 3, 1);
    // The clip rect is the container's area in the editor's own coordinates.
    EXPECT_TRUE(CGRectEqualToRect(editor->clipRect(), CGRectMake(well->editorXOffset(), -editor->frame().origin.y,
                                                                 container.size.width, container.size.height)))
        << NSStringFromCGRect(editor->clipRect())->UTF8String();

    // Back at the start, the text scrolls right until the caret is 3 points inside again.
    editor->setSelectedRange(NSMakeRange(0, 0));
    // Moving the selection also moved the editor, so the caret is measured anew.
    caret = editor->convertRect_toView(editor->caretRectForPosition(editor->selection()->end()),
                                       well->editorContainerView());
    EXPECT_NEAR(CGRectGetMinX(caret), 3, 1);
}

TEST_F(TextWellEditing, StartEditingNeedsAnEditableWellOrACustomKeyboard) {
    // Not editable: no editor, yet the beginning is announced.
    well->setEditable(false);
    // The event is sent even though no editor can be made, so a listener cannot take "began" as
    // proof that the well is editing.
    well->startEditing();
    EXPECT_FALSE(well->editor());
    EXPECT_FALSE(well->editing());
    EXPECT_EQ(trace->events, (std::vector<std::string>{"began 12"}));

    // Editable: in place, though the well itself cannot become first responder.
    well->setEditable(true);
    // This announces a second beginning, which is why the trace is emptied before the keyboard
    // part below.
    well->startEditing();
    EXPECT_TRUE(well->editing());
    EXPECT_FALSE(well->isFirstResponder());
    // Turning editing off takes the editor away without a commit.
    well->setEditable(false);
    EXPECT_FALSE(well->editing());
    EXPECT_FALSE(well->editorContainerView());

    // A keyboard that takes over: the well is first responder and the keyboard sets its text.
    Ref<TestKeyboard> keyboard = make<TestKeyboard>(false);
    // The well is not editable at this point; a keyboard that declines the text editor is enough
    // for editing to start.
    well->setCustomKeyboard(keyboard);
    trace->events.clear();
    well->startEditing();
    EXPECT_TRUE(well->isFirstResponder());
    EXPECT_EQ(keyboard->editing, well.get());
    EXPECT_EQ(well->inputView(), keyboard->keys.get());
    EXPECT_TRUE(well->shouldDrawHighlighted());
    // Stands in for the keyboard, which sets the well's text directly while the user types.
    well->setText(NS("16"));
    well->resignFirstResponder();
    // The text changed at once, but "value" comes only when the well gives up first responder. The
    // "began 12" also shows that the edit cut short above left the text alone.
    EXPECT_EQ(trace->events, (std::vector<std::string>{"began 12", "value 16"}));
    // Without a change, giving up the keyboard says nothing.
    well->startEditing();
    well->resignFirstResponder();
    // Had the second round sent a "value", that would be the last entry instead.
    EXPECT_EQ(trace->events.back(), "began 16");
}

namespace {

// Text wells of both styles: values in their labels, placeholders, a disabled well, a suffix,
// a value that needs truncating, and a well being edited with an emptied editor.
class TextWellGallery : public InspectorStage {
protected:
    explicit TextWellGallery(CGFloat scale) : InspectorStage(scale) {
        Ref<UIView> backdrop = make<UIView>(CGRectMake(0, 44, 320, 340));
        backdrop->setBackgroundColor(UIColor::colorWithRed_green_blue_alpha(220 / 255.0, 223 / 255.0, 228 / 255.0, 1));
        window->addSubview(backdrop);
        CGFloat y = 10;
        // Hands the well back so that callers can adjust it further. Each call moves y on by 41, a
        // 37-point well and a 4-point gap, so the seventh well ends at 293, inside the 340-point
        // backdrop. The order of the calls is the order in the picture.
        auto add = [&](int style, NSString* label, NSString* text, NSString* placeholder) {
            Ref<YJIInspectorTextWell> well = make<YJIInspectorTextWell>(CGRectMake(10, y, 300, 37));
            well->setStyle(style);
            well->setLabel(label);
            well->setText(text);
            well->setPlaceholderText(placeholder);
            backdrop->addSubview(well);
            y += 41;
            return well;
        };
        add(YJIInspectorTextWellStyleCombined, NS("Size %@ pt"), NS("12"), nullptr);
        add(YJIInspectorTextWellStyleCombined, NS("Font: "), nullptr, NS("Multiple"));
        add(YJIInspectorTextWellStyleCombined, NS("Font: "), NS("Helvetica"), nullptr)->setEnabled(false);
        Ref<YJIInspectorTextWell> left = add(YJIInspectorTextWellStyleCombined, nullptr, NS("Left"), nullptr);
        left->setTextAlignment(NSTextAlignmentLeft);
        left->setNavigationArrowRightView();
        add(YJIInspectorTextWellStyleLabelAndValue, NS("Size"), NS("12"), nullptr)->setSuffix(NS(" pt"));
        add(YJIInspectorTextWellStyleLabelAndValue, NS("Family"),
            NS("A family name far too long to fit into the value's room"), nullptr);
        Ref<YJIInspectorTextWell> edited = add(YJIInspectorTextWellStyleLabelAndValue, NS("Name"), NS("Heading"), nullptr);
        // This has to come before startEditing, as a well that isn't editable makes no editor and
        // the calls on editor() below would have nothing to act on.
        edited->setEditable(true);
        edited->startEditing();
        // Selects all seven letters of "Heading", so that one delete leaves the editor empty and
        // the old value showing dimmed.
        edited->editor()->setSelectedRange(NSMakeRange(0, 7));
        edited->editor()->deleteBackward();
    }
};

// A test fixture is built without arguments, so each scale needs a class of its own to pass the
// number on.
class TextWellGalleryAtScale1 : public TextWellGallery {
protected:
    TextWellGalleryAtScale1() : TextWellGallery(1) {}
};
class TextWellGalleryAtScale2 : public TextWellGallery {
protected:
    TextWellGalleryAtScale2() : TextWellGallery(2) {}
};

}  // namespace

// Any change to the gallery's strings, frames or order alters the picture at both scales, so both
// stored images have to be renewed together.
TEST_F(TextWellGalleryAtScale1, DrawsAsTheGolden) {
    expectGoldenIn("inspector-text-wells", "/ui-library/goldens/");
}

TEST_F(TextWellGalleryAtScale2, DrawsAsTheGolden) {
    expectGoldenIn("inspector-text-wells@2x", "/ui-library/goldens/");
}
