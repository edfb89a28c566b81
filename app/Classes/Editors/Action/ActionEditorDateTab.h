#pragma once
// The action editor's Dates tab: the start date, the due date and the repetition, each in a
// labeled value button with a clear control, and under each date three shortcuts ("+1 day",
// "+1 week", "+1 month"). A date button opens a date picker in a popover (an empty date first
// gets its default, stored at once); every turn of the wheels is stored at once with its own
// undo name. The repeat button opens the repeat editor in a popover, during which the editor's
// panel stays put for the keyboard.
#include "app/Classes/Editors/Action/ActionEditorTab.h"
#include "app/Classes/Editors/Action/EditRepeatController.h"
#include "app/Classes/Editors/LabeledValueButton.h"
#include "platform/Foundation/NSCalendar.h"
#include "platform/UIKit/UIPopoverController.h"

class UIButton;

inline constexpr NSString* ActionEditorDateTabNibName = NS("ActionEditorDateTab");

// Codes of the shortcut buttons' tags.
enum ActionEditorDateUnit : NSInteger {
    ActionEditorDateUnitNone = -1,
    ActionEditorDateUnitDay = 0,
    ActionEditorDateUnitWeek = 1,
    ActionEditorDateUnitMonth = 2,
};

class ActionEditorDateTab : public ActionEditorTab,
                            public UIPopoverControllerDelegate,
                            public EditRepeatControllerDelegate {
    VORN_DECLARE_CLASS(ActionEditorDateTab)
public:
    static constexpr CGSize RepeatPopoverSize = {420, 275};

    ActionEditorDateTab() = default;
    ~ActionEditorDateTab() override;

    // The widest shortcut title in HelveticaNeue 13 plus 20 points, measured once.
    static CGFloat shortcutButtonWidth();

    // Outlets.
    LabeledValueButton* startDateButton() const { return _startDateButton.get(); }
    void setStartDateButton(LabeledValueButton* button) { _startDateButton = button; }
    LabeledValueButton* dueDateButton() const { return _dueDateButton.get(); }
    void setDueDateButton(LabeledValueButton* button) { _dueDateButton = button; }
    LabeledValueButton* repeatButton() const { return _repeatButton.get(); }
    void setRepeatButton(LabeledValueButton* button) { _repeatButton = button; }
    // Indexed by unit code: day, week, month.
    UIButton* startShortcutButton(NSInteger unit) const { return _startShortcuts[unit].get(); }
    void setStartShortcutButton(NSInteger unit, UIButton* button) { _startShortcuts[unit] = button; }
    UIButton* dueShortcutButton(NSInteger unit) const { return _dueShortcuts[unit].get(); }
    void setDueShortcutButton(NSInteger unit, UIButton* button) { _dueShortcuts[unit] = button; }

    UIPopoverController* currentDatePopover() const { return _currentDatePopover.get(); }
    UIPopoverController* repeatPopover() const { return _repeatPopover.get(); }
    Ref<NSDateComponents> defaultStartTimeDateComponents() const;
    Ref<NSDateComponents> defaultDueTimeDateComponents() const;

    void setup() override;
    void actionChanged() override;

    void showStartDatePopover(NSObject* sender);
    void showDueDatePopover(NSObject* sender);
    void showRepeatPopover(NSObject* sender);
    void changeStartDate(NSObject* sender);
    void changeDueDate(NSObject* sender);
    void incrementStartDate(NSObject* sender);
    void incrementDueDate(NSObject* sender);
    void clearStartDate(NSObject* sender);
    void clearDueDate(NSObject* sender);
    void clearRepeatData(NSObject* sender);
    void hideNonmodalPopovers(NSInteger reason) override;
    void popoverControllerDidDismissPopover(UIPopoverController* popover) override;
    void editRepeatControllerDidUpdateAction(EditRepeatController* controller) override;

    // The repetition in words ("every 2 weeks", "weekdays", "start after 1 week"); empty when the
    // action does not repeat or its rule cannot be read.
    static Ref<NSString> humanReadableRepeatStringForTask(TQMTask* action);
    // The date (now when none) moved by the unit, then to the time of day when one is given.
    static Ref<NSDate> dateByIncrementingDate_toNextDateUnit_defaultTimeDateComponents(NSDate* date, NSInteger unit,
                                                                                       NSDateComponents* time);

private:
    NSDate* dateForKey(NSString* key) const;
    void setActionDate_forKey(NSDate* date, NSString* key);
    void dismissCurrentDatePopover();
    void showDatePickerPopoverFromButton(LabeledValueButton* button, NSDate* initialValue, SEL action);
    void closeRepeatPopover(bool animated);
    void layoutDateShortcutButtons();
    void changeDate(NSObject* sender, NSString* key);

    Ref<LabeledValueButton> _startDateButton;
    Ref<LabeledValueButton> _dueDateButton;
    Ref<LabeledValueButton> _repeatButton;
    Ref<UIButton> _startShortcuts[3];
    Ref<UIButton> _dueShortcuts[3];
    Ref<UIPopoverController> _currentDatePopover;
    Ref<UIPopoverController> _repeatPopover;
};
