/*
 * Shows an action's type, project, context and flag as controls and edits them through popovers,
 * confirmation sheets or direct taps. Controls reach the tab by selector name, so the registered
 * names must match those given to the controls. The edits made here write to the action by key,
 * name the undo step and call actionChanged, which rereads the action and ends in layoutTab.
 * Popovers and sheets sit in members of their own while open, and the shared callbacks tell which
 * one is reporting by comparing with those members.
 */
#include "app/Classes/Editors/Action/ActionEditorInfoTab.h"

#include <algorithm>

#include "app/Classes/AppController.h"
#include "app/Classes/Editors/Action/ActionEditor.h"
#include "app/Classes/Editors/EditorModelAccess.h"
#include "app/Classes/Editors/EditorStrings.h"
#include "app/Classes/Editors/ItemEditorNameEditField.h"
#include "app/Classes/Editors/LabeledValueButton.h"
#include "app/Classes/Editors/OptionPickerController.h"
#include "app/Classes/Editors/OptionPickerItem.h"
#include "app/UIKit-Extensions/NSString+Extensions.h"
#include "app/UIKit-Extensions/UIColor+VornExtensions.h"
#include "model/TQMContext.h"
#include "model/TQMDataStoreCaches.h"
#include "model/TQMLiveFetch.h"
#include "model/TQMModelKeys.h"
#include "model/TQMProjectInfo.h"
#include "model/TQMTask.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSSet.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIImage.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UINavigationController.h"

VORN_DEFINE_CLASS(ActionEditorInfoTab, ActionEditorTab)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool infoTabOperationsRegistered = [] {
    // These strings are how senders find the methods: setup gives "clearProject:" and
    // "clearContext:" to the clear buttons, and the type popover gives "changeActionGroupType:" to
    // its picker. Renaming one means changing it in both places. The lambda runs once, when the
    // static is initialised.
    Class* cls = ActionEditorInfoTab::classObject();
    registerMethod<&ActionEditorInfoTab::showActionGroupTypePopover>(cls, "showActionGroupTypePopover:");
    registerMethod<&ActionEditorInfoTab::showProjectPopover>(cls, "showProjectPopover:");
    registerMethod<&ActionEditorInfoTab::showContextPopover>(cls, "showContextPopover:");
    registerMethod<&ActionEditorInfoTab::showMovePopover>(cls, "showMovePopover:");
    registerMethod<&ActionEditorInfoTab::goToProject>(cls, "goToProject:");
    registerMethod<&ActionEditorInfoTab::goToContext>(cls, "goToContext:");
    registerMethod<&ActionEditorInfoTab::toggleFlaggedStatus>(cls, "toggleFlaggedStatus:");
    registerMethod<&ActionEditorInfoTab::clearContext>(cls, "clearContext:");
    registerMethod<&ActionEditorInfoTab::clearProject>(cls, "clearProject:");
    return registerMethod<&ActionEditorInfoTab::changeActionGroupType>(cls, "changeActionGroupType:");
}();
VORN_LOAD_TIME_REGISTRATION_END

namespace {

// The platform's rectangle-corner bits.
constexpr uint32_t TopLeft = 1, TopRight = 2, BottomLeft = 4, BottomRightCorner = 8;
// 1 + 2 + 4 + 8 = 15. The masks below take bits away from this: 15 without 8 is 7, and 15 without
// 2 and 8 is 5, the two left corners.
constexpr uint32_t AllFourCorners = TopLeft | TopRight | BottomLeft | BottomRightCorner;

// The cast yields null for a controller of another class, so both callers test the result before
// using it.
AppController* application() { return cast<AppController>(AppController_Common::appController()); }

// Keeps x and size, so the width that updateRow gave a button survives layoutTab. A null view is
// skipped, which lets layoutTab pass outlets that were not set.
void setFrameY(UIView* view, CGFloat y) {
    if (!view)
        return;
    CGRect frame = view->frame();
    frame.origin.y = y;
    view->setFrame(frame);
}

// Reads a dotted path such as "task.name". A null object or a value that is not a string gives
// null, and updateRow shows that as an empty row.
Ref<NSString> stringValue(NSObject* object, NSString* keyPath) {
    if (!object)
        return nullptr;
    return cast<NSString>(object->valueForKeyPath(keyPath).get());
}

}  // namespace

