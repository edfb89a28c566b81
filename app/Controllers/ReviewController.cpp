/*
 * Shows one project at a time for review, as an outline above a tray of controls for its status,
 * its review mark and its review interval. The shared ReviewManager supplies the project, and
 * while the screen is visible it knows this controller as its current detail controller.
 * setReviewProject turns the project into the single outline node and changes the top-level object
 * and the archived identifier along with it. Each outline update ends in _updateForCurrentProject,
 * which rewrites the tray from that node's project or, without one, from the application's
 * settings. Tray parts may be absent, so they are checked for null before use.
 */
#include "app/Controllers/ReviewController.h"

#include <cmath>

#include "app/Classes/AppController.h"
#include "app/Classes/AppLocalizedString.h"
#include "app/Controllers/OutlineNodeExpansionContext.h"
#include "model/NSDate+TQMExtensions.h"
#include "model/TQMEditingContext.h"
#include "model/TQMModelKeys.h"
#include "model/TQMProjectInfo.h"
#include "model/TQMRepetitionInterval.h"
#include "model/TQMSettingWrapper.h"
#include "platform/Foundation/KeyValueCoding.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSUndoManager.h"
#include "platform/UIKit/NSString+UIStringDrawing.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UIDeviceProfile.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UINavigationController.h"
#include "platform/UIKit/UINibRegistry.h"
#include "platform/UIKit/UIPopoverArrowDirection.h"
#include "platform/UIKit/UIPopoverController.h"

// The archived identifier is exposed as a named property, and the three actions under selector
// strings with their colon, so that they can be reached by name at run time. Whoever sends an
// action must use exactly these strings.
VORN_DEFINE_CLASS(ReviewController, OutlineController)
VORN_REGISTER_RESTORABLE_SCREEN(ReviewController)
VORN_PROPERTIES(ReviewController,
                VORN_PROPERTY(archivedCurrentProjectIdentifier, &ReviewController::archivedCurrentProjectIdentifier,
                              &ReviewController::setArchivedCurrentProjectIdentifier))

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool reviewActionsRegistered =
    registerMethod<&ReviewController::buttonPressed>(ReviewController::classObject(), "buttonPressed:") &&
    registerMethod<&ReviewController::intervalButtonPressed>(ReviewController::classObject(), "intervalButtonPressed:") &&
    registerMethod<&ReviewController::markReviewed>(ReviewController::classObject(), "markReviewed:");
VORN_LOAD_TIME_REGISTRATION_END

namespace {

// One context is made on first use and never released, so all review screens share the collapsed
// rows and nodes can refer to it for as long as the program runs.
OutlineNodeExpansionContext* reviewExpansionContext() {
    static OutlineNodeExpansionContext* const context =
        OutlineNodeExpansionContext::expansionContextForPreferenceKey(NS("CollapsedReviewRows")).leakRef();
    return context;
}

// Null without an application controller or without its editing context, so callers have to check.
TQMEditingContext* applicationContext() {
    AppController* app = AppController_Common::appController();
    return app ? app->editingContext() : nullptr;
}

// Answers null both for a missing node and for a node that represents something other than a
// project; callers treat the two alike.
TQMProjectInfo* projectOf(OutlineNode* node) { return node ? cast<TQMProjectInfo>(node->representedObject()) : nullptr; }

// Places the two labels side by side, centred on the middle (minus 6 points) of the tray.
void repositionPair(UILabel* first, UILabel* second, CGFloat middle) {
    if (!first || !second)
        return;
    // The present positions decide which label goes left, so the order of the arguments does not
    // matter and the pair never swaps sides. With equal positions the first argument is the left
    // one.
    UILabel* left = first->frame().origin.x <= second->frame().origin.x ? first : second;
    UILabel* right = left == first ? second : first;
    for (UILabel* label : {left, right}) {
        // A label without text shrinks to nothing, so an old width does not push the pair off
        // centre.
        const CGSize size = label->text() ? sizeWithFont(label->text(), label->font()) : CGSizeZero;
        CGRect frame = label->frame();
        frame.size = size;
        label->setFrame(frame);
    }
    CGRect leftFrame = left->frame();
    // The 5 is the gap between the labels. With a middle of 384 and widths of 100 and 60, the left
    // label starts at floor(384 - 6 - 165 / 2) = 295 and the right one at 295 + 100 + 5 = 400.
    // Rounding down keeps the text on whole points.
    leftFrame.origin.x = std::floor(middle - 6 - (leftFrame.size.width + 5 + right->frame().size.width) / 2);
    left->setFrame(leftFrame);
    CGRect rightFrame = right->frame();
    rightFrame.origin.x = CGRectGetMaxX(leftFrame) + 5;
    right->setFrame(rightFrame);
}

}  // namespace

