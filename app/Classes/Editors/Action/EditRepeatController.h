#pragma once
// The repeat editor: an action's repetition method (none, every, start after completion, due
// after completion), its interval (two steppers and a number to tap and type), its unit (hours to
// months) and, for a weekly fixed repetition, its weekdays; under them the next start and due
// dates the repetition would give. With live updating each change is written into the action at
// once as RRULE text ("Set Repeat") and the delegate is told.
//
// Intervals are kept between 1 and MaximumInterval: a typed number beyond it, even one that no
// integer holds, reads as MaximumInterval, and a rule whose interval or unit cannot be read reads
// as every week. A rule read in minutes or years keeps that unit, with no unit segment selected,
// until the user picks one.
#include "app/Classes/VornViewController.h"
#include "platform/Foundation/NSIndexSet.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/UIKit/UITextField.h"

class EditRepeatController;
class JKWCalRepetition;
class NSDateFormatter;
class NSNotification;
class RepeatInspectorStepperButton;
class RepeatInspectorTextWell;
class TQMTask;
class UILabel;
class UIScrollView;
class UISegmentedControl;
class VornSegmentedControl;

class EditRepeatControllerDelegate {
public:
    virtual ~EditRepeatControllerDelegate() = default;
    virtual void editRepeatControllerDidUpdateAction(EditRepeatController* controller) = 0;
};

class EditRepeatController : public VornViewController, public UITextFieldDelegate {
    VORN_DECLARE_CLASS(EditRepeatController)
public:
    static constexpr int32_t MaximumInterval = 9999;
    static constexpr CGFloat RowHeight = 30;
    static constexpr CGSize StepperSize = {59, 42};
    static constexpr NSTimeInterval ControlsFadeDuration = 0.2;
    static constexpr NSTimeInterval WeekdayRowFadeDuration = 0.25;
    static constexpr NSTimeInterval WeekdayRowMoveDuration = 0.2;

    EditRepeatController();
    ~EditRepeatController() override;

    TQMTask* action() const { return _action.get(); }
    void setAction(TQMTask* action) override;
    EditRepeatControllerDelegate* delegate() const { return _delegate; }
    void setDelegate(EditRepeatControllerDelegate* delegate) { _delegate = delegate; }
    bool isLiveUpdating() const { return _liveUpdating; }
    void setLiveUpdating(bool live) { _liveUpdating = live; }

    int32_t repeatMethod() const { return _repeatMethod; }
    int32_t interval() const { return _interval; }
    int32_t unit() const { return _unit; }
    NSIndexSet* repetitionDaysOfWeek() const { return _repetitionDaysOfWeek.get(); }
    NSNumber* repetitionRuleFirstWeekday() const { return _repetitionRuleFirstWeekday.get(); }

    UIScrollView* scrollViewContainer() const { return _scrollViewContainer.get(); }
    UILabel* noRepeatLabel() const { return _noRepeatLabel.get(); }
    RepeatInspectorTextWell* repetitionUnitTextWell() const { return _textWell.get(); }
    RepeatInspectorStepperButton* repetitionUnitDecreaseStepperButton() const { return _decreaseStepper.get(); }
    RepeatInspectorStepperButton* repetitionUnitIncreaseStepperButton() const { return _increaseStepper.get(); }
    UISegmentedControl* methodSegments() const { return _methodSegments.get(); }
    UISegmentedControl* intervalTypeSegments() const { return _intervalTypeSegments.get(); }
    VornSegmentedControl* weekdaySegments() const { return _weekdaySegments.get(); }
    UILabel* nextStartLabel() const { return _nextStartLabel.get(); }
    UILabel* nextStartValue() const { return _nextStartValue.get(); }
    UILabel* nextDueLabel() const { return _nextDueLabel.get(); }
    UILabel* nextDueValue() const { return _nextDueValue.get(); }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void willAnimateRotationToInterfaceOrientation_duration(UIInterfaceOrientation orientation,
                                                            NSTimeInterval duration) override;

