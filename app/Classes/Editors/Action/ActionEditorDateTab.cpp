/*
 * Drives the page on which an action's start date, due date and repetition are edited. Taps and
 * picker events arrive as selector messages, are turned into values on the edited action, and the
 * buttons are then redrawn from that action. Date edits meet in setActionDate_forKey, which stores
 * the value by key, names the undo step and calls actionChanged. The repetition is edited by a
 * separate controller that reports back through its delegate call. The date picker and the repeat
 * editor each have their own popover member, and changeDate ignores picker events once the date
 * member is empty. Outlets have to be connected before setup runs, because it skips buttons that
 * are null.
 */
#include "app/Classes/Editors/Action/ActionEditorDateTab.h"

#include <algorithm>

#include "app/Classes/Editors/Action/ActionEditor.h"
#include "app/Classes/Editors/DatePickerController.h"
#include "app/Classes/Editors/EditorModelAccess.h"
#include "app/Classes/Editors/EditorStrings.h"
#include "app/Classes/Editors/WeekdaySymbols.h"
#include "app/UIKit-Extensions/NSString+Extensions.h"
#include "calendar/JKWCalRepetition.h"
#include "foundation/OpenStepExtensions/NSArray+TQExtensions.h"
#include "foundation/Preferences/TQPreference.h"
#include "model/NSDate+TQMExtensions.h"
#include "model/TQMDataStoreCaches.h"
#include "model/TQMModelKeys.h"
#include "model/TQMRepetitionRule.h"
#include "model/TQMSettingWrapper.h"
#include "model/TQMTask.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UIImage.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UINavigationController.h"

VORN_DEFINE_CLASS(ActionEditorDateTab, ActionEditorTab)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool dateTabOperationsRegistered = [] {
    // These strings are how buttons and the date picker reach the methods, so each must match,
    // colon included, the selector passed in setup, in the popover methods or in the interface
    // builder.
    Class* cls = ActionEditorDateTab::classObject();
    registerMethod<&ActionEditorDateTab::showStartDatePopover>(cls, "showStartDatePopover:");
    registerMethod<&ActionEditorDateTab::showDueDatePopover>(cls, "showDueDatePopover:");
    registerMethod<&ActionEditorDateTab::showRepeatPopover>(cls, "showRepeatPopover:");
    registerMethod<&ActionEditorDateTab::changeStartDate>(cls, "changeStartDate:");
    registerMethod<&ActionEditorDateTab::changeDueDate>(cls, "changeDueDate:");
    registerMethod<&ActionEditorDateTab::incrementStartDate>(cls, "incrementStartDate:");
    registerMethod<&ActionEditorDateTab::incrementDueDate>(cls, "incrementDueDate:");
    registerMethod<&ActionEditorDateTab::clearStartDate>(cls, "clearStartDate:");
    registerMethod<&ActionEditorDateTab::clearDueDate>(cls, "clearDueDate:");
    return registerMethod<&ActionEditorDateTab::clearRepeatData>(cls, "clearRepeatData:");
}();
VORN_LOAD_TIME_REGISTRATION_END

namespace {

// The platform's rectangle-corner bits.
constexpr uint32_t AllCorners = 1 | 2 | 4 | 8, BottomRight = 8;
constexpr NSString* DatePickerMinuteIntervalPreference = NS("DatePickerMinuteInterval");
// Indexed by unit code (day 0, week 1, month 2), so the order has to follow ActionEditorDateUnit.
// The images below use the same index, from left to right.
constexpr NSString* ShortcutTitles[] = {NS("+1 day"), NS("+1 week"), NS("+1 month")};
constexpr NSString* ShortcutImages[] = {NS("LeftAuxiliaryButton.png"), NS("MiddleAuxiliaryButton.png"),
                                        NS("RightAuxiliaryButton.png")};

// Keeps the order of the keys; setup picks its titles from the result by index.
Ref<NSArray> localizedTexts(std::initializer_list<NSString*> keys) {
    Ref<NSMutableArray> texts = NSMutableArray::array();
    for (NSString* key : keys)
        texts->addObject(EditorLocalizedString(key).get());
    return texts;
}

// Fills in the time fields alone. The date arithmetic below reads just hour, minute and second and
// takes the day from elsewhere.
Ref<NSDateComponents> timeComponents(NSInteger hour, NSInteger minute, NSInteger second) {
    Ref<NSDateComponents> components = make<NSDateComponents>();
    components->setHour(hour);
    components->setMinute(minute);
    components->setSecond(second);
    return components;
}

// A null word tells humanReadableRepeatStringForTask that the unit cannot be named.
Ref<NSString> unitWord(int32_t unit, bool plural) {
    return EditRepeatController::localizedUnitStringForRepetitionUnit_plural(unit, plural);
}

}  // namespace