ReviewController::ReviewController() = default;

// The popover and the picker can outlive the controller if something else holds them, so their
// pointers back to it are cleared here.
ReviewController::~ReviewController() {
    if (_popover)
        _popover->setDelegate(nullptr);
    if (_tray.intervalPicker) {
        _tray.intervalPicker->dataSource = nullptr;
        _tray.intervalPicker->delegate = nullptr;
    }
}

// Null is accepted because a screen without a project is archived too; a value that is not a
// string is refused.
bool ReviewController::acceptsArchivedTarget(NSObject* value) { return !value || cast<NSString>(value); }

void ReviewController::setArchivedCurrentProjectIdentifier(NSString* identifier) {
    _archivedCurrentProjectIdentifier = identifier ? cast<NSString>(identifier->copy()) : nullptr;
}

// The unit number is an index into the table, from 0 for seconds to 6 for years: unit 4 gives
// "week" or "weeks". A number outside the table gives null, which the tray label shows as a dash.
// The English name is the key for the translation.
Ref<NSString> ReviewController::unitName(NSInteger unit, bool plural) {
    static constexpr const char* names[][2] = {{"second", "seconds"}, {"minute", "minutes"}, {"hour", "hours"},
                                               {"day", "days"},       {"week", "weeks"},     {"month", "months"},
                                               {"year", "years"}};
    if (unit < 0 || unit >= NSInteger(std::size(names)))
        return nullptr;
    return AppLocalizedString(NSString::stringWithUTF8String(names[unit][plural ? 1 : 0]).get());
}

// The view.

void ReviewController::loadView() {
    OutlineController::loadView();
    // Loaded with this controller as owner, and only while the tray is missing, so loading the
    // view a second time keeps the tray there is.
    if (!_tray.controlContainerView)
        UINibRegistry::loadNibNamed_owner_options(ReviewTrayInterfaceName, this, nullptr);
}

void ReviewController::viewDidLoad() {
    OutlineController::viewDidLoad();
    if (_tray.lastReviewedTitleLabel)
        _tray.lastReviewedTitleLabel->setText(AppLocalizedString(NS("Last Reviewed")).get());
    if (_tray.reviewRepetitionTitleLabel)
        _tray.reviewRepetitionTitleLabel->setText(AppLocalizedString(NS("Review Every")).get());
    const std::pair<UIButton*, NSString*> statusTitles[] = {{_tray.dropButton.get(), NS("Dropped")},
                                                             {_tray.completeButton.get(), NS("Completed")},
                                                             {_tray.pauseButton.get(), NS("On Hold")},
                                                             {_tray.activeButton.get(), NS("Active")}};
    for (const auto& [button, title] : statusTitles)
        if (button) {
            button->setTitle_forState(AppLocalizedString(title).get(), UIControlStateNormal);
            // A long translation is cut at its end instead of running over the neighbouring
            // button.
            button->titleLabel()->setLineBreakMode(NSLineBreakByTruncatingTail);
        }
    // One translated text serves two labels, split at its line break. A translation without a line
    // break goes into the first label whole and leaves the second empty.
    Ref<NSString> markText = AppLocalizedString(NS("Mark\nReviewed"));
    Ref<NSArray> lines = markText->componentsSeparatedByString(NS("\n"));
    if (_tray.markLabel)
        _tray.markLabel->setText(cast<NSString>(lines->objectAtIndex(0)));
    if (_tray.reviewedLabel)
        _tray.reviewedLabel->setText(lines->count() > 1 ? cast<NSString>(lines->objectAtIndex(1)) : NS(""));
    _reviewStamp = make<UILabel>(CGRectZero);
    if (_tray.controlContainerView)
        view()->addSubview(_tray.controlContainerView.get());
    // layoutForOrientation sets the table's frame by hand, so automatic resizing must not change
    // it as well.
    if (tableView())
        tableView()->setAutoresizingMask(UIViewAutoresizingNone);
    setShowProjectsAtTopLevel(true);
    layoutForOrientation(interfaceOrientation());
    _updateForCurrentProject(false);
}