// Popovers and sheets point back to this tab as their delegate and may outlive it, so those still
// held are told to forget it.
ActionEditorInfoTab::~ActionEditorInfoTab() {
    for (UIPopoverController* popover :
         {_actionGroupTypePopover.get(), _projectPopover.get(), _contextPopover.get(), _movePopover.get()})
        if (popover)
            popover->setDelegate(nullptr);
    for (UIActionSheet* sheet : {_confirmGoToProjectActionSheet.get(), _confirmGoToContextActionSheet.get()})
        if (sheet)
            sheet->setDelegate(nullptr);
}

// Needs the outlets to be set already. Titles and buttons are matched by index, hence the two
// arrays must keep the same order.
void ActionEditorInfoTab::setup() {
    ActionEditorTab::setup();
    NSString* titles[] = {NS("type"), NS("project"), NS("context")};
    Ref<NSMutableArray> localized = NSMutableArray::array();
    for (NSString* title : titles)
        localized->addObject(EditorLocalizedString(title).get());
    LabeledValueButton* buttons[] = {_actionGroupTypeButton.get(), _projectButton.get(), _contextButton.get()};
    UIFont* font = _contextButton ? _contextButton->titleLabel()->font() : nullptr;
    // All rows share the widest title's width, but not less than the default, so that their values
    // line up. With a default of 70 and titles measuring 40, 62 and 85, each row gets 85; were 62
    // the widest, each would get 70. The context button's font is used to measure all three.
    const CGFloat width = std::max(LabeledValueButton::defaultTitleWidth(),
                                   NSString_Extensions::widthOfWidestStringFromArray_withFont(localized.get(), font));
    for (size_t index = 0; index < 3; ++index) {
        if (!buttons[index])
            continue;
        buttons[index]->setTitleWidth(width);
        buttons[index]->setTitle_forState(cast<NSString>(localized->objectAtIndex(index)), UIControlStateNormal);
    }
    if (_projectButton) {
        // The clear button inside the row has an action of its own, which empties the project at
        // once without opening a picker.
        _projectButton->clearButton()->addTarget_action_forControlEvents(this, "clearProject:", UIControlEventTouchUpInside);
        _projectButton->setCornerMask(AllFourCorners & ~BottomRightCorner);
    }
    if (_contextButton) {
        _contextButton->clearButton()->addTarget_action_forControlEvents(this, "clearContext:", UIControlEventTouchUpInside);
        _contextButton->setCornerMask(AllFourCorners & ~BottomRightCorner);
    }
}

// Redrawing.

Ref<NSString> ActionEditorInfoTab::currentActionGroupTypeString() {
    NSObject* action = this->action();
    // Only an action with children has a type. No action or a count of zero gives null, which
    // blanks the row's title; an unset sequential value counts as parallel.
    Ref<NSNumber> children = action ? cast<NSNumber>(action->valueForKey(TQMChildrenCountKey).get()) : nullptr;
    if (!children || children->unsignedIntValue() == 0)
        return nullptr;
    Ref<NSNumber> sequential = cast<NSNumber>(action->valueForKey(TQMSequentialKey).get());
    return EditorLocalizedString(sequential && sequential->boolValue() ? NS("Sequential") : NS("Parallel"));
}

// Applies the same tests as currentActionGroupTypeString, so that picture and title agree; a
// change to one belongs in the other too.
Ref<UIImage> ActionEditorInfoTab::currentActionGroupTypeImage() {
    NSObject* action = this->action();
    Ref<NSNumber> children = action ? cast<NSNumber>(action->valueForKey(TQMChildrenCountKey).get()) : nullptr;
    if (!children || children->unsignedIntValue() == 0)
        return nullptr;
    Ref<NSNumber> sequential = cast<NSNumber>(action->valueForKey(TQMSequentialKey).get());
    return UIImage::imageNamed(sequential && sequential->boolValue() ? NS("Sequential.png") : NS("Parallel.png"));
}