// The popovers are reference counted and may outlive the tab. With the delegate cleared they
// cannot call back into a destroyed object.
ActionEditorDateTab::~ActionEditorDateTab() {
    for (UIPopoverController* popover : {_currentDatePopover.get(), _repeatPopover.get()})
        if (popover)
            popover->setDelegate(nullptr);
}

// The static is filled on the first call, so both shortcut rows share one width for the life of
// the program. The font has to stay the same as the one given to the shortcut buttons, or titles
// may no longer fit.
CGFloat ActionEditorDateTab::shortcutButtonWidth() {
    static const CGFloat width = NSString_Extensions::widthOfWidestStringFromArray_withFont(
                                     localizedTexts({ShortcutTitles[0], ShortcutTitles[1], ShortcutTitles[2]}).get(),
                                     UIFont::fontWithName_size(NS("HelveticaNeue"), 13).get()) +
                                 20;
    return width;
}

// A start date with no time of its own begins at midnight.
Ref<NSDateComponents> ActionEditorDateTab::defaultStartTimeDateComponents() const { return timeComponents(0, 0, 0); }

// The default due time comes from the user's settings; when the caches or their setting wrapper
// are not there, midnight stands in.
Ref<NSDateComponents> ActionEditorDateTab::defaultDueTimeDateComponents() const {
    TQMDataStoreCaches* caches = EditorDataStoreCaches();
    if (caches && caches->settingWrapper())
        return caches->settingWrapper()->timeComponentsForSetting(TQMDefaultDueTimeSetting);
    return timeComponents(0, 0, 0);
}

// Setting up and redrawing.

void ActionEditorDateTab::setup() {
    ActionEditorTab::setup();
    // Buttons, titles and clear selectors are parallel lists: index 0 is start, 1 is due, 2 is
    // repeat. A change to one list has to be made in all three.
    LabeledValueButton* buttons[] = {_startDateButton.get(), _dueDateButton.get(), _repeatButton.get()};
    Ref<NSArray> titles = localizedTexts({NS("start"), NS("due"), NS("repeat")});
    UIFont* font = _startDateButton ? _startDateButton->titleLabel()->font() : nullptr;
    // All three rows get the same title width, so their values line up. A long translation can
    // widen it, but it does not drop below the default.
    const CGFloat width = std::max(LabeledValueButton::defaultTitleWidth(),
                                   NSString_Extensions::widthOfWidestStringFromArray_withFont(titles.get(), font));
    SEL clears[] = {"clearStartDate:", "clearDueDate:", "clearRepeatData:"};
    for (size_t index = 0; index < 3; ++index) {
        if (!buttons[index])
            continue;
        buttons[index]->setTitleWidth(width);
        buttons[index]->setTitle_forState(cast<NSString>(titles->objectAtIndex(index)), UIControlStateNormal);
        buttons[index]->clearButton()->addTarget_action_forControlEvents(this, clears[index],
                                                                         UIControlEventTouchUpInside);
    }
    // The shortcut row hangs under the right end of each date button, so that corner stays square:
    // 15 & ~8 leaves 7, the other three corners. The repeat button has no shortcuts and is left
    // out.
    for (LabeledValueButton* date : {_startDateButton.get(), _dueDateButton.get()})
        if (date)
            date->setCornerMask(AllCorners & ~BottomRight);
    // The repeat button is disabled while the database loads. actionChanged sets this again, so a
    // redraw after loading enables it.
    if (_repeatButton)
        _repeatButton->setEnabled(!isDatabaseStillLoading());
    layoutDateShortcutButtons();
}