void ReviewController::layoutForOrientation(UIInterfaceOrientation orientation) {
    OutlineController::layoutForOrientation(orientation);
    const bool landscape = UIInterfaceOrientationIsLandscape(orientation);
    // The frames are fixed numbers for the two orientations. In landscape the tray starts at 608
    // and the table is 609 high, so the table reaches one point under the tray. The labels are
    // placed last because they are centred on the tray.
    const CGFloat width = landscape ? 704 : 768;
    const CGFloat trayTop = landscape ? 608 : 864;
    if (tableView())
        tableView()->setFrame(CGRectMake(0, 0, width, trayTop + 1));
    if (_tray.controlContainerView)
        _tray.controlContainerView->setFrame(CGRectMake(0, trayTop, width, TrayHeight));
    _repositionReviewLabels();
}

void ReviewController::viewWillAppear(bool animated) {
    OutlineController::viewWillAppear(animated);
    // A turn while the screen was hidden under another reached only the screens shown.
    layoutForOrientation(interfaceOrientation());
    ReviewManager* manager = ReviewManager::sharedReviewManager();
    manager->setCurrentReviewDetailController(this);
    // The identifier gets a reference of its own, since choosing a project can replace the member
    // while the calls below still need the string. The session is begun before the project is
    // looked up in it.
    if (Ref<NSString> identifier = _archivedCurrentProjectIdentifier) {
        manager->beginReviewSessionIfNecessary();
        manager->updateReviewSessionWithProjectIdentifier(identifier.get());
        manager->selectProjectForReviewWithProjectIdentifier(identifier.get());
    }
    // Catches up with whatever the manager has chosen while the screen was hidden; if that is the
    // project already shown, the call returns at once.
    setReviewProject(manager->projectInReview());
}

void ReviewController::viewWillDisappear(bool animated) {
    OutlineController::viewWillDisappear(animated);
    // The popover hangs on this screen's tray and must not stay up without it. The manager is told
    // to forget the controller, so that it does not address a hidden screen.
    forgetPopover(false);
    ReviewManager::sharedReviewManager()->setCurrentReviewDetailController(nullptr);
}

void ReviewController::willRotateToInterfaceOrientation_duration(UIInterfaceOrientation orientation,
                                                                 NSTimeInterval duration) {
    OutlineController::willRotateToInterfaceOrientation_duration(orientation, duration);
    // The popover was placed by the tray's old frame and would point to the wrong spot after the
    // turn.
    forgetPopover(false);
}

void ReviewController::forgetPopover(bool animated) {
    if (!_popover)
        return;
    // The member is emptied and the delegate cleared before the dismissal, so the dismissal can
    // neither call back into this controller nor find a popover that is already on its way out.
    Ref<UIPopoverController> popover = std::move(_popover);
    popover->setDelegate(nullptr);
    popover->dismissPopoverAnimated(animated);
}

// The project.

