/*
 * Edits how an action repeats, passing the repetition between the action, a set of fields and the
 * controls. Appearing reads the action into the fields and fills the controls; a changed control
 * is read back into the fields, which are normalised and shown again. repetition() turns the
 * fields into the rule used both for the previews and for storing. With live updating each change
 * is written to the action at once, otherwise saving writes it. A method of none means no
 * repetition, and -1 marks an unset interval or unit.
 */
#include "app/Classes/Editors/Action/EditRepeatController.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/Classes/Editors/EditorModelAccess.h"
#include "app/Classes/Editors/EditorStrings.h"
#include "app/Classes/Editors/KeyboardAvoidance.h"
#include "app/Classes/Editors/RepeatInspectorStepperButton.h"
#include "app/Classes/Editors/RepeatInspectorTextWell.h"
#include "app/Classes/Editors/VornSegmentedControl.h"
#include "app/Classes/Editors/VornSegmentedControlButton.h"
#include "app/Classes/Editors/WeekdaySymbols.h"
#include "app/UIKit-Extensions/UIView+VornExtensions.h"
#include "calendar/JKWCalRepetition.h"
#include "model/TQMModelKeys.h"
#include "model/TQMRepetitionRule.h"
#include "model/TQMTask.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/NSDateFormatter.h"
#include "platform/Foundation/NSLocale.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSObject+NSDelayedPerforming.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIBarButtonItem.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIDevice.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UIImage.h"
#include "platform/UIKit/UIKeyboard.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UINavigationController.h"
#include "platform/UIKit/UINavigationItem.h"
#include "platform/UIKit/UIScrollView.h"
#include "platform/UIKit/UISegmentedControl.h"

VORN_DEFINE_CLASS(EditRepeatController, VornViewController)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool editRepeatOperationsRegistered = [] {
    // Controls, bar buttons and the animation delegate name their callbacks as text, so a name
    // registered here has to match the string passed where the callback is set up.
    Class* cls = EditRepeatController::classObject();
    registerMethod<&EditRepeatController::cancel>(cls, "cancel:");
    registerMethod<&EditRepeatController::save>(cls, "save:");
    registerMethod<&EditRepeatController::changeRepeatMethod>(cls, "changeRepeatMethod:");
    registerMethod<&EditRepeatController::changeRepeatUnit>(cls, "changeRepeatUnit:");
    registerMethod<&EditRepeatController::changeWeekdays>(cls, "changeWeekdays:");
    registerMethod<&EditRepeatController::decreaseRepetitionInterval>(cls, "decreaseRepetitionInterval:");
    registerMethod<&EditRepeatController::increaseRepetitionInterval>(cls, "increaseRepetitionInterval:");
    registerMethod<&EditRepeatController::tappedTextWell>(cls, "tappedTextWell:");
    registerMethod<&EditRepeatController::unitRepetitionTextWellAction>(cls, "unitRepetitionTextWellAction:");
    return registerMethod<&EditRepeatController::animationDidStop_finished_context>(
        cls, "animationDidStop:finished:context:");
}();
VORN_LOAD_TIME_REGISTRATION_END

namespace {

// The unit segments cover hours to months, four consecutive frequencies, so unit and segment
// differ by this constant: segment 2 is hourly + 2, weekly. The order of the titles in loadView
// depends on it.
constexpr int32_t FirstUnitSegmentUnit = JKWRepetitionFrequencyHourly;
constexpr NSInteger UnitSegmentCount = 4;
// The steppers stick out of the row by this much on either side, and the text well between them is
// widened to match.
constexpr CGFloat StepperOverhang = 3;
constexpr CGFloat TextWellShortening = 5;
// How far the preview rows move when the weekday row comes or goes. layoutViews and
// positionWeekdaySegmentsAnimated must use the same amount, or the rows would jump at the next
// layout.
constexpr CGFloat WeekdayRowMoveTablet = 45, WeekdayRowMoveLandscape = 40;

bool isTablet() { return UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad; }

// 3 and 4 are UIKit's two landscape interface orientations.
bool isLandscape(UIInterfaceOrientation orientation) { return orientation == 3 || orientation == 4; }

// A single selector shared by scheduling and cancelling, so a cancel finds the request that was
// scheduled with it.
const Selector& delayedLayoutSelector() {
    static const Selector selector("_layoutViews:", [](NSObject* target, NSObject*) {
        if (auto* controller = cast<EditRepeatController>(target))
            controller->layoutViews(nullptr);
    });
    return selector;
}

Ref<UILabel> makeShadowedLabel(UIFont* font, NSTextAlignment alignment) {
    Ref<UILabel> label = make<UILabel>(CGRectZero);
    label->setFont(font);
    label->setTextAlignment(alignment);
    label->setBackgroundColor(UIColor::clearColor().get());
    label->setTextColor(isTablet() ? UIColor::blackColor().get()
                                   : UIColor::colorWithRed_green_blue_alpha(0.3, 0.34, 0.42, 1).get());
    label->setShadowColor(UIColor::whiteColor().get());
    label->setShadowOffset(CGSizeMake(0, 1));
    return label;
}

// The stepper's icon, or its sign as a title where the artwork is missing.
void showStepperSign(RepeatInspectorStepperButton* stepper, NSString* imageName, NSString* sign) {
    if (Ref<UIImage> image = UIImage::imageNamed(imageName)) {
        stepper->setImage(image.get());
        return;
    }
    stepper->setTitleFont(UIFont::boldSystemFontOfSize(24).get());
    stepper->setTitle(sign);
}

}  // namespace