void ActionEditorDateTab::layoutDateShortcutButtons() {
    const CGFloat width = shortcutButtonWidth();
    // Each row is an array of three buttons indexed by unit code, which lets one loop serve both
    // dates.
    for (Ref<UIButton>* row : {_startShortcuts, _dueShortcuts}) {
        for (NSInteger unit = ActionEditorDateUnitDay; unit <= ActionEditorDateUnitMonth; ++unit) {
            if (!row[unit])
                continue;
            row[unit]->setTitle_forState(EditorLocalizedString(ShortcutTitles[unit]).get(), UIControlStateNormal);
            // Caps of 8 points keep the image's edges unscaled while its middle stretches to the
            // button's width.
            if (Ref<UIImage> image = UIImage::imageNamed(ShortcutImages[unit]))
                row[unit]->setBackgroundImage_forState(image->stretchableImageWithLeftCapWidth_topCapHeight(8, 8).get(),
                                                       UIControlStateNormal);
        }
        // The month button anchors the row. Without it the other two buttons keep the frames they
        // had.
        UIButton* month = row[ActionEditorDateUnitMonth].get();
        if (!month)
            continue;
        CGRect frame = month->frame();
        // Holds the right edge still while the width changes. A frame at x 470, 30 wide, ends at
        // 500; with a width of 70 it moves to x 430 and still ends at 500. Running the layout
        // again therefore gives the same result.
        frame.origin.x = CGRectGetMaxX(frame) - width;
        frame.size.width = width;
        month->setFrame(frame);
        // Places week one width and day two widths to the left of month. With month at 430 and a
        // width of 70, week lands at 360 and day at 290, touching without gaps.
        for (NSInteger unit : {ActionEditorDateUnitWeek, ActionEditorDateUnitDay})
            if (row[unit])
                row[unit]->setFrame(
                    CGRectOffset(frame, -width * static_cast<CGFloat>(ActionEditorDateUnitMonth - unit), 0));
    }
}

// Gives null both when there is no action and when no date is stored, so callers handle the two
// cases alike.
NSDate* ActionEditorDateTab::dateForKey(NSString* key) const {
    NSObject* action = this->action();
    return action ? cast<NSDate>(action->valueForKey(key).get()) : nullptr;
}

// Redraws from the action and writes nothing to it, so it can be called after each change, whether
// made here or in the repeat editor.
void ActionEditorDateTab::actionChanged() {
    for (auto [button, key] :
         {std::pair{_startDateButton.get(), TQMDateToStartKey}, std::pair{_dueDateButton.get(), TQMDateDueKey}}) {
        if (!button)
            continue;
        NSDate* date = dateForKey(key);
        // Without a date the title is removed and the clear button hidden, which leaves nothing to
        // clear.
        button->setValueTitle_forState(
            date ? humanReadableStringWithDateStyle_timeStyle(date, NSDateFormatterFullStyle, NSDateFormatterShortStyle)
                       .get()
                 : nullptr,
            UIControlStateNormal);
        button->setShowsClearButton(date != nullptr);
    }
    if (_repeatButton) {
        // The repetition is read from liveAction, the same object the repeat editor is given. If
        // it is null, the text is empty and the clear button is hidden.
        TQMTask* live = liveAction();
        Ref<NSString> repetition = humanReadableRepeatStringForTask(live);
        _repeatButton->valueLabel()->setText(repetition.get());
        _repeatButton->setValueTitle_forState(repetition.get(), UIControlStateNormal);
        _repeatButton->setShowsClearButton(live && live->repeats());
        _repeatButton->setEnabled(!isDatabaseStillLoading());
    }
}

// The readable repetition.