// Puts a project or context row into one of three states: loading (disabled and blank), empty
// (enabled, without clear or go-to button) or filled. Without a go-to button the row keeps the
// width it has.
void ActionEditorInfoTab::updateRow(LabeledValueButton* button, UIButton* goTo, NSString* value, bool loading) {
    if (!button)
        return;
    if (loading) {
        // Blanking the title keeps a name from an earlier redraw from staying on screen. The width
        // is left alone here and is worked out again on the first redraw after loading.
        button->setEnabled(false);
        button->setCornerMask(AllFourCorners);
        button->setValueTitle_forState(nullptr, UIControlStateNormal);
        button->setShowsClearButton(false);
        if (goTo)
            goTo->setHidden(true);
        return;
    }
    const bool hasValue = value && value->length() > 0;
    button->setValueTitle_forState(value, UIControlStateNormal);
    button->setShowsClearButton(hasValue);
    button->setEnabled(true);
    // A new action does not offer to leave for its project or context, even when it has one.
    if (goTo)
        goTo->setHidden(!hasValue || isEditingNewAction());
    const bool goToShown = goTo && !goTo->isHidden();
    button->setCornerMask(goToShown ? (AllFourCorners & ~(TopRight | BottomRightCorner)) : AllFourCorners);
    if (goTo) {
        CGRect frame = button->frame();
        const CGRect goToFrame = goTo->frame();
        // The row stops at the go-to button's left edge, or runs on to its right edge when that
        // button is hidden. With the row at x 20 and the go-to button from 260 to 300, the width
        // is 240 or 280. The go-to button keeps its own x and width, so it remains a fixed
        // reference for later redraws.
        frame.size.width = (goToShown ? CGRectGetMinX(goToFrame) : CGRectGetMaxX(goToFrame)) - frame.origin.x;
        button->setFrame(frame);
    }
}

// The edits below and the report of the project and context pickers end with this redraw. Children
// count and flag are read by key from action(), typed only as NSObject, whereas the project and
// context names come from liveAction() and are blank without one.
void ActionEditorInfoTab::actionChanged() {
    NSObject* action = this->action();
    if (_actionGroupTypeButton) {
        Ref<NSNumber> children = action ? cast<NSNumber>(action->valueForKey(TQMChildrenCountKey).get()) : nullptr;
        _actionGroupTypeButton->setEnabled(children && children->unsignedIntValue() > 0);
        _actionGroupTypeButton->setValueImage_forState(currentActionGroupTypeImage().get(), UIControlStateNormal);
        _actionGroupTypeButton->setValueTitle_forState(currentActionGroupTypeString().get(), UIControlStateNormal);
    }
    const bool loading = isDatabaseStillLoading();
    TQMTask* live = liveAction();
    Ref<NSString> projectName;
    if (TQMProjectInfo* project = live ? live->containingProjectRespectingInbox(false) : nullptr)
        projectName = stringValue(project, NS("task.name"));
    updateRow(_projectButton.get(), _goToProjectButton.get(), projectName.get(), loading);
    Ref<NSString> contextName = live ? stringValue(live, NS("context.hierarchicalName")) : nullptr;
    updateRow(_contextButton.get(), _goToContextButton.get(), contextName.get(), loading);

    if (_flagButton) {
        Ref<NSNumber> flagged = action ? cast<NSNumber>(action->valueForKey(TQMFlaggedKey).get()) : nullptr;
        // No action, or one without a flag value, shows as unflagged, the same reading that
        // toggleFlaggedStatus starts from.
        const bool isFlagged = flagged && flagged->boolValue();
        _flagButton->setTitle_forState(EditorLocalizedString(isFlagged ? NS("Flagged") : NS("Unflagged")).get(),
                                       UIControlStateNormal);
        _flagButton->setTitleColor_forState(
            isFlagged ? UIColor::colorWithRed_green_blue_alpha(0.897, 0.452, 0.157, 1).get()
                      : UIColor_VornExtensions::actionableTextLabelColor().get(),
            UIControlStateNormal);
        _flagButton->setImage_forState(
            UIImage::imageNamed(isFlagged ? NS("FlaggedButton.png") : NS("UnflaggedButton.png")).get(),
            UIControlStateNormal);
    }
    if (_moveButton) {
        _moveButton->setTitle_forState(EditorLocalizedString(NS("Move")).get(), UIControlStateNormal);
        _moveButton->setEnabled(!loading && !isEditingNewAction());
    }
    // The action may have gained or lost its children since the last redraw, and that shifts the
    // rows.
    layoutTab();
}