void ReviewController::setReviewProject(TQMProjectInfo* project) {
    // Nothing to do for the project already shown, or for null when there is no node. Null with a
    // node still present goes on, so that a node which no longer represents a project is cleared
    // away.
    if (project == projectOf(_currentProjectNode.get()) && (project || !_currentProjectNode))
        return;
    if (project) {
        // Each change of project gets a fresh node; the collapsed rows survive because they are
        // kept in the shared expansion context, not in the node.
        Ref<OutlineNode> node = make<OutlineNode>(this, project, nullptr, false, reviewExpansionContext());
        setOutlineNodes(NSArray::arrayWithObject(node.get()).get());
        _setCurrentProjectNode(node.get());
        setArchivedCurrentProjectIdentifier(node->persistentIdentifier().get());
    } else {
        setOutlineNodes(NSArray::array().get());
        _setCurrentProjectNode(nullptr);
        setArchivedCurrentProjectIdentifier(nullptr);
    }
    // When the project changes in the middle of an outline update, no second update is started
    // from inside the first.
    if (!isInUpdateOutlineWithAnimation())
        updateOutlineWithAnimation(false);
}

// Node and top-level object are set together, so the base class works on the same project as the
// tray.
void ReviewController::_setCurrentProjectNode(OutlineNode* node) {
    _currentProjectNode = node;
    setTopLevelObject(projectOf(node));
}

void ReviewController::updateOutlineNodes() {
    updateModel();
    // A new project is chosen only if none is shown, none is waiting to be restored from the
    // archive and at least one needs review. Without the test for the archived identifier, the
    // next unreviewed project would take the place of the one about to be restored.
    if (_archivedCurrentProjectIdentifier || _unreviewedProjectCount() == 0 || _currentProjectNode) {
        if (_currentProjectNode) {
            _currentProjectNode->reload();
            TQMProjectInfo* project = projectOf(_currentProjectNode.get());
            // The title is read again on each update, so a renamed project or parent shows up; a
            // value that is not a string leaves the title as it was.
            id name = project ? project->valueForKey(TQMHierarchicalNameKey) : nullptr;
            if (auto* title = cast<NSString>(name.get()))
                _currentProjectNode->setTitle(title);
        }
        return;
    }
    ReviewManager::sharedReviewManager()->selectNextUnreviewedProjectForReview();
}

void ReviewController::updateOutlineWithAnimation(bool animated) {
    // The outline comes first, because its update may change the current node that the tray is
    // then filled from.
    OutlineController::updateOutlineWithAnimation(animated);
    _updateForCurrentProject(false);
}

NSUInteger ReviewController::_unreviewedProjectCount() {
    return ReviewManager::sharedReviewManager()->countOfProjectsNeedingReview();
}

// Decides whose review interval the tray shows and the picker edits: the current project's, or the
// application-wide setting when there is no project. The key is filled in either way, but the
// answer can be null without an editing context, so callers check it before use.
NSObject* ReviewController::intervalTarget(NSString** key) {
    if (TQMProjectInfo* project = projectOf(_currentProjectNode.get())) {
        *key = TQMReviewRepetitionStringKey;
        return project;
    }
    *key = TQMProjectInfoReviewRepetitionStringSetting;
    TQMEditingContext* context = applicationContext();
    return context ? context->settingWrapper() : nullptr;
}

void ReviewController::_updateForCurrentProject(bool) {
    // Passing no button changes no status; it only clears the status buttons and highlights the
    // one that fits the project.
    _updateStateForPressedButton(nullptr);
    TQMProjectInfo* project = projectOf(_currentProjectNode.get());
    // Without a project the label shows today; a project that has no review date leaves it empty.
    Ref<NSDate> date = project ? Ref<NSDate>(cast<NSDate>(project->lastReviewDate().get()))
                               : beginningOfDay(NSDate::date().get());
    if (_tray.lastReviewedLabel)
        _tray.lastReviewedLabel->setText(
            date ? humanReadableStringWithDateStyle_timeStyle(date.get(), NSDateFormatterMediumStyle,
                                                              NSDateFormatterNoStyle)
                       .get()
                 : NS(""));
    // The unit is singular for a count of 1 only, as in "1 week" and "2 weeks". If the count or
    // the unit is missing, the label shows a dash.
    NSString* key = nullptr;
    NSObject* target = intervalTarget(&key);
    Ref<NSNumber> count = target ? TQMRepetitionCountForKey(target, key) : nullptr;
    Ref<NSNumber> unit = target ? TQMRepetitionUnitForKey(target, key) : nullptr;
    if (_tray.reviewRepetitionLabel) {
        Ref<NSString> name = unit ? unitName(unit->integerValue(), !count || count->integerValue() != 1) : nullptr;
        _tray.reviewRepetitionLabel->setText(
            count && name ? NSString::stringWithFormat(NS("%@ %@"), count.get(), name.get()).get() : NS("—"));
    }
    // Only a count of 1 takes the singular title, so zero reads "0 unreviewed projects".
    const NSUInteger unreviewed = _unreviewedProjectCount();
    if (_tray.counter)
        _tray.counter->setText(NSString::stringWithFormat(NS("%d"), NSInteger(unreviewed)).get());
    if (_tray.counterTitleLabel)
        _tray.counterTitleLabel->setText(
            AppLocalizedString(unreviewed == 1 ? NS("unreviewed project") : NS("unreviewed projects")).get());
    // The new texts have new widths, so the pairs have to be centred again.
    _repositionReviewLabels();
}