Ref<NSString> ActionEditorDateTab::humanReadableRepeatStringForTask(TQMTask* action) {
    // The cases below run from special to general, and the first match returns. Moving one changes
    // the wording: weekdays, for instance, would otherwise be spelled out as a list of days.
    if (!action || !action->repeats())
        return NSString::string();
    Ref<NSNumber> intervalNumber = action->repetitionInterval();
    Ref<NSNumber> unitNumber = action->repetitionUnit();
    const int32_t unit = unitNumber ? unitNumber->intValue() : 0;
    // Rejects a missing interval, one below 1, and a unit without a word, so the code below can
    // format both without further checks.
    if (!intervalNumber || intervalNumber->longLongValue() < 1 || !unitWord(unit, false))
        return NSString::string();
    const int64_t interval = intervalNumber->longLongValue();
    const int32_t method = action->repetitionMethod();
    // Rules counted from completion show their number even when it is 1: interval 1 gives "start
    // after 1 week", interval 2 "start after 2 weeks". Days of the week play no part here.
    if (method == TQMRepetitionMethodStartAfterCompletion || method == TQMRepetitionMethodDueAfterCompletion)
        return NSString::stringWithFormat(
            EditorLocalizedString(method == TQMRepetitionMethodStartAfterCompletion ? NS("start after %d %@")
                                                                                    : NS("due after %d %@"))
                .get(),
            static_cast<int>(interval), unitWord(unit, interval != 1).get());
    // Days count for weekly rules only. For other units the set is null and dayCount 0, which
    // skips the day cases below.
    Ref<NSIndexSet> days = unit == JKWRepetitionFrequencyWeekly ? action->repetitionDaysOfWeek() : nullptr;
    const NSUInteger dayCount = days ? days->count() : 0;
    // An index set holds no duplicates, so an equal count plus every wanted day present means the
    // sets are equal. The count test also guards the null set.
    auto exactly = [&](std::initializer_list<NSUInteger> wanted) {
        if (dayCount != wanted.size())
            return false;
        for (NSUInteger day : wanted)
            if (!days->containsIndex(day))
                return false;
        return true;
    };
    // Day indexes run from 0 for Sunday to 6 for Saturday.
    if (interval == 1 && exactly({0, 6}))
        return EditorLocalizedString(NS("weekends"))->lowercaseString();
    if (interval == 1 && exactly({1, 2, 3, 4, 5}))
        return EditorLocalizedString(NS("weekdays"))->lowercaseString();
    if (dayCount > 0 && interval == 1) {
        Ref<NSNumber> firstNumber = action->repetitionFirstWeekday();
        // A missing or negative first weekday becomes 0. The test comes before the cast, since a
        // negative number would turn into a huge unsigned one.
        const NSUInteger first =
            firstNumber && firstNumber->intValue() > 0 ? static_cast<NSUInteger>(firstNumber->intValue()) : 0;
        Ref<NSArray> symbols = EditorVeryShortWeekdaySymbols();
        Ref<NSMutableArray> listed = NSMutableArray::array();
        // Walks one week from the first weekday and wraps round. With first 1 and the days {0, 2},
        // the order tried is 1, 2, 3, 4, 5, 6, 0, so Tuesday is listed before Sunday.
        for (NSUInteger offset = 0; offset < 7; ++offset)
            if (const NSUInteger day = (first + offset) % 7; days->containsIndex(day))
                listed->addObject(symbols->objectAtIndex(day));
        return NSString::stringWithFormat(EditorLocalizedString(NS("every %@")).get(),
                                          componentsJoinedByComma(listed.get()).get());
    }
    // Chosen days combined with a longer interval, such as Monday every 2 weeks, are not spelled
    // out.
    if (dayCount > 0)
        return EditorLocalizedString(NS("custom"))->lowercaseString();
    // What is left has no chosen days: interval 1 gives "every week", interval 2 "every 2 weeks".
    if (interval == 1)
        return NSString::stringWithFormat(EditorLocalizedString(NS("every %@")).get(), unitWord(unit, false).get());
    return NSString::stringWithFormat(EditorLocalizedString(NS("every %d %@")).get(), static_cast<int>(interval),
                                      unitWord(unit, true).get());
}

// Dates.