// With children the type row shows, and context and project sit at y 74 and 129; without, it hides
// and they move up to 19 and 101. Each go-to button takes its row's y, or the pair would come
// apart.
void ActionEditorInfoTab::layoutTab() {
    NSObject* action = this->action();
    Ref<NSNumber> children = action ? cast<NSNumber>(action->valueForKey(TQMChildrenCountKey).get()) : nullptr;
    const bool hasChildren = children && children->unsignedIntValue() > 0;
    if (_actionGroupTypeButton) {
        _actionGroupTypeButton->setEnabled(hasChildren);
        _actionGroupTypeButton->setHidden(!hasChildren);
    }
    const CGFloat contextY = hasChildren ? ContextRowYWithType : ContextRowY;
    const CGFloat projectY = hasChildren ? ProjectRowYWithType : ProjectRowY;
    setFrameY(_contextButton.get(), contextY);
    setFrameY(_goToContextButton.get(), contextY);
    setFrameY(_projectButton.get(), projectY);
    setFrameY(_goToProjectButton.get(), projectY);
}

// Popovers.

Ref<UIPopoverController> ActionEditorInfoTab::presentPicker(UIViewController* picker, UIView* from, NSUInteger arrows) {
    // The caller has to store the returned popover in its member, because the callbacks recognise
    // a popover only by comparing with those members.
    Ref<UIViewController> content = picker;
    // The report of a changed relationship looks for its picker on top of a navigation controller,
    // so a plain picker must be wrapped. One that already is a navigation controller is used as it
    // stands.
    if (!cast<UINavigationController>(picker))
        content = Ref<UIViewController>(make<UINavigationController>(picker).get());
    Ref<UIPopoverController> popover = make<UIPopoverController>(content.get());
    popover->setDelegate(this);
    // The rectangle is in the source view's own coordinates, hence its bounds and not its frame.
    popover->presentPopoverFromRect_inView_permittedArrowDirections_animated(from->bounds(), from, arrows, true);
    return popover;
}

// Empties the member before dismissing, so code that runs during the dismissal already finds no
// open popover. The local reference keeps the object alive until the end, and dropping the
// delegate first keeps the dismissal from being reported back. An empty member is simply left
// empty.
void ActionEditorInfoTab::closePopover(Ref<UIPopoverController>& popover) {
    Ref<UIPopoverController> closing = std::move(popover);
    popover = nullptr;
    if (!closing)
        return;
    closing->setDelegate(nullptr);
    closing->dismissPopoverAnimated(true);
}

// Works once for each recorded focus: the flag is reset before the field takes the keyboard, so a
// later close does not bring it up again.
void ActionEditorInfoTab::restoreNameFieldKeyboard() {
    if (!_wasEditingNameBeforePresentingPopover)
        return;
    _wasEditingNameBeforePresentingPopover = false;
    if (ActionEditor* editor = actionEditor(); editor && editor->nameEditField())
        editor->nameEditField()->becomeFirstResponder();
}

// The order of the options, Sequential 0 and Parallel 1, is what changeActionGroupType decodes.
// This popover holds its picker directly, without presentPicker's navigation controller, and
// leaves the keyboard animation as it is.
void ActionEditorInfoTab::showActionGroupTypePopover(NSObject* sender) {
    Ref<OptionPickerController> picker = make<OptionPickerController>(UITableViewStylePlain);
    Ref<NSArray> items = OptionPickerItem::optionPickerItemsWithTitles_detailText_images(
        NSArray::arrayWithObjects({EditorLocalizedString(NS("Sequential")), EditorLocalizedString(NS("Parallel"))}).get(),
        nullptr,
        NSArray::arrayWithObjects({UIImage::imageNamed(NS("Sequential.png")), UIImage::imageNamed(NS("Parallel.png"))})
            .get());
    picker->setItems(items.get());
    Ref<NSNumber> sequential = action() ? cast<NSNumber>(action()->valueForKey(TQMSequentialKey).get()) : nullptr;
    // A missing value selects Parallel, in line with the title the row shows.
    picker->setSelectedItemIndex(sequential && sequential->boolValue() ? 0 : 1);
    picker->setContentSizeForViewInPopover(picker->idealSize());
    picker->setTarget(this);
    picker->setAction("changeActionGroupType:");
    auto* from = cast<UIView>(sender);
    if (!from)
        from = _actionGroupTypeButton.get();
    Ref<UIPopoverController> popover = make<UIPopoverController>(picker.get());
    popover->setDelegate(this);
    popover->setPopoverContentSize(picker->idealSize());
    popover->presentPopoverFromRect_inView_permittedArrowDirections_animated(from->bounds(), from,
                                                                            UIPopoverArrowDirectionLeft, true);
    _actionGroupTypePopover = popover;
}