EditRepeatController::EditRepeatController() { setTitle(EditorLocalizedString(NS("Repeat")).get()); }

void EditRepeatController::setAction(TQMTask* action) { _action = action; }

// A delayed layout and the notification blocks both refer to this object by bare pointer, so both
// are withdrawn before it goes.
EditRepeatController::~EditRepeatController() {
    cancelScheduledLayout();
    stopObserving();
}

// Labels of the controls.

Ref<NSString> EditRepeatController::localizedMethodStringForRepetitionMethod(int32_t method) {
    // None and unknown methods have no sentence and give null, which formatString turns into an
    // empty part.
    switch (method) {
        case TQMRepetitionMethodFixed:
            return EditorLocalizedString(NS("Repeat every"));
        case TQMRepetitionMethodStartAfterCompletion:
            return EditorLocalizedString(NS("Start again after"));
        case TQMRepetitionMethodDueAfterCompletion:
            return EditorLocalizedString(NS("Due again after"));
        default:
            return nullptr;
    }
}

Ref<NSString> EditRepeatController::localizedUnitStringForRepetitionUnit_plural(int32_t unit, bool plural) {
    static constexpr NSString* singular[] = {NS("minute"), NS("hour"), NS("day"), NS("week"), NS("month"), NS("year")};
    static constexpr NSString* plurals[] = {NS("minutes"), NS("hours"),  NS("days"),
                                            NS("weeks"),   NS("months"), NS("years")};
    // Guards the table lookup below, because an unset unit of -1 would index outside it.
    if (unit < JKWRepetitionFrequencyMinutely || unit > JKWRepetitionFrequencyYearly)
        return nullptr;
    // Frequencies run from minutes to years in the tables' order: weekly lies 3 after minutely,
    // giving "week" or "weeks".
    return EditorLocalizedString((plural ? plurals : singular)[unit - JKWRepetitionFrequencyMinutely]);
}

// Builds the sentence around the number. The doubled percent sign survives this formatting as a
// placeholder for the text well to fill: fixed, weekly and 2 give "Repeat every %@ weeks".
Ref<NSString> EditRepeatController::formatString() const {
    if (_repeatMethod == TQMRepetitionMethodNone)
        return nullptr;
    Ref<NSString> method = localizedMethodStringForRepetitionMethod(_repeatMethod);
    Ref<NSString> unit = localizedUnitStringForRepetitionUnit_plural(_unit, _interval > 1);
    return NSString::stringWithFormat(NS("%@ %%@ %@"), method ? method.get() : NS(""), unit ? unit.get() : NS(""));
}

// Reads the leading number after any spaces and ignores what follows: " 12 days" gives 12. Null,
// empty or non-numeric text gives 1, and so does "0".
int32_t EditRepeatController::intervalFromText(NSString* text) {
    if (!text)
        return 1;
    const std::string typed = text->UTF8String();
    size_t digits = typed.find_first_not_of(" ");
    // The cast matters because isdigit is undefined for negative values, which a char from
    // non-ASCII text can have.
    if (digits == std::string::npos || !std::isdigit(static_cast<unsigned char>(typed[digits])))
        return 1;
    // Counted digit by digit, so that no number is too long to read.
    int64_t value = 0;
    for (; digits < typed.size() && std::isdigit(static_cast<unsigned char>(typed[digits])); ++digits) {
        value = value * 10 + (typed[digits] - '0');
        // Stopping here keeps the value below the maximum before the next multiplication, so a
        // long run of digits cannot overflow.
        if (value >= MaximumInterval)
            return MaximumInterval;
    }
    return value < 2 ? 1 : static_cast<int32_t>(value);
}

// The fields.

bool EditRepeatController::canSetRepetitionDaysOfWeek() const {
    // Weekdays can be chosen only for a fixed weekly repetition. This one test decides whether the
    // row shows, whether its selection is read and whether it is filled.
    return _repeatMethod == TQMRepetitionMethodFixed && _unit == JKWRepetitionFrequencyWeekly;
}

int32_t EditRepeatController::firstWeekday() const {
    // A first weekday stored in the rule wins over the user's. The remainder keeps it within 0 to
    // 6, so 7 becomes 0; a missing or negative one falls through to the locale's.
    if (_repetitionRuleFirstWeekday && _repetitionRuleFirstWeekday->intValue() >= 0)
        return _repetitionRuleFirstWeekday->intValue() % 7;
    // Reading it makes a calendar of the current locale: once a showing is enough.
    if (_userFirstWeekday < 0)
        _userFirstWeekday = TQMFirstWeekdayIndex();
    return _userFirstWeekday;
}

// Resets all but the method, which the callers have already set to none. The days become an empty
// set, not null.
void EditRepeatController::clearRepetitionData() {
    _interval = -1;
    _unit = -1;
    _repetitionDaysOfWeek = NSIndexSet::indexSet();
    _repetitionRuleFirstWeekday = nullptr;
}