Ref<NSDate> ActionEditorDateTab::dateByIncrementingDate_toNextDateUnit_defaultTimeDateComponents(
    NSDate* date, NSInteger unit, NSDateComponents* time) {
    Ref<NSDate> result = date ? Ref<NSDate>(date) : NSDate::date();
    switch (unit) {
        case ActionEditorDateUnitDay:
            result = dateByAdding_toComponentWithKey(result.get(), 1, NS("day"));
            break;
        case ActionEditorDateUnitWeek:
            result = dateByAdding_toComponentWithKey(result.get(), 7, NS("day"));
            break;
        case ActionEditorDateUnitMonth:
            result = dateByAdding_toComponentWithKey(result.get(), 1, NS("month"));
            break;
        // ActionEditorDateUnitNone and unknown codes leave the day alone. The popover methods use
        // this to apply just a default time.
        default:
            break;
    }
    // The time is set after the move, so it lands on the new day: 10 March 15:20 plus a week with
    // 17:00 gives 17 March 17:00. With a null time the hour of the moved date stays.
    if (time)
        result = dateWithHours_minutes_seconds(result.get(), time->hour(), time->minute(), time->second());
    return result;
}

// Both dates are written here, and a null date clears the value. The key and whether the date is
// null decide the undo name.
void ActionEditorDateTab::setActionDate_forKey(NSDate* date, NSString* key) {
    if (NSObject* action = this->action())
        action->setValue_forKey(date, key);
    if (key->isEqualToString(TQMDateToStartKey))
        EditorSetUndoActionName(date ? NS("Change Start Date") : NS("Clear Start Date"));
    else if (key->isEqualToString(TQMDateDueKey))
        EditorSetUndoActionName(date ? NS("Change Due Date") : NS("Clear Due Date"));
    // Comes after the store, because the redraw reads the date back from the action.
    actionChanged();
}

void ActionEditorDateTab::showStartDatePopover(NSObject*) {
    // The picker needs a date to start from. An empty start becomes today at midnight, stored
    // before the popover opens.
    if (!dateForKey(TQMDateToStartKey))
        setActionDate_forKey(dateByIncrementingDate_toNextDateUnit_defaultTimeDateComponents(
                                 nullptr, ActionEditorDateUnitNone, defaultStartTimeDateComponents().get())
                                 .get(),
                             TQMDateToStartKey);
    showDatePickerPopoverFromButton(_startDateButton.get(), dateForKey(TQMDateToStartKey), "changeStartDate:");
}

void ActionEditorDateTab::showDueDatePopover(NSObject*) {
    if (!dateForKey(TQMDateDueKey)) {
        NSDate* start = dateForKey(TQMDateToStartKey);
        Ref<NSDate> now = NSDate::date();
        // An empty due date is based on the later of start and now. If today is 10 June, a start
        // on 20 June gives 20 June, while one on 1 June gives 10 June, each at the default due
        // time.
        NSDate* from = start && start->timeIntervalSinceReferenceDate() >= now->timeIntervalSinceReferenceDate()
                           ? start
                           : now.get();
        setActionDate_forKey(dateByIncrementingDate_toNextDateUnit_defaultTimeDateComponents(
                                 from, ActionEditorDateUnitNone, defaultDueTimeDateComponents().get())
                                 .get(),
                             TQMDateDueKey);
    }
    showDatePickerPopoverFromButton(_dueDateButton.get(), dateForKey(TQMDateDueKey), "changeDueDate:");
}

void ActionEditorDateTab::showDatePickerPopoverFromButton(LabeledValueButton* button, NSDate* initialValue,
                                                          SEL action) {
    // Ends text editing first, so the keyboard is on its way out before the popover is placed.
    if (ActionEditor* editor = actionEditor())
        editor->endEditing_avoidKeyboardAnimation(true, true);
    Ref<DatePickerController> picker = make<DatePickerController>();
    picker->setTitle(EditorLocalizedString(button == _startDateButton.get() ? NS("Start Date") : NS("Due Date")).get());
    picker->setShowsTodayButton(true);
    UIDatePicker* wheels = picker->datePicker();
    wheels->setDatePickerMode(UIDatePickerModeDateAndTime);
    // A preference of zero or less is not passed on, and the picker keeps its own minute step.
    const NSInteger minuteInterval = TQPreference::preferenceForKey(DatePickerMinuteIntervalPreference)->integerValue();
    if (minuteInterval > 0)
        wheels->setMinuteInterval(minuteInterval);
    // Set before the target is added, so the starting value cannot come back as a change made by
    // the user.
    wheels->setDate(initialValue);
    wheels->addTarget_action_forControlEvents(this, action, UIControlEventValueChanged);
    Ref<UINavigationController> navigation = make<UINavigationController>(picker.get());
    Ref<UIPopoverController> popover = make<UIPopoverController>(navigation.get());
    popover->setDelegate(this);
    // Lets the clear button take taps while the popover is open; the clear methods then close the
    // popover themselves.
    popover->setPassthroughViews(NSArray::arrayWithObject(button->clearButton()).get());
    // The member keeps the popover alive while it is shown, and changeDate accepts picker events
    // only while it is set.
    _currentDatePopover = popover;
    popover->presentPopoverFromRect_inView_permittedArrowDirections_animated(button->bounds(), button,
                                                                             UIPopoverArrowDirectionUp, true);
}