void ActionEditorInfoTab::showToOnePicker(NSObject*, bool project) {
    ActionEditor* editor = actionEditor();
    // Read before the popover goes up, because the picker may take the focus from the name field.
    // restoreNameFieldKeyboard uses the answer on closing.
    _wasEditingNameBeforePresentingPopover = editor && editor->nameEditField() && editor->nameEditField()->isFirstResponder();
    Ref<ToOneRelationshipController> picker = make<ToOneRelationshipController>();
    picker->setPresentedInPopover(true);
    picker->setObject(liveAction());
    picker->setDelegate(this);
    picker->setDestinationTitleKey(TQMNameKey);
    picker->setTitle(EditorLocalizedString(project ? NS("Project") : NS("Context")).get());
    if (project) {
        picker->setRelationshipKey(NS("project"));
        // Projects come from the application controller and contexts from the data store's cached
        // fetch. Either source can be absent, and the picker then gets a null list.
        picker->setMasterList(application() ? application()->allProjects().get() : nullptr);
    } else {
        picker->setRelationshipKey(TQMContextKey);
        TQMDataStoreCaches* caches = EditorDataStoreCaches();
        picker->setMasterList(caches ? caches->assignableContextFetch()->objects()->allObjects().get() : nullptr);
        picker->setDestinationEntityName(TQMContextEntityName);
    }
    // As wide as the longest name needs: the popover shrinks to the room the window has beside
    // the button, and only then do folder names give way.
    picker->setContentSizeForViewInPopover(
        CGSizeMake(std::max(ToOnePopoverSize.width, picker->widthShowingWholeNames()), ToOnePopoverSize.height));
    LabeledValueButton* from = project ? _projectButton.get() : _contextButton.get();
    Ref<UIPopoverController> popover =
        presentPicker(picker.get(), from, UIPopoverArrowDirectionLeft | UIPopoverArrowDirectionRight);
    (project ? _projectPopover : _contextPopover) = popover;
    if (editor)
        editor->setKeyboardAnimationEnabled(false);
}

void ActionEditorInfoTab::showProjectPopover(NSObject* sender) { showToOnePicker(sender, true); }

void ActionEditorInfoTab::showContextPopover(NSObject* sender) { showToOnePicker(sender, false); }

// Unlike the project and context pickers, this one does not record whether the name field had the
// focus, so closing it does not give the keyboard back.
void ActionEditorInfoTab::showMovePopover(NSObject*) {
    Ref<ActionReorganizeController> picker = make<ActionReorganizeController>();
    picker->setAction(liveAction());
    picker->setDelegate(this);
    _movePopover = presentPicker(picker.get(), _moveButton.get(), UIPopoverArrowDirectionLeft | UIPopoverArrowDirectionRight);
    if (ActionEditor* editor = actionEditor())
        editor->setKeyboardAnimationEnabled(false);
}

// Confirmations and navigation.

Ref<UIActionSheet> ActionEditorInfoTab::confirmGoTo(NSObject* sender, NSString* title, NSString* button) {
    // The null argument means no destructive button, so the go-to button is the one at
    // firstOtherButtonIndex, which the click handler tests for.
    Ref<UIActionSheet> sheet = make<UIActionSheet>(EditorLocalizedString(title).get(), this,
                                                   EditorLocalizedString(NS("Cancel")).get(), nullptr,
                                                   NSArray::arrayWithObject(EditorLocalizedString(button).get()).get());
    if (auto* view = cast<UIView>(sender))
        sheet->showFromRect_inView_animated(view->bounds(), view, true);
    return sheet;
}

// Nothing is left yet: the editor closes only once the sheet is confirmed. Storing the sheet is
// what lets its click be told apart from the context sheet's.
void ActionEditorInfoTab::goToProject(NSObject* sender) {
    _confirmGoToProjectActionSheet = confirmGoTo(sender, NS("Stop editing and go to this project?"), NS("Go to Project"));
}

void ActionEditorInfoTab::goToContext(NSObject* sender) {
    _confirmGoToContextActionSheet = confirmGoTo(sender, NS("Stop editing and go to this context?"), NS("Go to Context"));
}