void ReviewController::_repositionReviewLabels() {
    if (!_tray.reviewTray)
        return;
    // All three pairs share the tray's middle, so they line up under one another; without a tray
    // there is nothing to centre them on.
    const CGFloat middle = CGRectGetMidX(_tray.reviewTray->frame());
    repositionPair(_tray.lastReviewedTitleLabel.get(), _tray.lastReviewedLabel.get(), middle);
    repositionPair(_tray.reviewRepetitionTitleLabel.get(), _tray.reviewRepetitionLabel.get(), middle);
    repositionPair(_tray.counter.get(), _tray.counterTitleLabel.get(), middle);
}

// Controls.

void ReviewController::_enableReviewControls(bool enabled) {
    for (UIButton* button : {_tray.completeButton.get(), _tray.dropButton.get(), _tray.pauseButton.get(),
                             _tray.activeButton.get(), _tray.leftButton.get(), _tray.rightButton.get(),
                             _tray.reviewTray.get()})
        if (button)
            button->setEnabled(enabled);
    for (UILabel* label : {_tray.lastReviewedTitleLabel.get(), _tray.lastReviewedLabel.get(),
                           _tray.reviewRepetitionTitleLabel.get(), _tray.reviewRepetitionLabel.get(),
                           _tray.counter.get(), _tray.counterTitleLabel.get(), _tray.markLabel.get(),
                           _tray.reviewedLabel.get()})
        if (label)
            label->setEnabled(enabled);
    // Turning the controls on also highlights the project's status again. Turning them off removes
    // the highlight, so that no status seems chosen while there is nothing to change.
    if (enabled) {
        _selectButtonForStatus();
        return;
    }
    for (UIButton* button : {_tray.completeButton.get(), _tray.dropButton.get(), _tray.pauseButton.get(),
                             _tray.activeButton.get()})
        if (button)
            button->setSelected(false);
}

// Only turns a highlight on and never off, so _updateStateForPressedButton clears the four buttons
// before calling it. While editing, or without a project, no button is highlighted.
void ReviewController::_selectButtonForStatus() {
    TQMProjectInfo* project = projectOf(_currentProjectNode.get());
    if (isEditing() || !project)
        return;
    id statusValue = project->valueForKey(TQMStatusKey);
    auto* status = cast<NSString>(statusValue.get());
    const std::pair<UIButton*, NSString*> buttons[] = {{_tray.activeButton.get(), TQMStatusActive},
                                                        {_tray.pauseButton.get(), TQMStatusInactive},
                                                        {_tray.completeButton.get(), TQMStatusDone},
                                                        {_tray.dropButton.get(), TQMStatusDropped}};
    for (const auto& [button, value] : buttons)
        if (button && status && status->isEqual(value))
            button->setSelected(true);
}

void ReviewController::buttonPressed(NSObject* sender) {
    // The tray is itself a button, but a press on its background is no status choice.
    if (sender == _tray.reviewTray.get())
        return;
    _updateStateForPressedButton(cast<UIButton>(sender));
}