    void cancel(NSObject* sender);
    void save(NSObject* sender);
    void changeRepeatMethod(NSObject* sender);
    void changeRepeatUnit(NSObject* sender);
    void changeWeekdays(NSObject* sender);
    void decreaseRepetitionInterval(NSObject* sender);
    void increaseRepetitionInterval(NSObject* sender);
    void tappedTextWell(NSObject* sender);
    void unitRepetitionTextWellAction(NSObject* sender);
    void animationDidStop_finished_context(NSString* animationID, NSNumber* finished, const void* context);
    void currentLocaleDidChange(NSNotification* notification);
    void keyboardWillShow(NSNotification* notification);
    void keyboardWillHide(NSNotification* notification);

    // The rule of the current fields; null without a method.
    Ref<JKWCalRepetition> repetition() const;
    bool canSetRepetitionDaysOfWeek() const;
    // 0 (Sunday) to 6: the rule's own first weekday, else the user's, read once a showing (and
    // again when the locale changes), so the weekday row and the written rule agree.
    int32_t firstWeekday() const;
    // The sentence around the interval, with one "%@"; null without a method.
    Ref<NSString> formatString() const;
    static Ref<NSString> localizedMethodStringForRepetitionMethod(int32_t method);
    static Ref<NSString> localizedUnitStringForRepetitionUnit_plural(int32_t unit, bool plural);
    // The interval a typed text stands for: 1 for nothing, nonsense or less than 2, at most
    // MaximumInterval.
    static int32_t intervalFromText(NSString* text);

    void readRepetitionFromAction();
    void updateRepetitionFromUserInterface();
    void updateUserInterfaceFromRepetition();
    void applyChangesToObject();
    void updateWeekdayLabels();
    void layoutViews(NSNumber* landscape);
    // Shows the next start and due dates that the rule would give (its start date is moved).
    void showPreviews(JKWCalRepetition* rule);

private:
    void clearRepetitionData();
    void positionWeekdaySegmentsAnimated(bool animated, bool shown);
    void toggleRepetitionEditingControlsVisibility();
    void endEditing();
    void startObserving();
    void stopObserving();
    void setSegment(UISegmentedControl* segments, SEL action, NSInteger index);
    void cancelScheduledLayout();

    Ref<TQMTask> _action;
    EditRepeatControllerDelegate* _delegate = nullptr;
    bool _liveUpdating = false;
    bool _observingNotifications = false;
    bool _keyboardVisible = false;
    int32_t _repeatMethod = 0;
    int32_t _interval = -1;
    int32_t _unit = -1;
    Ref<NSIndexSet> _repetitionDaysOfWeek;
    Ref<NSNumber> _repetitionRuleFirstWeekday;
    // Whether the weekday row shows, and whether the editing controls show.
    bool _weekdayRowShown = true;
    bool _editingControlsShown = true;

    Ref<UIScrollView> _scrollViewContainer;
    Ref<UILabel> _noRepeatLabel;
    Ref<RepeatInspectorTextWell> _textWell;
    Ref<RepeatInspectorStepperButton> _decreaseStepper;
    Ref<RepeatInspectorStepperButton> _increaseStepper;
    Ref<UISegmentedControl> _methodSegments;
    Ref<UISegmentedControl> _intervalTypeSegments;
    Ref<VornSegmentedControl> _weekdaySegments;
    Ref<UILabel> _nextStartLabel;
    Ref<UILabel> _nextStartValue;
    Ref<UILabel> _nextDueLabel;
    Ref<UILabel> _nextDueValue;
    // Medium date and short time in the current locale; made again when the locale changes.
    Ref<NSDateFormatter> _previewFormatter;
    // The user's first weekday, or -1 until it is next needed.
    mutable int32_t _userFirstWeekday = -1;
};