void ActionEditorInfoTab::actionSheet_clickedButtonAtIndex(UIActionSheet* sheet, NSInteger index) {
    // navigateTo dismisses the editor, which may drop the other references to this tab, so one is
    // held until the method returns.
    Ref<ActionEditorInfoTab> hold = this;
    // The sheet's identity picks the destination; a sheet that is in neither member is ignored.
    const bool project = sheet == _confirmGoToProjectActionSheet.get();
    if (!project && sheet != _confirmGoToContextActionSheet.get())
        return;
    (project ? _confirmGoToProjectActionSheet : _confirmGoToContextActionSheet) = nullptr;
    // The member was emptied before this test, so the cancel button ends the question as well,
    // only without navigating.
    if (index != sheet->firstOtherButtonIndex())
        return;
    TQMTask* live = liveAction();
    if (project)
        navigateTo(live ? live->assignedProjectTask() : nullptr);
    else
        navigateTo(live ? live->valueForKey(TQMContextKey).get() : nullptr);
}

// UIKit calls this when the system cancels the sheet without a button tap; all that remains is to
// forget it.
void ActionEditorInfoTab::actionSheetCancel(UIActionSheet* sheet) {
    if (sheet == _confirmGoToProjectActionSheet.get())
        _confirmGoToProjectActionSheet = nullptr;
    if (sheet == _confirmGoToContextActionSheet.get())
        _confirmGoToContextActionSheet = nullptr;
}

// Takes a project's task, a context or null. A task is exchanged for its project info, while a
// context passes through unchanged. With null the editor still closes, but nothing is focused.
void ActionEditorInfoTab::navigateTo(NSObject* target) {
    Ref<NSObject> container = target;
    if (auto* task = cast<TQMTask>(target))
        container = task->projectInfo();
    // Held so that the editor lasts through both calls. The container is already held above and so
    // outlasts the editor's dismissal.
    if (Ref<ActionEditor> editor = actionEditor()) {
        editor->editorWillDismiss();
        editor->dismissEditorAnimated(true);
    }
    // Showing a container belongs to the application delegate, when it offers it.
    if (AppController* delegate = application(); delegate && container && respondsToSelector(delegate, "focusOnContainer:"))
        sendMessage<void>(delegate, "focusOnContainer:", container.get());
}

// Edits.

void ActionEditorInfoTab::toggleFlaggedStatus(NSObject*) {
    NSObject* action = this->action();
    if (!action)
        return;
    Ref<NSNumber> flagged = cast<NSNumber>(action->valueForKey(TQMFlaggedKey).get());
    // An unset flag counts as off, so the first toggle turns it on. The write goes through
    // action() by key and needs no TQMTask.
    action->setValue_forKey(NSNumber::numberWithBool(!(flagged && flagged->boolValue())).get(), TQMFlaggedKey);
    EditorSetUndoActionName(NS("Change Flag"));
    actionChanged();
}

void ActionEditorInfoTab::clearContext(NSObject*) {
    if (NSObject* action = this->action())
        action->setValue_forKey(nullptr, TQMContextKey);
    EditorSetUndoActionName(NS("Clear Context"));
    actionChanged();
}

// Three values together say where an action belongs: no parent, no containing project, and in the
// inbox. Changing only some of them would leave the action half in its old project.
void ActionEditorInfoTab::clearProject(NSObject*) {
    if (NSObject* action = this->action()) {
        action->setValue_forKey(nullptr, TQMParentKey);
        action->setValue_forKey(nullptr, TQMContainingProjectInfoKey);
        action->setValue_forKey(NSNumber::numberWithBool(true).get(), TQMInInboxKey);
    }
    EditorSetUndoActionName(NS("Clear Project"));
    actionChanged();
}

void ActionEditorInfoTab::changeActionGroupType(NSObject* sender) {
    auto* picker = cast<OptionPickerController>(sender);
    // A sender that is not the picker gives -1, and an index other than 0 or 1 writes nothing.
    // Index 0 stores true for sequential and index 1 stores false.
    const NSInteger index = picker ? picker->selectedItemIndex() : -1;
    if ((index == 0 || index == 1) && action())
        action()->setValue_forKey(NSNumber::numberWithBool(index == 0).get(), TQMSequentialKey);
    EditorSetUndoActionName(NS("Change Action Group Type"));
    closePopover(_actionGroupTypePopover);
    actionChanged();
}

// Pickers' reports.