// Handles both a press and a plain refresh with null. All highlights are cleared first, and the
// last call sets the one that fits the status then stored, so the buttons show the project's value
// and not merely the last press.
void ReviewController::_updateStateForPressedButton(UIButton* pressed) {
    for (UIButton* button : {_tray.completeButton.get(), _tray.dropButton.get(), _tray.pauseButton.get(),
                             _tray.activeButton.get()})
        if (button)
            button->setSelected(false);
    TQMProjectInfo* project = projectOf(_currentProjectNode.get());
    // All four buttons must exist before the comparisons below: a null press would equal a missing
    // button and be taken for a choice of its status.
    if (!project || !_tray.completeButton || !_tray.dropButton || !_tray.pauseButton || !_tray.activeButton)
        return;
    NSString* status = nullptr;
    if (pressed == _tray.completeButton.get())
        status = TQMStatusDone;
    else if (pressed == _tray.dropButton.get())
        status = TQMStatusDropped;
    else if (pressed == _tray.pauseButton.get())
        status = TQMStatusInactive;
    else if (pressed == _tray.activeButton.get())
        status = TQMStatusActive;
    id current = project->valueForKey(TQMStatusKey);
    // Pressing the button of the present status stores nothing, so it causes no save and no undo
    // entry.
    if (status && !(current && current->isEqual(status))) {
        project->setValue_forKey(status, TQMStatusKey);
        if (AppController* app = AppController_Common::appController())
            app->saveTransactionIfNeeded();
        if (NSUndoManager* undo = project->editingContext() ? project->editingContext()->undoManager() : nullptr)
            undo->setActionName(AppLocalizedString(NS("Status change")).get());
        // This update comes back here through _updateForCurrentProject, but with no button, so no
        // status is set and it ends after one round.
        updateOutlineWithAnimation(true);
    }
    _selectButtonForStatus();
}

void ReviewController::markReviewed(NSObject*) {
    // The manager does the marking, so this controller changes neither the date nor the choice of
    // the next project itself.
    if (TQMProjectInfo* project = projectOf(_currentProjectNode.get()))
        ReviewManager::sharedReviewManager()->markProjectReviewed(project);
}

void ReviewController::setEditing_animated(bool editing, bool animated) {
    // The base class goes first, because _selectButtonForStatus asks isEditing() and must already
    // see the new state. After editing, the controls come back only if the outline has a section
    // to show.
    OutlineController::setEditing_animated(editing, animated);
    _enableReviewControls(!editing && flattenedSections()->count() > 0);
}

void ReviewController::placeholderViewWillAppear() {
    OutlineController::placeholderViewWillAppear();
    setPlaceholderText(AppLocalizedString(NS("No projects are due to be reviewed. You can review a project by pressing on "
                                             "it and selecting Review from its menu."))
                           .get());
    // The placeholder stands for an empty outline, so there is no project the controls could act
    // on.
    _enableReviewControls(false);
}

void ReviewController::placeholderViewWillDisappear() {
    OutlineController::placeholderViewWillDisappear();
    // If the placeholder goes away during editing, the controls stay off until setEditing_animated
    // turns them on at the end.
    if (!isEditing())
        _enableReviewControls(true);
}

void ReviewController::plusButton(NSObject* sender) {
    // With a project on screen the base class handles the button. Without one, an active search is
    // closed and the quick entry opens instead.
    if (_currentProjectNode) {
        OutlineController::plusButton(sender);
        return;
    }
    if (searchController())
        searchController()->setActive_animated(false, true);
    if (AppController* app = AppController_Common::appController())
        app->showQuickEntry();
}

// The review interval.