void EditRepeatController::readRepetitionFromAction() {
    // Having no action is treated like an action that does not repeat.
    _repeatMethod = _action ? _action->repetitionMethod() : TQMRepetitionMethodNone;
    if (_repeatMethod == TQMRepetitionMethodNone) {
        clearRepetitionData();
        return;
    }
    Ref<NSNumber> interval = _action->repetitionInterval();
    Ref<NSNumber> unit = _action->repetitionUnit();
    // Read as 64 bits and clamped before narrowing, so a huge stored number becomes the maximum
    // instead of wrapping round. A missing interval counts as 1.
    const int64_t readInterval = interval ? interval->longLongValue() : 1;
    _interval = static_cast<int32_t>(std::clamp<int64_t>(readInterval, 1, MaximumInterval));
    // A missing unit, or one outside minutes to years, becomes weekly, so later code can index the
    // unit names.
    const int32_t readUnit = unit ? unit->intValue() : JKWRepetitionFrequencyWeekly;
    _unit = readUnit >= JKWRepetitionFrequencyMinutely && readUnit <= JKWRepetitionFrequencyYearly
                ? readUnit
                : JKWRepetitionFrequencyWeekly;
    Ref<NSIndexSet> days = _action->repetitionDaysOfWeek();
    _repetitionDaysOfWeek = days ? days : NSIndexSet::indexSet();
    _repetitionRuleFirstWeekday = _action->repetitionFirstWeekday();
    // The buttons start at the rule's first weekday, so a rule that brings its own needs them
    // rebuilt. Before the view is loaded there are none yet.
    if (_repetitionRuleFirstWeekday && isViewLoaded())
        updateWeekdayLabels();
}