void ActionEditorInfoTab::toOneRelationshipController_didChangeRelationshipOnObject(ToOneRelationshipController* picker,
                                                                                    NSObject*) {
    Ref<ActionEditorInfoTab> hold = this;
    // Follows popover, navigation controller and top view controller to the picker on show. An
    // empty member or content of another kind gives null and so matches no picker.
    auto topOf = [](UIPopoverController* popover) -> UIViewController* {
        auto* navigation = popover ? cast<UINavigationController>(popover->contentViewController()) : nullptr;
        return navigation ? navigation->topViewController() : nullptr;
    };
    if (topOf(_projectPopover.get()) == picker) {
        closePopover(_projectPopover);
        EditorSetUndoActionName(NS("Change Project"));
    } else if (topOf(_contextPopover.get()) == picker) {
        closePopover(_contextPopover);
        EditorSetUndoActionName(NS("Change Context"));
    }
    // Runs for an unrecognised picker too: only the closing and the undo name depend on which
    // popover matched.
    restoreNameFieldKeyboard();
    if (ActionEditor* editor = actionEditor())
        editor->setKeyboardAnimationEnabled(true);
    actionChanged();
}

// The move has been made by the time this is reported, so only the keyboard animation and the
// popover are left to put right.
void ActionEditorInfoTab::actionReorganizeController_didMoveActionToParentAction(ActionReorganizeController*, TQMTask*) {
    if (ActionEditor* editor = actionEditor())
        editor->setKeyboardAnimationEnabled(true);
    closePopover(_movePopover);
}

// First of two reports on a conversion. Editing ends while the editor still has its action,
// because the second report takes that action away.
void ActionEditorInfoTab::actionReorganizeControllerWillConvertActionToProject(ActionReorganizeController*) {
    if (ActionEditor* editor = actionEditor()) {
        editor->endEditing_avoidKeyboardAnimation(true, true);
        editor->setKeyboardAnimationEnabled(true);
    }
}

void ActionEditorInfoTab::actionReorganizeController_didConvertActionToProject(ActionReorganizeController*,
                                                                               TQMProjectInfo*) {
    Ref<ActionEditorInfoTab> hold = this;
    Ref<ActionEditor> editor = actionEditor();
    // Comes before the popover and the editor are closed, so that neither dismissal works on an
    // action that has become a project.
    if (editor)
        editor->setAction(nullptr);
    closePopover(_movePopover);
    if (!editor)
        return;
    editor->endEditing_avoidKeyboardAnimation(true, true);
    editor->editorWillDismiss();
    editor->dismissEditorAnimated(true);
}

// UIKit reports here when the user taps outside a popover, not when code dismisses it.
// closePopover still has work to do: it empties the member and drops the delegate.
void ActionEditorInfoTab::popoverControllerDidDismissPopover(UIPopoverController* popover) {
    Ref<ActionEditorInfoTab> hold = this;
    ActionEditor* editor = actionEditor();
    if (popover == _movePopover.get()) {
        closePopover(_movePopover);
        if (editor)
            editor->setKeyboardAnimationEnabled(true);
        return;
    }
    Ref<UIPopoverController>* slots[] = {&_actionGroupTypePopover, &_projectPopover, &_contextPopover};
    // The first match ends the search, and a popover that is in no member changes nothing.
    for (Ref<UIPopoverController>* slot : slots) {
        if (popover != slot->get())
            continue;
        closePopover(*slot);
        if (editor)
            editor->setKeyboardAnimationEnabled(true);
        restoreNameFieldKeyboard();
        return;
    }
}

// Closes whatever the tab has open without its callbacks running. Each sheet loses its delegate
// before it is dismissed under the cancel index, so that the dismissal is not taken for the user's
// answer.
void ActionEditorInfoTab::hideNonmodalPopovers(NSInteger reason) {
    ActionEditorTab::hideNonmodalPopovers(reason);
    for (Ref<UIPopoverController>* slot : {&_actionGroupTypePopover, &_projectPopover, &_contextPopover, &_movePopover})
        closePopover(*slot);
    for (Ref<UIActionSheet>* slot : {&_confirmGoToProjectActionSheet, &_confirmGoToContextActionSheet}) {
        Ref<UIActionSheet> sheet = std::move(*slot);
        *slot = nullptr;
        if (!sheet)
            continue;
        sheet->setDelegate(nullptr);
        sheet->dismissWithClickedButtonIndex_animated(sheet->cancelButtonIndex(), false);
    }
    if (ActionEditor* editor = actionEditor())
        editor->setKeyboardAnimationEnabled(true);
}