void ReviewController::intervalButtonPressed(NSObject*) {
    if (!_tray.intervalController || !_tray.intervalPicker || !_tray.reviewTray)
        return;
    _tray.intervalController->setContentSizeForViewInPopover(CGSizeMake(320, 216));
    _tray.intervalController->setTitle(AppLocalizedString(NS("Review Every")).get());
    Ref<UINavigationController> navigation = make<UINavigationController>(_tray.intervalController.get());
    // An interval popover that is still open is dismissed before the member takes the new one.
    forgetPopover(false);
    _popover = make<UIPopoverController>(navigation.get());
    _popover->setDelegate(this);
    NSString* key = nullptr;
    NSObject* target = intervalTarget(&key);
    Ref<NSNumber> count = target ? TQMRepetitionCountForKey(target, key) : nullptr;
    Ref<NSNumber> unit = target ? TQMRepetitionUnitForKey(target, key) : nullptr;
    // Row 0 stands for a count of 1, so a count of 3 selects row 2; a missing count or one below 2
    // selects row 0.
    const NSInteger countRow = count && count->integerValue() >= 2 ? count->integerValue() - 1 : 0;
    // The unit is first limited to those the picker offers and then made into a row. A unit below
    // FirstPickedUnit shows as the first row, one above the range as the last, and a missing one
    // as the first.
    const NSInteger unitRow = std::clamp<NSInteger>(unit ? unit->integerValue() : FirstPickedUnit, FirstPickedUnit,
                                                    FirstPickedUnit + IntervalUnitRows - 1) -
                              FirstPickedUnit;
    _tray.intervalPicker->dataSource = this;
    _tray.intervalPicker->delegate = this;
    // The picker has to learn its rows from the new data source before a row can be selected.
    _tray.intervalPicker->reloadAllComponents();
    _tray.intervalPicker->selectRow_inComponent_animated(countRow, 0, false);
    _tray.intervalPicker->selectRow_inComponent_animated(unitRow, 1, false);
    // The unit titles depend on the selected count, so they are asked for again now that the count
    // row is set.
    _tray.intervalPicker->reloadAllComponents();
    // The arrow points down at the tray, which puts the popover above it.
    _popover->presentPopoverFromRect_inView_permittedArrowDirections_animated(
        _tray.reviewTray->frame(), _tray.reviewTray->superview(), UIPopoverArrowDirectionDown, true);
}

NSInteger ReviewController::pickerView_numberOfRowsInComponent(UIPickerView*, NSInteger component) {
    return component == 0 ? IntervalCountRows : IntervalUnitRows;
}

// In the first column row 0 reads "1". In the second, any count row but the first makes the units
// plural, so rows 2 and 0 together read as 3 of the first unit in its plural form.
Ref<NSString> ReviewController::pickerView_titleForRow_forComponent(UIPickerView* picker, NSInteger row,
                                                                   NSInteger component) {
    if (component == 0)
        return NSString::stringWithFormat(NS("%d"), row + 1);
    return unitName(row + FirstPickedUnit, picker->selectedRowInComponent(0) != 0);
}

void ReviewController::pickerView_didSelectRow_inComponent(UIPickerView* picker, NSInteger, NSInteger) {
    NSString* key = nullptr;
    NSObject* target = intervalTarget(&key);
    // Both columns are read afresh, whichever one moved, so count and unit are stored as a pair.
    // The rows are turned back as they were set: row 2 is stored as 3, and unit row 1 as
    // FirstPickedUnit + 1.
    if (target) {
        TQMSetRepetitionCountForKey(target, key, NSNumber::numberWithInteger(picker->selectedRowInComponent(0) + 1).get());
        TQMSetRepetitionUnitForKey(target, key,
                                   NSNumber::numberWithInteger(picker->selectedRowInComponent(1) + FirstPickedUnit).get());
    }
    // Moving the count to or from 1 changes the unit titles between singular and plural, so the
    // picker is reloaded before the tray label is rewritten.
    picker->reloadAllComponents();
    _updateForCurrentProject(false);
}

void ReviewController::popoverControllerDidDismissPopover(UIPopoverController* popover) {
    // The base class has popovers of its own, so one that is not the interval popover is passed
    // on. The interval popover is already closed at this point and only needs to be let go.
    if (popover != _popover.get()) {
        OutlineController::popoverControllerDidDismissPopover(popover);
        return;
    }
    _popover->setDelegate(nullptr);
    _popover = nullptr;
}
