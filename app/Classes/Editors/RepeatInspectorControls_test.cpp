// The repeat editor's controls: the stepper that repeats while held, on the run loop's clock,
// and the text well with its sentence, its en dash and its in-place field.
#include <gtest/gtest.h>

#include "app/Classes/Editors/EditorsTestSupport.h"
#include "app/Classes/Editors/RepeatInspectorStepperButton.h"
#include "app/Classes/Editors/RepeatInspectorTextWell.h"
#include "platform/Foundation/NSDate.h"

namespace {

class RepeatControls : public vorn_test::EditorsFixture {
protected:
    // The target of the controls' actions. Each test gets a new fixture, so the record starts
    // empty.
    Ref<vorn_test::ActionRecorder> recorder = make<vorn_test::ActionRecorder>();
};

// Steps are due at 0, 0.5, 0.75 and 1.0 s. The clock is stopped shortly before and after the later
// ones, so a timer that fires early or late changes a count.
TEST_F(RepeatControls, AHeldStepperStepsAtThePressThenAtHalfASecondAndEveryQuarter) {
    Ref<RepeatInspectorStepperButton> stepper = make<RepeatInspectorStepperButton>(CGRectMake(100, 100, 46, 34));
    stepper->addTarget_action_forControlEvents(recorder.get(), "first:", UIControlEventTouchDown);
    window->addSubview(stepper.get());
    const std::string point = at(stepper.get());
    std::vector<size_t> steps;
    run("touch 1 began " + point);
    steps.push_back(recorder->received.size());
    // 0.45, 0.55, 0.70, 0.80, 0.95, 1.05, 1.10 s after the press.
    for (double step : {0.45, 0.1, 0.15, 0.1, 0.15, 0.1, 0.05}) {
        run("advance " + std::to_string(step));
        steps.push_back(recorder->received.size());
    }
    // The first count is taken at the press and the rest after each advance: still 1 at 0.45 s, 2
    // at 0.55 and 0.70, 3 at 0.80 and 0.95, 4 at 1.05 and 1.10.
    EXPECT_EQ(steps, (std::vector<size_t>{1, 1, 2, 2, 3, 3, 4, 4}));
    run("touch 1 ended " + point);
    EXPECT_FALSE(stepper->isRepeating());
    // A full second spans four repeat intervals, so a timer left running would show in the count.
    run("advance 1");
    EXPECT_EQ(recorder->received.size(), 4u) << "releasing stops the repeat";
}

TEST_F(RepeatControls, AStepperThatDoesNotRepeatStepsOnceAndStopsARunningRepeat) {
    Ref<RepeatInspectorStepperButton> stepper = make<RepeatInspectorStepperButton>(CGRectMake(100, 100, 46, 34));
    stepper->addTarget_action_forControlEvents(recorder.get(), "first:", UIControlEventTouchDown);
    stepper->addTarget_action_forControlEvents(recorder.get(), "second:", UIControlEventTouchUpInside);
    window->addSubview(stepper.get());
    const std::string point = at(stepper.get());
    run("touch 1 began " + point + "\nadvance 0.6");
    // One action comes from the press and one from the timer at 0.5 s; the next would be due at
    // 0.75 s.
    EXPECT_EQ(recorder->actions(), (std::vector<std::string>{"first:", "first:"}));
    // Turned off while the touch is still down, so it is this call and not the release that has to
    // stop the timer.
    stepper->setRepeats(false);
    EXPECT_FALSE(stepper->isRepeating());
    // The first second shows that no timer survived the setting, the last that the release started
    // none.
    run("advance 1\ntouch 1 ended " + point + "\nadvance 1");
    // The action sent on release starts no repeat either.
    EXPECT_EQ(recorder->actions(), (std::vector<std::string>{"first:", "first:", "second:"}));
}

TEST_F(RepeatControls, AFlippedStepperMirrorsItsBackgroundButNotItsIcon) {
    Ref<RepeatInspectorStepperButton> plain = make<RepeatInspectorStepperButton>(CGRectMake(0, 0, 46, 34));
    Ref<RepeatInspectorStepperButton> flipped = make<RepeatInspectorStepperButton>(CGRectMake(0, 0, 46, 34));
    flipped->setFlipped(true);
    ASSERT_TRUE(plain->cachedImage() && flipped->cachedImage());
    EXPECT_EQ(plain->imageForState(UIControlStateNormal).get(), plain->cachedImage());
    // Draws a picture into a bitmap of the same pixel size, so that its colours can be read by
    // position.
    auto pixels = [](UIImage* image) {
        const size_t width = CGImageGetWidth(image->CGImage()), height = CGImageGetHeight(image->CGImage());
        vorn_test::RGBABitmap bitmap(width, height);
        CGContextDrawImage(bitmap.context(), CGRectMake(0, 0, CGFloat(width), CGFloat(height)), image->CGImage());
        return bitmap;
    };
    // The artwork is symmetric in placeholder form; an icon drawn off-centre would show a
    // mirror, so compare the composed picture with and without the flip through a title.
    plain->setTitle(NS("+"));
    flipped->setTitle(NS("+"));
    // A stepper made without a size composes its picture once it gets one.
    Ref<RepeatInspectorStepperButton> later = make<RepeatInspectorStepperButton>();
    // The default frame has no size, so there was nothing to compose into; the change of size in
    // setFrame does it.
    EXPECT_EQ(later->cachedImage(), nullptr);
    later->setFrame(CGRectMake(0, 0, 46, 34));
    ASSERT_NE(later->cachedImage(), nullptr);
    EXPECT_EQ(vorn_test::str(later->cachedImage()->size()), "46x34");
    vorn_test::RGBABitmap a = pixels(plain->cachedImage());
    vorn_test::RGBABitmap b = pixels(flipped->cachedImage());
    size_t differing = 0;
    for (size_t y = 0; y < 34; ++y)
        for (size_t x = 0; x < 46; ++x) {
            // Column x of the plain picture is set against its mirror column in the flipped one, 0
            // against 45 and 45 against 0. Had the flip turned the title as well, the two would
            // match and the count would be 0.
            const vorn_test::RGBA p = a.at(x, y), q = b.at(45 - x, y);
            // Adds one for a pixel that differs in red, green or blue; alpha is not compared.
            differing += p.r != q.r || p.g != q.g || p.b != q.b;
        }
    EXPECT_GT(differing, 0u) << "the title is not mirrored with the background";
}

// Beyond the dash for null or empty text, the cases fix three rules: without a format the text
// stands alone, a format without a placeholder ignores the text, and only the first placeholder is
// filled.
TEST_F(RepeatControls, TheWellShowsTheValueInItsSentenceAndAnEnDashForNone) {
    Ref<RepeatInspectorTextWell> well = make<RepeatInspectorTextWell>(CGRectMake(0, 0, 200, 34));
    const struct {
        NSString* format;
        NSString* text;
        const char* shown;
    } cases[] = {
        {NS("every %@ weeks"), NS("2"), "every 2 weeks"},
        {NS("every %@ weeks"), nullptr, "every \u2013 weeks"},
        {NS("every %@ weeks"), NS(""), "every \u2013 weeks"},
        {nullptr, NS("3"), "3"},
        {NS("never"), NS("3"), "never"},
        {NS("%@ and %@"), NS("4"), "4 and %@"},
    };
    // The well is reused, so both values are set in each pass, null included, to replace what the
    // last case left.
    for (const auto& c : cases) {
        well->setFormatString(c.format);
        well->setText(c.text);
        EXPECT_EQ(std::string(well->formattedText()->string()->UTF8String()), c.shown);
        EXPECT_EQ(std::string(well->flattenedText()->UTF8String()), c.shown);
    }
}

TEST_F(RepeatControls, EditingInPlaceSendsValueChangedOnlyForAChange) {
    Ref<RepeatInspectorTextWell> well = make<RepeatInspectorTextWell>(CGRectMake(50, 100, 200, 34));
    well->setText(NS("2"));
    well->setEditable(true);
    well->addTarget_action_forControlEvents(recorder.get(), "first:", UIControlEventValueChanged);
    window->addSubview(well.get());

    tap(well.get());
    // Stops the test here if no field opened, because the lines below use it.
    ASSERT_TRUE(well->isEditingText());
    UITextField* field = well->textField();
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(field->text()->isEqual(NS("2")));
    EXPECT_EQ(field->frame().size.width, 200);
    // Return ends the edit with the text still "2", so nothing is sent.
    run("key Return down\nkey Return up");
    EXPECT_FALSE(well->isEditingText());
    EXPECT_TRUE(recorder->received.empty()) << "no change, no action";

    tap(well.get());
    // Backspace removes the "2", "5" is typed and Return commits it. The one action recorded below
    // comes from this edit, as the first sent none.
    run("key Backspace down\nkey Backspace up\ntext \"5\"\nkey Return down\nkey Return up");
    EXPECT_TRUE(well->text()->isEqual(NS("5")));
    EXPECT_EQ(recorder->actions(), std::vector<std::string>{"first:"});

    // A well that stops being editable drops its field and ignores taps.
    well->setEditable(false);
    EXPECT_EQ(well->textField(), nullptr);
    tap(well.get());
    EXPECT_FALSE(well->isEditingText());
}

}  // namespace