void ActionEditorDateTab::changeDate(NSObject* sender, NSString* key) {
    auto* picker = cast<UIDatePicker>(sender);
    // Once the popover has been let go, a late event from its wheels is dropped. Otherwise it
    // could write back a date that was just cleared.
    if (_currentDatePopover && picker)
        setActionDate_forKey(picker->date(), key);
}

void ActionEditorDateTab::changeStartDate(NSObject* sender) { changeDate(sender, TQMDateToStartKey); }

void ActionEditorDateTab::changeDueDate(NSObject* sender) { changeDate(sender, TQMDateDueKey); }

void ActionEditorDateTab::incrementStartDate(NSObject* sender) {
    auto* button = cast<UIView>(sender);
    // The button's tag is the unit code. A sender that is not a view counts as no unit, which
    // leaves the day unchanged.
    const NSInteger unit = button ? button->tag() : ActionEditorDateUnitNone;
    NSDate* start = dateForKey(TQMDateToStartKey);
    // An existing start keeps its time of day. An empty one counts from today at midnight, so "+1
    // day" on 10 March gives 11 March 00:00.
    setActionDate_forKey(dateByIncrementingDate_toNextDateUnit_defaultTimeDateComponents(
                             start, unit, start ? nullptr : defaultStartTimeDateComponents().get())
                             .get(),
                         TQMDateToStartKey);
}

void ActionEditorDateTab::incrementDueDate(NSObject* sender) {
    auto* button = cast<UIView>(sender);
    const NSInteger unit = button ? button->tag() : ActionEditorDateUnitNone;
    NSDate* due = dateForKey(TQMDateDueKey);
    NSDate* start = dateForKey(TQMDateToStartKey);
    Ref<NSDate> moved;
    // An existing due date moves first of all; failing that, the start date is the base and passes
    // on its time. A start on 10 March 09:00 with "+1 week" gives a due date of 17 March 09:00.
    // The default due time applies only when both are empty.
    if (due)
        moved = dateByIncrementingDate_toNextDateUnit_defaultTimeDateComponents(due, unit, nullptr);
    else if (start)
        moved = dateByIncrementingDate_toNextDateUnit_defaultTimeDateComponents(start, unit, nullptr);
    else
        moved = dateByIncrementingDate_toNextDateUnit_defaultTimeDateComponents(nullptr, unit,
                                                                                defaultDueTimeDateComponents().get());
    setActionDate_forKey(moved.get(), TQMDateDueKey);
}

void ActionEditorDateTab::clearStartDate(NSObject*) {
    // Closing comes first: with the member empty, the picker can no longer store a date over the
    // cleared one.
    dismissCurrentDatePopover();
    setActionDate_forKey(nullptr, TQMDateToStartKey);
}

void ActionEditorDateTab::clearDueDate(NSObject*) {
    dismissCurrentDatePopover();
    setActionDate_forKey(nullptr, TQMDateDueKey);
}

void ActionEditorDateTab::dismissCurrentDatePopover() {
    // The member is emptied before the dismissal, so a delegate call made during it matches
    // nothing. The local reference keeps the popover alive until the end of the method.
    Ref<UIPopoverController> closing = std::move(_currentDatePopover);
    _currentDatePopover = nullptr;
    if (!closing)
        return;
    closing->dismissPopoverAnimated(true);
    closing->setDelegate(nullptr);
}

// The repeat editor.