// Gives null when nothing repeats or the unit is unset; callers then leave the stored rule and the
// previews as they are.
Ref<JKWCalRepetition> EditRepeatController::repetition() const {
    if (_repeatMethod == TQMRepetitionMethodNone || _unit < JKWRepetitionFrequencyMinutely)
        return nullptr;
    const int32_t interval = std::max(_interval, 1);
    // With days chosen the rule is weekly whatever the unit says, which is why the days must be
    // cleared when the unit or method moves away from fixed weekly.
    if (_repetitionDaysOfWeek && _repetitionDaysOfWeek->count() > 0) {
        std::vector<id> days;
        // Collects days 0 to 6 in ascending order; an index beyond 6 in the set is ignored.
        for (NSUInteger day = 0; day < 7; ++day)
            if (_repetitionDaysOfWeek->containsIndex(day))
                days.emplace_back(JKWCalRepetitionDayOfWeek::dayOfWeek(static_cast<int32_t>(day)));
        return JKWCalRepetition::
            initWithFrequency_interval_daysOfTheWeek_firstWeekday_daysOfTheMonth_monthsOfTheYear_weeksOfTheYear_daysOfTheYear_setPositions_end(
                JKWRepetitionFrequencyWeekly, interval, make<NSArray>(std::move(days)).get(), firstWeekday(), nullptr,
                nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    return JKWCalRepetition::initWithFrequency_interval_end(_unit, interval, nullptr);
}

// Writes the fields to the action. Without an action it does nothing, and the delegate is not told
// either.
void EditRepeatController::applyChangesToObject() {
    if (!_action)
        return;
    if (_repeatMethod == TQMRepetitionMethodNone) {
        _action->setRepetitionMethod(TQMRepetitionMethodNone);
    } else {
        _action->setRepetitionMethod(_repeatMethod);
        // The method is set first and the rule string after it. When the fields yield no rule, the
        // stored string is left alone.
        if (Ref<JKWCalRepetition> rule = repetition())
            _action->setValue_forKey(rule->rrule().get(), TQMRepetitionRuleStringKey);
    }
    EditorSetUndoActionName(NS("Set Repeat"));
    // Told last, so the delegate finds the method, the rule and the undo name already in place.
    if (_delegate)
        _delegate->editRepeatControllerDidUpdateAction(this);
}

// Controls to fields and back.

void EditRepeatController::updateRepetitionFromUserInterface() {
    // The segment's index is used as the method itself, so the titles in loadView have to keep the
    // order of the method constants. No selection (-1) becomes 0, none.
    _repeatMethod = static_cast<int32_t>(std::max<NSInteger>(_methodSegments->selectedSegmentIndex(), 0));
    if (_repeatMethod == TQMRepetitionMethodNone) {
        // Clearing drops the rule's own first weekday, so the buttons are rebuilt to start at the
        // user's.
        clearRepetitionData();
        updateWeekdayLabels();
    } else {
        // Minutes and years have no segment, so no selection keeps the unit already held; a yearly
        // rule stays yearly when its interval is edited. An unset unit becomes weekly, the
        // starting point when repetition is switched on.
        const NSInteger unitSegment = _intervalTypeSegments->selectedSegmentIndex();
        if (unitSegment >= 0)
            _unit = static_cast<int32_t>(unitSegment) + FirstUnitSegmentUnit;
        else if (_unit < JKWRepetitionFrequencyMinutely)
            _unit = JKWRepetitionFrequencyWeekly;
        _interval = intervalFromText(_textWell->text());
        if (canSetRepetitionDaysOfWeek()) {
            _repetitionDaysOfWeek = _weekdaySegments->tagsForSelectedSegments();
        } else {
            // Left-over days would make repetition() return a weekly rule even after a change to,
            // say, months.
            _repetitionDaysOfWeek = NSIndexSet::indexSet();
            _repetitionRuleFirstWeekday = nullptr;
        }
    }
    // Shows the normalised fields again, so a typed "0" turns into 1 on screen before anything is
    // stored.
    updateUserInterfaceFromRepetition();
    if (_liveUpdating)
        applyChangesToObject();
}

// Detaches the action while the index is set. Otherwise a change made here could call back into
// updateRepetitionFromUserInterface, which sets the segments again.
void EditRepeatController::setSegment(UISegmentedControl* segments, SEL action, NSInteger index) {
    segments->removeTarget_action_forControlEvents(this, action, UIControlEventValueChanged);
    segments->setSelectedSegmentIndex(index);
    segments->addTarget_action_forControlEvents(this, action, UIControlEventValueChanged);
}

// Finds how far the next occurrence lies from the base date and moves the action's own dates by
// that much. If the base is Monday 10:00 and the next date a week later, the offset is 604800
// seconds, and a start two days before the base also moves by a week.
void EditRepeatController::showPreviews(JKWCalRepetition* rule) {
    Ref<NSDate> now = NSDate::date();
    // The action chooses the date to count from, given a completion now; without an action or such
    // a date, counting starts now.
    Ref<NSDate> base =
        _action ? _action->previousDateForRepetitionMethod_givenCompletionDate(_repeatMethod, now.get()) : nullptr;
    if (!base)
        base = now;
    const NSTimeInterval next =
        TQMRepetitionRuleCalculateFirstFutureDateIntervalGivenRule(rule, _repeatMethod, base.get(), now.get());
    // Both are seconds since the reference date, so their difference is a plain interval.
    const NSTimeInterval offset = next - base->timeIntervalSinceReferenceDate();
    // These hold the dates while start and due below point into them.
    id startValue = _action ? _action->dateToStart() : nullptr;
    id dueValue = _action ? _action->dateDue() : nullptr;
    auto* start = cast<NSDate>(startValue.get());
    auto* due = cast<NSDate>(dueValue.get());
    // Made on first use and kept for later previews until the locale changes.
    if (!_previewFormatter) {
        _previewFormatter = make<NSDateFormatter>();
        _previewFormatter->setDateStyle(NSDateFormatterMediumStyle);
        _previewFormatter->setTimeStyle(NSDateFormatterShortStyle);
    }
    _nextStartValue->setText(start ? _previewFormatter->stringFromDate(start->dateByAddingTimeInterval(offset).get()).get()
                                   : EditorLocalizedString(NS("None")).get());
    // An action with no due date still gets a preview, counted from now, whereas a missing start
    // reads "None".
    _nextDueValue->setText(
        _previewFormatter->stringFromDate((due ? due : now.get())->dateByAddingTimeInterval(offset).get()).get());
}

// Fills the controls from the fields without storing anything. Before the view is loaded it does
// nothing, since the controls do not exist yet.
void EditRepeatController::updateUserInterfaceFromRepetition() {
    if (!isViewLoaded())
        return;
    if (_repeatMethod != TQMRepetitionMethodNone) {
        _textWell->setText(NSString::stringWithFormat(NS("%d"), _interval).get());
        setSegment(_methodSegments.get(), "changeRepeatMethod:", _repeatMethod);
        // The unit's distance from hourly: weeks give 2, while minutes give -1 and years 4, both
        // outside the four segments.
        const NSInteger unitSegment = _unit == -1 ? 0 : _unit - FirstUnitSegmentUnit;
        // Minutes and years have no segment: none is selected and the unit is kept.
        setSegment(_intervalTypeSegments.get(),
                   "changeRepeatUnit:", unitSegment >= 0 && unitSegment < UnitSegmentCount ? unitSegment : -1);
        // Without a rule the previews and the sentence keep their last content.
        if (Ref<JKWCalRepetition> rule = repetition()) {
            showPreviews(rule.get());
            _textWell->setFormatString(formatString().get());
        }
    } else {
        setSegment(_methodSegments.get(), "changeRepeatMethod:", TQMRepetitionMethodNone);
        setSegment(_intervalTypeSegments.get(), "changeRepeatUnit:", -1);
        // Clearing leaves the interval at -1, so the text falls back to 1, the number to start
        // from when repetition is switched on.
        _textWell->setText(NSString::stringWithFormat(NS("%d"), _interval < 2 ? 1 : _interval).get());
    }
    _weekdaySegments->selectSegmentsWithTags(canSetRepetitionDaysOfWeek() ? _repetitionDaysOfWeek.get()
                                                                          : NSIndexSet::indexSet().get());
    endEditing();
    const bool showRow = canSetRepetitionDaysOfWeek();
    // Rows move by a relative distance, so this must run only on a real change. It animates when
    // the controls are already showing and stay; when they fade in or out as a whole, the row is
    // simply placed.
    if (showRow != _weekdayRowShown)
        positionWeekdaySegmentsAnimated(_editingControlsShown && _repeatMethod != TQMRepetitionMethodNone, showRow);
    toggleRepetitionEditingControlsVisibility();
}

// Rebuilds the seven buttons from the first weekday on. With first weekday 1 the tags run 1, 2, 3,
// 4, 5, 6, 0.
void EditRepeatController::updateWeekdayLabels() {
    if (!_weekdaySegments)
        return;
    // Taken before the segments are removed and put back at the end. It holds tags, which are day
    // numbers and not positions, so the same days stay chosen after the order changes.
    Ref<NSIndexSet> selected = _weekdaySegments->tagsForSelectedSegments();
    _weekdaySegments->removeAllSegments();
    Ref<NSArray> symbols = EditorVeryShortWeekdaySymbols();
    const int32_t first = firstWeekday();
    for (int32_t offset = 0; offset < 7; ++offset) {
        const int32_t day = (first + offset) % 7;
        _weekdaySegments->addSegmentWithTitle_tag(cast<NSString>(symbols->objectAtIndex(static_cast<NSUInteger>(day))),
                                                  day);
    }
    _weekdaySegments->selectSegmentsWithTags(selected.get());
}

// Actions.

void EditRepeatController::changeRepeatMethod(NSObject*) { updateRepetitionFromUserInterface(); }
// Whichever control changed, the whole set is read again, because a new method or unit also
// decides what happens to the weekdays.
void EditRepeatController::changeRepeatUnit(NSObject*) { updateRepetitionFromUserInterface(); }
void EditRepeatController::changeWeekdays(NSObject*) { updateRepetitionFromUserInterface(); }

void EditRepeatController::decreaseRepetitionInterval(NSObject*) {
    endEditing();
    // Stays at 1 when already there; an unset -1 also becomes 1.
    _interval = std::max(_interval - 1, 1);
    // The field already has the new interval while the text well still shows the old one, so the
    // fields are shown and the controls are not read.
    updateUserInterfaceFromRepetition();
    if (_liveUpdating)
        applyChangesToObject();
}

void EditRepeatController::increaseRepetitionInterval(NSObject*) {
    endEditing();
    // An unset -1 counts as 0, so the first press gives 1. At the maximum the value stays put.
    _interval = std::min(std::max(_interval, 0) + 1, MaximumInterval);
    updateUserInterfaceFromRepetition();
    if (_liveUpdating)
        applyChangesToObject();
}

// Swaps the sentence for the bare number when typing starts. It removes itself as a target first,
// so further taps while typing do not overwrite what has been entered;
// unitRepetitionTextWellAction attaches it again.
void EditRepeatController::tappedTextWell(NSObject*) {
    _textWell->removeTarget_action_forControlEvents(this, "tappedTextWell:", UIControlEventTouchUpInside);
    _textWell->textField()->setText(
        NSString::stringWithFormat(NS("%u"), static_cast<unsigned>(std::max(_interval, 1))).get());
}

// Runs when the text well reports a new value: taps are listened for again and the typed number is
// taken over.
void EditRepeatController::unitRepetitionTextWellAction(NSObject*) {
    _textWell->addTarget_action_forControlEvents(this, "tappedTextWell:", UIControlEventTouchUpInside);
    updateRepetitionFromUserInterface();
}

// Gives up the keyboard if the number is being typed and returns the scroll view to the full size
// of the view. It can be called before the view is loaded, when both steps are skipped.
void EditRepeatController::endEditing() {
    if (_textWell && _textWell->isEditingText())
        _textWell->textField()->resignFirstResponder();
    // Asking for view() would load it, so that is checked first.
    if (_scrollViewContainer && isViewLoaded())
        _scrollViewContainer->setFrame(view()->bounds());
}

// Leaves the action untouched: without live updating, the edits so far are in the fields alone.
// With no navigation controller nothing happens.
void EditRepeatController::cancel(NSObject*) {
    if (UINavigationController* navigation = navigationController())
        navigation->dismissModalViewControllerAnimated(true);
}

// Typing ends before the fields are stored, and closing comes last through cancel, which itself
// writes nothing.
void EditRepeatController::save(NSObject* sender) {
    endEditing();
    applyChangesToObject();
    cancel(sender);
}

// Showing the controls.

void EditRepeatController::positionWeekdaySegmentsAnimated(bool animated, bool shown) {
    const bool landscapeElsewhere =
        !isTablet() && isLandscape(UIApplication::sharedApplication()->statusBarOrientation());
    // Showing the row pushes the previews down and hiding it pulls them up. The distance is 40 on
    // a phone in landscape and 45 otherwise, so hiding there moves them by -40.
    const CGFloat move = (landscapeElsewhere ? WeekdayRowMoveLandscape : WeekdayRowMoveTablet) * (shown ? 1 : -1);
    // Recorded before the animation starts, because its completion reads this member.
    _weekdayRowShown = shown;
    // Shifts the rows from wherever they are. Two calls in a row for the same state would move
    // them twice, so callers compare with _weekdayRowShown first.
    auto moveRows = [this, move] {
        for (UIView* row : {_nextStartLabel.get(), _nextStartValue.get(), _nextDueLabel.get(), _nextDueValue.get()}) {
            CGRect frame = row->frame();
            frame.origin.y += move;
            row->setFrame(frame);
        }
    };
    if (!animated) {
        _weekdaySegments->setHidden(!shown);
        _weekdaySegments->setAlpha(shown ? 1 : 0);
        moveRows();
        return;
    }
    // A hidden view would not be seen fading in, so it is shown before its alpha changes.
    _weekdaySegments->setHidden(false);
    // The completion looks at the current state and not the one this call was given: if the row is
    // toggled again during the fade, the latest choice decides whether it is hidden.
    UIView::animateWithDuration_delay_options_animations_completion(
        WeekdayRowFadeDuration, 0, shown ? UIViewAnimationOptionCurveEaseIn : UIViewAnimationOptionCurveEaseOut,
        [this, shown] { _weekdaySegments->setAlpha(shown ? 1 : 0); },
        // The fade may end after the popover let go of the editor.
        [self = Ref<EditRepeatController>(this)](bool) { self->_weekdaySegments->setHidden(!self->_weekdayRowShown); });
    // The rows move in an animation of their own, with a different duration and the opposite curve
    // to the fade.
    UIView::beginAnimations_context(NS("ToggleRepetitionDaysOfWeekEditing"), nullptr);
    UIView::setAnimationDuration(WeekdayRowMoveDuration);
    UIView::setAnimationCurve(shown ? UIViewAnimationCurveEaseOut : UIViewAnimationCurveEaseIn);
    moveRows();
    UIView::commitAnimations();
}

// Crossfades between the editing controls and the "does not repeat" label. It returns early when
// the state is unchanged, so the frequent calls from updateUserInterfaceFromRepetition start no
// new animation.
void EditRepeatController::toggleRepetitionEditingControlsVisibility() {
    const bool show = _repeatMethod != TQMRepetitionMethodNone;
    if (show == _editingControlsShown)
        return;
    _editingControlsShown = show;
    UIView* controls[] = {
        _textWell.get(),       _decreaseStepper.get(), _increaseStepper.get(), _intervalTypeSegments.get(),
        _nextStartLabel.get(), _nextStartValue.get(),  _nextDueLabel.get(),    _nextDueValue.get()};
    // Both sides are made visible for the length of the fade, whichever way it goes.
    // animationDidStop_finished_context then hides the side that has faded out.
    for (UIView* control : controls)
        control->setHidden(false);
    _noRepeatLabel->setHidden(false);
    UIView::beginAnimations_context(NS("ToggleRepetitionEditingControls"), nullptr);
    UIView::setAnimationDuration(ControlsFadeDuration);
    UIView::setAnimationCurve(show ? UIViewAnimationCurveEaseIn : UIViewAnimationCurveEaseOut);
    UIView::setAnimationDelegate(this);
    UIView::setAnimationDidStopSelector("animationDidStop:finished:context:");
    for (UIView* control : controls)
        control->setAlpha(show ? 1 : 0);
    _noRepeatLabel->setAlpha(show ? 0 : 1);
    UIView::commitAnimations();
}

// Uses the current state, so a fade that ends after a newer toggle does not hide controls which
// should now show.
void EditRepeatController::animationDidStop_finished_context(NSString*, NSNumber*, const void*) {
    const bool show = _editingControlsShown;
    for (UIView* control :
         {static_cast<UIView*>(_textWell.get()), static_cast<UIView*>(_decreaseStepper.get()),
          static_cast<UIView*>(_increaseStepper.get()), static_cast<UIView*>(_intervalTypeSegments.get()),
          static_cast<UIView*>(_nextStartLabel.get()), static_cast<UIView*>(_nextStartValue.get()),
          static_cast<UIView*>(_nextDueLabel.get()), static_cast<UIView*>(_nextDueValue.get())})
        control->setHidden(!show);
    _noRepeatLabel->setHidden(show);
    // Drops an earlier request first, so at most one layout is waiting. It is scheduled again only
    // when nothing repeats.
    cancelScheduledLayout();
    if (_repeatMethod == TQMRepetitionMethodNone)
        performSelector_withObject_afterDelay(this, delayedLayoutSelector(), nullptr, 0.1);
}

// The target, selector and null argument have to be those used when scheduling, or the request
// would not be found.
void EditRepeatController::cancelScheduledLayout() {
    NSObject_NSDelayedPerforming::cancelPreviousPerformRequestsWithTarget_selector_object(this, delayedLayoutSelector(),
                                                                                          nullptr);
}

// Building and laying out.

void EditRepeatController::loadView() {
    const bool tablet = isTablet();
    Ref<UIView> root = make<UIView>(contentRect());
    root->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    if (tablet)
        root->setBackgroundColor(UIColor::colorWithHue_saturation_brightness_alpha(0, 0, 0.9, 1).get());
    else
        addGroupTableViewBackground(root.get());
    _scrollViewContainer = make<UIScrollView>(root->bounds());
    _scrollViewContainer->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // Scrolling is enabled on phones alone, where the content may be taller than the screen.
    _scrollViewContainer->setScrollEnabled(!tablet);
    root->addSubview(_scrollViewContainer.get());

    _noRepeatLabel = makeShadowedLabel(UIFont::boldSystemFontOfSize(17).get(), NSTextAlignmentCenter);
    _noRepeatLabel->setText(EditorLocalizedString(NS("This item does not repeat.")).get());
    _noRepeatLabel->setHidden(true);
    _noRepeatLabel->setAlpha(0);

    _decreaseStepper = make<RepeatInspectorStepperButton>(CGRect{CGPointZero, StepperSize});
    _decreaseStepper->setFlipped(true);
    showStepperSign(_decreaseStepper.get(), NS("StepperMinus.png"), NS("\u2212"));
    // Acts on touch down, so the number changes as the finger lands and not when it lifts.
    _decreaseStepper->addTarget_action_forControlEvents(this, "decreaseRepetitionInterval:", UIControlEventTouchDown);
    _increaseStepper = make<RepeatInspectorStepperButton>(CGRect{CGPointZero, StepperSize});
    showStepperSign(_increaseStepper.get(), NS("StepperPlus.png"), NS("+"));
    _increaseStepper->addTarget_action_forControlEvents(this, "increaseRepetitionInterval:", UIControlEventTouchDown);

    _textWell = make<RepeatInspectorTextWell>(CGRectZero);
    _textWell->setFont(
        UIFont::fontWithName_size(tablet ? NS("HelveticaNeue-Bold") : NS("Helvetica-Bold"), tablet ? 20 : 14).get());
    _textWell->setFormatFont(
        UIFont::fontWithName_size(tablet ? NS("HelveticaNeue") : NS("Helvetica"), tablet ? 20 : 14).get());
    _textWell->setEditable(true);
    _textWell->setKeyboardType(UIKeyboardTypeNumberPad);
    // The two events form a pair: a tap switches to the bare number, and the changed value ends
    // that state again.
    _textWell->addTarget_action_forControlEvents(this, "tappedTextWell:", UIControlEventTouchUpInside);
    _textWell->addTarget_action_forControlEvents(this, "unitRepetitionTextWellAction:", UIControlEventValueChanged);

    Ref<NSMutableArray> methods = NSMutableArray::array();
    // The order is that of the method constants, since the index is stored as the method.
    for (NSString* title : {NS("none"), NS("every"), NS("start after"), NS("due after")})
        methods->addObject(EditorLocalizedString(title).get());
    _methodSegments = UISegmentedControl::segmentedControlWithItems(methods.get());
    Ref<NSMutableArray> units = NSMutableArray::array();
    // Hours first and four in a row, matching FirstUnitSegmentUnit and UnitSegmentCount.
    for (NSString* title : {NS("hours"), NS("days"), NS("weeks"), NS("months")})
        units->addObject(EditorLocalizedString(title).get());
    _intervalTypeSegments = UISegmentedControl::segmentedControlWithItems(units.get());
    for (UISegmentedControl* segments : {_methodSegments.get(), _intervalTypeSegments.get()}) {
        segments->setSegmentedControlStyle(UISegmentedControlStyleBar);
        // Nothing is selected until the fields are shown, and the index is set before the targets
        // are attached, so building the view triggers no update.
        segments->setSelectedSegmentIndex(-1);
    }
    _methodSegments->addTarget_action_forControlEvents(this, "changeRepeatMethod:", UIControlEventValueChanged);
    _intervalTypeSegments->addTarget_action_forControlEvents(this, "changeRepeatUnit:", UIControlEventValueChanged);

    _weekdaySegments = make<VornSegmentedControl>(CGRectZero);
    _weekdaySegments->setSizesSegmentsToFit(true);
    _weekdaySegments->setAllowsMultipleSelection(true);
    // An empty selection is valid: repetition() then makes a plain weekly rule without days.
    _weekdaySegments->setAllowsEmptySelection(true);
    _weekdaySegments->addTarget_action_forControlEvents(this, "changeWeekdays:", UIControlEventValueChanged);

    _nextStartLabel =
        makeShadowedLabel(UIFont::boldSystemFontOfSize(UIFont::labelFontSize()).get(), NSTextAlignmentRight);
    _nextStartLabel->setText(EditorLocalizedString(NS("Next Start:")).get());
    _nextDueLabel =
        makeShadowedLabel(UIFont::boldSystemFontOfSize(UIFont::labelFontSize()).get(), NSTextAlignmentRight);
    _nextDueLabel->setText(EditorLocalizedString(NS("Next Due:")).get());
    _nextStartValue = makeShadowedLabel(UIFont::systemFontOfSize(UIFont::labelFontSize()).get(), NSTextAlignmentLeft);
    _nextDueValue = makeShadowedLabel(UIFont::systemFontOfSize(UIFont::labelFontSize()).get(), NSTextAlignmentLeft);

    for (UIView* subview : std::initializer_list<UIView*>{
             _methodSegments.get(), _noRepeatLabel.get(), _decreaseStepper.get(), _increaseStepper.get(),
             _textWell.get(), _intervalTypeSegments.get(), _weekdaySegments.get(), _nextStartLabel.get(),
             _nextStartValue.get(), _nextDueLabel.get(), _nextDueValue.get()})
        _scrollViewContainer->addSubview(subview);
    setView(root.get());
    // Comes after the weekday control exists, because the method returns at once without it.
    updateWeekdayLabels();
}

// Places the rows from top to bottom. A null argument means the current status bar orientation; a
// rotation passes its target instead, because the status bar may still report the old one.
void EditRepeatController::layoutViews(NSNumber* landscapeValue) {
    if (!isViewLoaded())
        return;
    const bool tablet = isTablet();
    const bool landscape = landscapeValue ? landscapeValue->boolValue()
                                          : isLandscape(UIApplication::sharedApplication()->statusBarOrientation());
    const CGFloat spacing = tablet ? 15 : (landscape ? 10 : 15);
    const CGFloat inset = tablet ? 15 : 7;
    // The inset keeps the content off the edges; y then runs down from its top, growing by a row
    // and a gap at a time.
    const CGRect bounds = CGRectInset(view()->bounds(), inset, spacing);
    CGFloat y = CGRectGetMinY(bounds);
    const CGFloat x = CGRectGetMinX(bounds), width = bounds.size.width;

    _methodSegments->setFrame(CGRectMake(x, y, width, RowHeight));
    y += RowHeight + spacing;

    const CGRect sentence = CGRectMake(x, y, width, StepperSize.height);
    _noRepeatLabel->setFrame(sentence);
    _decreaseStepper->setFrame(CGRectMake(x - StepperOverhang, y, StepperSize.width, StepperSize.height));
    _increaseStepper->setFrame(CGRectMake(CGRectGetMaxX(sentence) - StepperSize.width + StepperOverhang, y,
                                          StepperSize.width, StepperSize.height));
    // Fills exactly the gap between the steppers, overhang included. With steppers 40 wide in a
    // row of 300 starting at 15, they cover 12 to 52 and 278 to 318, and the well gets x 52 and
    // width 226.
    _textWell->setFrame(CGRectMake(x + StepperSize.width - StepperOverhang, y,
                                   width - 2 * StepperSize.width + 2 * StepperOverhang,
                                   StepperSize.height - TextWellShortening));
    _textWell->setFormatString(formatString().get());
    y += StepperSize.height + spacing - TextWellShortening;

    _intervalTypeSegments->setFrame(CGRectMake(x, y, width, RowHeight));
    y += RowHeight + spacing;
    _weekdaySegments->setFrame(CGRectMake(x, y, width, RowHeight));
    y += RowHeight + spacing;
    // Laid out as if the weekday row showed; the rows below move up while it does not.
    if (!_weekdayRowShown)
        y -= landscape && !tablet ? WeekdayRowMoveLandscape : WeekdayRowMoveTablet;

    // Labels end at a third of the view's width, rounded down to a whole point. On a width of 320
    // that is 106; with an inset of 7 and a gap of 15, the label is 99 wide and the value runs
    // from 121 to 313.
    const CGFloat labelWidth = std::floor(view()->bounds().size.width / 3);
    for (auto [label, value] : {std::pair{_nextStartLabel.get(), _nextStartValue.get()},
                                std::pair{_nextDueLabel.get(), _nextDueValue.get()}}) {
        label->setFrame(CGRectMake(x, y, labelWidth - x, RowHeight));
        label->setAutoresizingMask(UIViewAutoresizingFlexibleRightMargin);
        value->setFrame(CGRectMake(labelWidth + spacing, y, CGRectGetMaxX(bounds) - labelWidth - spacing, RowHeight));
        value->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
        y += RowHeight;
    }
    // The content ends at the bottom of the last row, so the scrolling range follows the weekday
    // row and the orientation.
    _scrollViewContainer->setContentSize(
        CGSizeMake(view()->bounds().size.width, CGRectGetMaxY(_nextDueValue->frame())));
}

// Appearing, rotating and the keyboard.

void EditRepeatController::startObserving() {
    // The flag keeps a repeated appearance from registering twice, which would deliver each
    // notification twice.
    if (_observingNotifications)
        return;
    _observingNotifications = true;
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    // The blocks capture a bare pointer, so they must not outlive the controller; disappearing and
    // the destructor both remove them.
    center->addObserver_selector_name_object(
        this, [this](NSNotification* notification) { currentLocaleDidChange(notification); },
        NSCurrentLocaleDidChangeNotification, nullptr);
    center->addObserver_selector_name_object(
        this, [this](NSNotification* notification) { keyboardWillShow(notification); }, UIKeyboardWillShowNotification,
        nullptr);
    center->addObserver_selector_name_object(
        this, [this](NSNotification* notification) { keyboardWillHide(notification); }, UIKeyboardWillHideNotification,
        nullptr);
}

// May be called when nothing is observed, as the destructor does after the view has already
// disappeared.
void EditRepeatController::stopObserving() {
    if (!_observingNotifications)
        return;
    _observingNotifications = false;
    NSNotificationCenter::defaultCenter()->removeObserver(this);
}

// The order matters: the fields are read first, the weekday row's state follows from them, the
// layout depends on that state, and the controls are filled last.
void EditRepeatController::viewWillAppear(bool animated) {
    VornViewController::viewWillAppear(animated);
    startObserving();
    // Makes the next use read the user's first weekday again, so each showing picks up the current
    // setting.
    _userFirstWeekday = -1;
    // Replaces whatever the fields held, so changes cancelled in an earlier showing do not come
    // back.
    readRepetitionFromAction();
    // With live updating changes are already in the action, so there is nothing to save or cancel
    // and no buttons are set.
    if (!_liveUpdating) {
        navigationItem()->setLeftBarButtonItem(
            UIBarButtonItem::itemWithTitle_style_target_action(EditorLocalizedString(NS("Cancel")).get(),
                                                               UIBarButtonItemStyleBordered, this, "cancel:")
                .get());
        navigationItem()->setRightBarButtonItem(
            UIBarButtonItem::itemWithTitle_style_target_action(EditorLocalizedString(NS("Save")).get(),
                                                               UIBarButtonItemStyleDone, this, "save:")
                .get());
    }
    // The first showing places the rows without animation.
    const bool showRow = canSetRepetitionDaysOfWeek();
    if (showRow != _weekdayRowShown)
        positionWeekdaySegmentsAnimated(false, showRow);
    // Sets absolute frames from _weekdayRowShown and so replaces the shift just made. The fill
    // after it finds the row's state already right and moves nothing.
    layoutViews(nullptr);
    updateUserInterfaceFromRepetition();
}

// While off screen the controller reacts to neither the keyboard nor the locale; the next
// appearance registers again and rereads the first weekday.
void EditRepeatController::viewWillDisappear(bool animated) {
    VornViewController::viewWillDisappear(animated);
    stopObserving();
}

void EditRepeatController::willAnimateRotationToInterfaceOrientation_duration(UIInterfaceOrientation orientation,
                                                                              NSTimeInterval) {
    // Lays out for the orientation being turned to, inside the rotation's animation, so the rows
    // move along with it.
    layoutViews(NSNumber::numberWithBool(isLandscape(orientation)).get());
    updateUserInterfaceFromRepetition();
}

// Drops what was derived from the old locale. The next preview makes a new formatter, and
// rebuilding the labels reads the first weekday afresh.
void EditRepeatController::currentLocaleDidChange(NSNotification*) {
    _previewFormatter = nullptr;
    _userFirstWeekday = -1;
    updateWeekdayLabels();
}

void EditRepeatController::keyboardWillShow(NSNotification* notification) {
    _keyboardVisible = true;
    // Only phones make room for the keyboard; on a tablet just the flag changes. The view is
    // checked because asking for it would load it.
    if (!isTablet() && isViewLoaded())
        EditorAvoidKeyboard(notification, view(), _scrollViewContainer.get());
}

void EditRepeatController::keyboardWillHide(NSNotification* notification) {
    _keyboardVisible = false;
    // Reverses keyboardWillShow under the same conditions, so the scroll view is given back its
    // room exactly where it was taken.
    if (!isTablet() && isViewLoaded())
        EditorStopAvoidingKeyboard(notification, view(), _scrollViewContainer.get());
}