void ActionEditorDateTab::showRepeatPopover(NSObject* sender) {
    ActionEditor* editor = actionEditor();
    if (editor)
        editor->endEditing_avoidKeyboardAnimation(true, true);
    Ref<EditRepeatController> repeat = make<EditRepeatController>();
    // Action and delegate are set before view() is called below, since asking a view controller
    // for its view loads it.
    repeat->setAction(liveAction());
    repeat->setDelegate(this);
    repeat->view()->setFrame(CGRect{CGPointZero, RepeatPopoverSize});
    repeat->setContentSizeForViewInPopover(RepeatPopoverSize);
    repeat->setLiveUpdating(true);
    Ref<UINavigationController> navigation = make<UINavigationController>(repeat.get());
    Ref<UIPopoverController> popover = make<UIPopoverController>(navigation.get());
    popover->setDelegate(this);
    if (_repeatButton)
        popover->setPassthroughViews(NSArray::arrayWithObject(_repeatButton->clearButton()).get());
    // Keyboard animation stays off while the repeat popover is open. Each path that closes it has
    // to turn the animation on again, as closeRepeatPopover and popoverControllerDidDismissPopover
    // do.
    if (editor)
        editor->setKeyboardAnimationEnabled(false);
    _repeatPopover = popover;
    auto* from = cast<UIView>(sender);
    if (!from)
        from = _repeatButton.get();
    // An arrow pointing right puts the popover to the left of the button, one pointing down puts
    // it above.
    const bool raised = editor && editor->verticalPosition() == 1;
    popover->presentPopoverFromRect_inView_permittedArrowDirections_animated(
        from->bounds(), from, raised ? UIPopoverArrowDirectionRight : UIPopoverArrowDirectionDown, true);
}

// Works without an open popover too: the dismissal is skipped and keyboard animation is still
// enabled. As with the date popover, the member is emptied before dismissing.
void ActionEditorDateTab::closeRepeatPopover(bool animated) {
    Ref<UIPopoverController> closing = std::move(_repeatPopover);
    _repeatPopover = nullptr;
    if (closing) {
        closing->dismissPopoverAnimated(animated);
        closing->setDelegate(nullptr);
    }
    if (ActionEditor* editor = actionEditor())
        editor->setKeyboardAnimationEnabled(true);
}

void ActionEditorDateTab::clearRepeatData(NSObject*) {
    // The popover goes first, so the repeat editor does not stay open over a repetition that has
    // been switched off.
    closeRepeatPopover(true);
    if (TQMTask* live = liveAction())
        live->setRepeats(false);
    EditorSetUndoActionName(NS("Clear Repeat"));
    actionChanged();
}

// Nothing is stored here; the report only triggers a redraw of the button's text.
void ActionEditorDateTab::editRepeatControllerDidUpdateAction(EditRepeatController*) { actionChanged(); }

// Popovers closing.

void ActionEditorDateTab::hideNonmodalPopovers(NSInteger reason) {
    ActionEditorTab::hideNonmodalPopovers(reason);
    // Closed without animation, whatever the reason. Moving the reference out first has the same
    // purpose as in dismissCurrentDatePopover.
    if (Ref<UIPopoverController> closing = std::move(_currentDatePopover)) {
        _currentDatePopover = nullptr;
        closing->dismissPopoverAnimated(false);
        closing->setDelegate(nullptr);
    }
    // Opening the repeat popover ends text editing, which can itself hide the keyboard. That
    // reason therefore leaves the popover open, and the others close it.
    if (reason != ItemEditorHidePopoversKeyboardHiding)
        closeRepeatPopover(false);
}

void ActionEditorDateTab::popoverControllerDidDismissPopover(UIPopoverController* popover) {
    // UIKit calls this when the user taps outside, not for dismissals made in code. Comparing
    // pointers ignores a popover that is no longer held. The delegate is cleared before the member
    // is emptied, as the member may own the last reference.
    if (popover == _currentDatePopover.get()) {
        popover->setDelegate(nullptr);
        _currentDatePopover = nullptr;
    } else if (popover == _repeatPopover.get()) {
        popover->setDelegate(nullptr);
        _repeatPopover = nullptr;
        if (ActionEditor* editor = actionEditor())
            editor->setKeyboardAnimationEnabled(true);
    }
}
