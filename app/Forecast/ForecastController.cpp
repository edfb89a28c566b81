/*
 * Drives an outline list from a row of segments: the past first, single days between, the future
 * last. Choosing a segment fills the sections it needs, points the event coordinator at its day
 * and reloads the outline from the sections that have actions. Model changes arrive as
 * notifications and reload just the sections they touch, while a change of day or locale rebuilds
 * the segments. Bindings feed the event strip under the list, and its popover is refreshed after
 * refetches. Nearly everything hangs on _segments and _selectedSegmentIndex, so the order of the
 * segments must hold.
 */
#include "app/Forecast/ForecastController.h"

#include "app/Classes/AppController.h"
#include "app/Forecast/ForecastEventKitCoordinator.h"
#include "app/Forecast/ForecastEventListController.h"
#include "app/Forecast/ForecastEventTimelineView.h"
#include "app/Forecast/ForecastLocalizedString.h"
#include "app/Forecast/ForecastPreferenceKeys.h"
#include "app/Forecast/ForecastSettingsController.h"
#include "foundation/OpenStepExtensions/NSDate+TQExtensions.h"
#include "model/NSDate+TQMExtensions.h"
#include "model/TQMEditingContext.h"
#include "model/TQMModelKeys.h"
#include "model/TQMSettingWrapper.h"
#include "model/TQMTask.h"
#include "object-database/VYVEditingContext.h"
#include "platform/Foundation/NSDateComponents.h"
#include "platform/Foundation/NSLocale.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/UIKit/UIApplicationNotificationNames.h"
#include "platform/UIKit/UINavigationController.h"
#include "ui-toolkit/ViewControllers/UIViewController+YJIExtensions.h"

VORN_DEFINE_CLASS(ForecastController, OutlineController)
VORN_REGISTER_RESTORABLE_SCREEN(ForecastController)

namespace {

constexpr NSTimeInterval TimelineAnimationDuration = 0.3;
constexpr CGFloat EventRowHeight = 44;
// Five rows of EventRowHeight, 5 x 44 = 220; a longer list scrolls inside the popover.
constexpr CGFloat EventListMaximumHeight = 220;
constexpr CGFloat EventPopoverWidth = 320;
// Added to the rows' height only when an open popover is resized, where the size is that of the
// whole navigation controller and not of the list alone.
constexpr CGFloat EventPopoverChromeHeight = 36;
constexpr CGFloat EventPopoverArrowGap = 5;
// The view-controller state of a screen that has fully appeared.
constexpr NSInteger ViewControllerStateDidAppear = 3;

// The preferences whose change shows or hides the event strip.
NSArray* eventKitPreferenceKeys() {
    // leakRef keeps the temporary Ref from releasing the array at the end of the statement, so the
    // static pointer stays valid for the life of the process.
    static NSArray* const keys = NSArray::arrayWithObject(ForecastEventTimelineEnabledKey).leakRef();
    return keys;
}

ForecastActionSection* sectionOf(NSObject* object) { return forecastActionSection(object); }

}  // namespace

ForecastController::ForecastController() {
    _eventKitCoordinator = ForecastEventKitCoordinator::coordinator();
    // Without a coordinator viewDidLoad builds no strip and no event preference is observed, which
    // is why later methods test both for null.
    if (_eventKitCoordinator) {
        _addEventKitPreferenceObservers();
        // Both coordinator observers last from construction to destruction, unlike the ones that
        // startObservingNotifications adds, and the object argument limits them to this
        // coordinator.
        NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
            this, [this](NSNotification* notice) { _eventKitCoordinatorDidHandleEventStoreChanged(notice); },
            ForecastEventKitCoordinatorDidHandleEventStoreChanged, _eventKitCoordinator.get());
        // The store-change notice comes before the refetch's events; the open popover is brought
        // up to date again once they are in.
        NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
            this, [this](NSNotification*) { _synchronizeEventsListPopover(); },
            ForecastEventKitCoordinatorDidCompleteAsynchronousEventFetch, _eventKitCoordinator.get());
    }
    _eventStartSectionEnabledPreference = TQPreference::preferenceForKey(ForecastStartingSectionEnabledKey);
    _setupMediumFormatter();
}

// The observer blocks capture a bare this, so they are removed before the object goes. The
// bindings, the strip and the popover can outlive the controller, so their links back to it are
// cut as well.
ForecastController::~ForecastController() {
    stopObservingNotifications();
    _removeEventKitPreferencesObservers();
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    for (TQBinding* binding : {_timelineViewEventsBinding.get(), _timelineViewDateBinding.get()})
        if (binding)
            binding->invalidate();
    if (_timelineView) {
        _timelineView->setForecastController(nullptr);
        _timelineView->setEventKitCoordinator(nullptr);
        // Its marker's pending update would keep the strip alive.
        _timelineView->cancelCurrentTimeIndicatorTimer();
    }
    if (_forecastEventPopoverController)
        _forecastEventPopoverController->setDelegate(nullptr);
}

bool ForecastController::initWithArchiveDictionary(NSDictionary* archive) {
    if (!OutlineController::initWithArchiveDictionary(archive))
        return false;
    // Today is the starting point in every case. An archived date changes the selection only when
    // _selectSegmentForSegmentDate finds a segment whose range holds it.
    _selectedSegmentIndex = TodaySegmentIndex;
    AppController* app = AppController_Common::appController();
    if (archive && app && !app->isFirstReloadNavigationState())
        if (NSString* text = cast<NSString>(archive->objectForKey(ForecastArchiveSelectedDateKey)))
            _selectedSegmentDate = NSDate_TQExtensions::initWithXMLString(text);
    return true;
}

Ref<NSMutableDictionary> ForecastController::archiveDictionary() {
    Ref<NSMutableDictionary> archive = OutlineController::archiveDictionary();
    // A date is stored and not an index, because the same index stands for another day tomorrow.
    // Nothing is stored for today, so a restored screen opens on the day that is current then.
    ForecastSegmentNode* segment = _selectedSegment();
    if (archive && segment && _selectedSegmentIndex != TodaySegmentIndex && segment->summary())
        archive->setObject_forKey(xmlString(segment->summary()->startDate()), ForecastArchiveSelectedDateKey);
    return archive;
}

// Lifecycle and layout.

void ForecastController::viewDidLoad() {
    OutlineController::viewDidLoad();
    const CGSize size = ContentViewSizeForInterfaceOrientation(interfaceOrientation());
    _segmentedControl = make<ForecastSegmentedControl>(CGRectMake(0, 0, size.width, SegmentedControlHeight), DaySegmentCount);
    // layoutForOrientation computes these frames itself; autoresizing would move the views a
    // second time when the parent view changes size.
    _segmentedControl->setAutoresizingMask(UIViewAutoresizingNone);
    if (tableView())
        tableView()->setAutoresizingMask(UIViewAutoresizingNone);
    if (_eventKitCoordinator && !_timelineView) {
        _timelineView = make<ForecastEventTimelineView>(CGRectMake(0, 0, size.width, TimelineHeight));
        _timelineView->setForecastController(this);
        _timelineView->setEventKitCoordinator(_eventKitCoordinator);
        view()->addSubview(_timelineView.get());
        // With these bindings in place _updateEventKitData only has to set the coordinator's date;
        // the date and the fetched events reach the strip from there.
        _timelineViewEventsBinding = TQBinding::initWithSourceObject_sourceKeyPath_destinationObject_destinationKeyPath(
            _eventKitCoordinator, NS("events"), _timelineView, NS("events"));
        _timelineViewDateBinding = TQBinding::initWithSourceObject_sourceKeyPath_destinationObject_destinationKeyPath(
            _eventKitCoordinator, NS("date"), _timelineView, NS("date"));
    }
    // Comes last because it places the control, the table and the strip, and skips whichever does
    // not exist yet.
    layoutForOrientation(interfaceOrientation());
}

void ForecastController::viewWillAppear(bool animated) {
    OutlineController::viewWillAppear(animated);
    // The segments must exist before _updateSelectedSegment and the scrolling read them. On a
    // later appearance startObservingNotifications returns at once if the observers are still in
    // place.
    _setupSegments();
    // The rebuilt sections reach the table at once, not at the next model change.
    _updateSelectedSegment();
    scrollToTopOfFirstSection();
    startObservingNotifications();
}

bool ForecastController::isTimelineShown() const { return _timelineView && !_timelineView->isHidden(); }

// The table gets what the control above and the strip below leave over. With a content height of
// 700, a control of 50 and a strip of 100, say, it is 550 high, or 650 while the strip is hidden.
CGRect ForecastController::_tableViewFrameForInterfaceOrientation_timelineViewHidden(UIInterfaceOrientation orientation,
                                                                                      bool hidden) {
    const CGSize size = ContentViewSizeForInterfaceOrientation(orientation);
    const CGFloat bottom = hidden ? 0 : TimelineHeight;
    return CGRectMake(0, SegmentedControlHeight, size.width, size.height - SegmentedControlHeight - bottom);
}

// A hidden strip keeps its full height and sits just below the content's bottom edge, so that
// showing or hiding it is a pure slide with no resizing.
CGRect ForecastController::_timelineViewFrameForInterfaceOrientation_timelineViewHidden(UIInterfaceOrientation orientation,
                                                                                         bool hidden) {
    const CGSize size = ContentViewSizeForInterfaceOrientation(orientation);
    return CGRectMake(0, hidden ? size.height : size.height - TimelineHeight, size.width, TimelineHeight);
}

void ForecastController::layoutForOrientation(UIInterfaceOrientation orientation) {
    OutlineController::layoutForOrientation(orientation);
    // Before the view is loaded there is nothing to place; viewDidLoad calls this method again at
    // its end.
    if (!isViewLoaded())
        return;
    const CGSize size = ContentViewSizeForInterfaceOrientation(orientation);
    const bool hidden = !isTimelineShown();
    if (_segmentedControl)
        _segmentedControl->setFrame(CGRectMake(0, 0, size.width, SegmentedControlHeight));
    if (tableView())
        tableView()->setFrame(_tableViewFrameForInterfaceOrientation_timelineViewHidden(orientation, hidden));
    if (_timelineView)
        _timelineView->setFrame(_timelineViewFrameForInterfaceOrientation_timelineViewHidden(orientation, hidden));
}

// Without animation the hidden flag is set first, because layoutForOrientation reads it back
// through isTimelineShown to choose the frames.
void ForecastController::_setTimelineViewHidden_animated(bool hidden, bool animated) {
    if (!_timelineView)
        return;
    if (!animated) {
        _timelineView->setHidden(hidden);
        layoutForOrientation(interfaceOrientation());
        return;
    }
    // Puts the table and the strip at the frames of the opposite state first, which gives the
    // slide its starting point; the animation block then moves both to the wanted state.
    const UIInterfaceOrientation orientation = interfaceOrientation();
    if (tableView())
        tableView()->setFrame(_tableViewFrameForInterfaceOrientation_timelineViewHidden(orientation, !hidden));
    _timelineView->setFrame(_timelineViewFrameForInterfaceOrientation_timelineViewHidden(orientation, !hidden));
    // The strip has to be visible in both directions: from the start when it slides in, and until
    // the completion block hides it when it slides out.
    _timelineView->setHidden(false);
    // The blocks hold this reference, so the controller stays alive until the animation has
    // completed even if the screen is dropped meanwhile.
    Ref<ForecastController> controller = this;
    UIView::animateWithDuration_delay_options_animations_completion(
        TimelineAnimationDuration, 0, UIViewAnimationOptionBeginFromCurrentState,
        [controller, orientation, hidden] {
            if (controller->tableView())
                controller->tableView()->setFrame(
                    controller->_tableViewFrameForInterfaceOrientation_timelineViewHidden(orientation, hidden));
            controller->_timelineView->setFrame(
                controller->_timelineViewFrameForInterfaceOrientation_timelineViewHidden(orientation, hidden));
        },
        [controller, hidden](bool finished) {
            // An animation that is cut short reports finished as false, and its outdated hidden
            // value is then not applied.
            if (finished && controller->_timelineView)
                controller->_timelineView->setHidden(hidden);
        });
}

// The list.

void ForecastController::updateOutlineNodes() {
    updateModel();
    setOutlineNodes(_filledSectionsForSelectedSegment());
}

// A new action takes its due date from the start of the segment's day, and neither the past nor
// the future stands for a single day. addActionDetailText and setPropertiesOnNewAction make the
// same test.
bool ForecastController::shouldShowAddAction() { return !_isPastSegmentSelected() && !_isFutureSegementSelected(); }

Ref<NSString> ForecastController::addActionDetailText() {
    if (_isPastSegmentSelected() || _isFutureSegementSelected())
        return nullptr;
    ForecastSegmentNode* segment = _selectedSegment();
    NSString* words = segment && segment->summary() ? segment->summary()->addDetailDate() : nullptr;
    return NSString::stringWithFormat(NS("%@ %@"), ForecastLocalizedString(NS("Due:")).get(), words);
}

void ForecastController::setPropertiesOnNewAction(TQMTask* action) {
    ForecastSegmentNode* segment = _selectedSegment();
    if (!action || !segment || !segment->summary() || _isPastSegmentSelected() || _isFutureSegementSelected())
        return;
    AppController* app = AppController_Common::appController();
    TQMEditingContext* context = app ? app->editingContext() : nullptr;
    // Joins the segment's day with the default time of day: 5 March and 17:00:00 give 5 March,
    // 17:00. With no editing context or no time components, the start of the day itself becomes
    // the due date.
    Ref<NSDateComponents> time =
        context ? TQMSettingWrapper::settingWrapperForEditingContext(context)->timeComponentsForSetting(NS("DefaultDueTime"))
                : nullptr;
    NSDate* day = segment->summary()->startDate();
    Ref<NSDate> due = time ? dateWithHours_minutes_seconds(day, time->hour(), time->minute(), time->second()) : Ref<NSDate>(day);
    action->setValue_forKey(due, TQMDateDueKey);
}

void ForecastController::placeholderViewWillAppear() {
    OutlineController::placeholderViewWillAppear();
    Ref<NSString> noItems = ForecastLocalizedString(NS("no items"));
    Ref<NSString> text;
    if (_isPastSegmentSelected())
        text = NSString::stringWithFormat(NS("%@\n%@"), ForecastLocalizedString(NS("Past Due")).get(), noItems.get());
    else if (_isFutureSegementSelected())
        text = NSString::stringWithFormat(NS("%@\n%@"), ForecastLocalizedString(NS("Future")).get(), noItems.get());
    else if (ForecastSegmentNode* segment = _selectedSegment()) {
        Ref<NSString> day = segment->summary() ? humanReadableStringWithDateStyle_timeStyle(segment->summary()->startDate(),
                                                                                          NSDateFormatterLongStyle,
                                                                                          NSDateFormatterNoStyle)
                                               : nullptr;
        // A translation may leave this hint empty; the text then ends after the "no items" line,
        // without the blank line that would set the hint apart.
        Ref<NSString> hint = ForecastLocalizedString(NS("You can add a new due item by tapping the plus button."));
        text = hint && hint->length() > 0
                   ? NSString::stringWithFormat(NS("%@\n%@\n\n%@"), day.get(), noItems.get(), hint.get())
                   : NSString::stringWithFormat(NS("%@\n%@"), day.get(), noItems.get());
    }
    setPlaceholderText(text);
}

// Segments and selection.

ForecastSegmentNode* ForecastController::_selectedSegment() const {
    // Null until the segments are built, and also when the index lies beyond their end, so callers
    // test the result before using it.
    if (!_segments || _selectedSegmentIndex >= _segments->count())
        return nullptr;
    return cast<ForecastSegmentNode>(_segments->objectAtIndex(_selectedSegmentIndex));
}

// The past is recognised by index alone and so answers even before the segments exist; the future
// is the last index and is false until there are segments.
bool ForecastController::_isPastSegmentSelected() const { return _selectedSegmentIndex == 0; }
bool ForecastController::_isTodaySegmentSelected() const { return _selectedSegmentIndex == TodaySegmentIndex; }
bool ForecastController::_isFutureSegementSelected() const {
    return _segments && _segments->count() > 0 && _selectedSegmentIndex == _segments->count() - 1;
}

Ref<NSArray> ForecastController::_sectionsForSelectedSegment() const {
    ForecastSegmentNode* segment = _selectedSegment();
    return segment ? segment->sections() : nullptr;
}

// Builds a new array on each call and leaves the segment's own sections alone, so a section that
// was empty reappears once it gains actions. The result is an empty array, not null, when no
// segment is selected.
Ref<NSArray> ForecastController::_filledSectionsForSelectedSegment() const {
    Ref<NSMutableArray> filled = NSMutableArray::array();
    if (Ref<NSArray> sections = _sectionsForSelectedSegment())
        for (const id& object : sections->objects()) {
            NSArray* actions = sectionOf(object.get()) ? sectionOf(object.get())->actions() : nullptr;
            if (actions && actions->count() > 0)
                filled->addObject(object);
        }
    return filled;
}

void ForecastController::setSelectedSegmentDate(NSDate* date) {
    // The pointer test also covers two null dates. An equal date in another object counts as no
    // change, so the selection does not jump back to a day that was set before.
    if (date == _selectedSegmentDate.get() || (date && _selectedSegmentDate && date->isEqual(_selectedSegmentDate)))
        return;
    _selectedSegmentDate = date;
    // When another outline is current the date is only kept, and neither the segments nor the
    // table are touched.
    if (OutlineController::currentOutline() == this)
        _selectSegmentForSegmentDate();
}

void ForecastController::scrollToTopOfFirstSection() {
    UITableView* table = tableView();
    // Subtracting the inset leaves the section's top just below the inset area: an origin of 100
    // with a top inset of 20 gives an offset of 80. An empty table is skipped because it has no
    // section 0 to measure.
    if (table && table->numberOfSections() > 0)
        table->setContentOffset_animated(CGPointMake(0, table->rectForSection(0).origin.y - table->contentInset().top), false);
}

// Changes the index and the list but neither moves the control's highlight nor updates
// _selectedSegmentDate. The index is not checked here; the callers below take it from a loop over
// _segments.
void ForecastController::selectSegmentIndex(NSUInteger index) {
    _selectedSegmentIndex = index;
    _updateSelectedSegment();
    scrollToTopOfFirstSection();
}

void ForecastController::_selectSegmentForSegmentDate() {
    if (_selectedSegmentDate && _segments) {
        const NSTimeInterval date = _selectedSegmentDate->timeIntervalSinceReferenceDate();
        for (NSUInteger index = 0; index < _segments->count(); ++index) {
            ForecastOutlineNode* summary = cast<ForecastSegmentNode>(_segments->objectAtIndex(index))->summary();
            // The ranges are half-open, so midnight belongs to the day it begins: 6 March 00:00
            // fails the segment from 5 to 6 March and matches the one from 6 to 7 March.
            if (summary->startDate()->timeIntervalSinceReferenceDate() <= date &&
                date < summary->endDate()->timeIntervalSinceReferenceDate()) {
                if (_segmentedControl)
                    _segmentedControl->selectSegmentAtIndex(index);
                // The control is set even for an unchanged index, but the list is then neither
                // reloaded nor scrolled back to its top.
                if (index != _selectedSegmentIndex)
                    selectSegmentIndex(index);
                return;
            }
        }
    }
    // With no date, no segments or no matching range the selection stays as it is, and the control
    // is brought back in line with it.
    if (_segmentedControl)
        _segmentedControl->selectSegmentAtIndex(_selectedSegmentIndex);
}

void ForecastController::_forecastSegmentedControlDidSelectSegmentCell(NSNotification* notification) {
    NSDictionary* info = notification ? notification->userInfo() : nullptr;
    // The notice carries the chosen section and not its index, so the loop finds the segment by
    // pointer identity. A section left over from segments since rebuilt matches none and is
    // ignored.
    NSObject* section = info ? info->objectForKey(ForecastSegmentedControlSelectedSegmentKey) : nullptr;
    if (!section || !_segments)
        return;
    for (NSUInteger index = 0; index < _segments->count(); ++index)
        if (cast<ForecastSegmentNode>(_segments->objectAtIndex(index))->summary() == section) {
            if (index != _selectedSegmentIndex)
                selectSegmentIndex(index);
            return;
        }
}

// Runs before the outline is updated, because updateOutlineNodes reads the sections that the two
// populate steps fill in.
void ForecastController::_prepareSelectedSegment() {
    customToolbar();
    _populateFutureSectionsIfSelected();
    _populateStartingSectionIfEnabled();
    _updateEventKitData();
}

void ForecastController::_updateSelectedSegment() {
    _prepareSelectedSegment();
    updateOutlineWithAnimation(false);
}

bool ForecastController::_hasPopulatedFutureSections() const {
    if (!_segments || _segments->count() == 0)
        return false;
    return cast<ForecastSegmentNode>(_segments->lastObject())->hasSegmentSections();
}

// The future sections are built when that segment is first selected and then kept.
// _editingContextObjectsDidChange clears them while another segment is selected, so the next visit
// builds them from current data.
void ForecastController::_populateFutureSectionsIfSelected() {
    if (_isFutureSegementSelected() && !_hasPopulatedFutureSections())
        _populateFutureSections();
}

void ForecastController::_populateFutureSections() {
    if (_segments && _segments->count() > 0)
        cast<ForecastSegmentNode>(_segments->lastObject())->setSections(_futureSections());
}

void ForecastController::_populateStartingSectionIfEnabled() {
    if (!_isPastSegmentSelected() && !_isFutureSegementSelected() && _eventStartSectionEnabledPreference->boolValue())
        _populateStartingSection();
}

// Notifications.

void ForecastController::startObservingNotifications() {
    // viewWillAppear calls this on each appearance; a second registration would run every handler
    // twice for one notice.
    if (_hasAddedObservers)
        return;
    _hasAddedObservers = true;
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    center->addObserver_selector_name_object(
        this, [this](NSNotification* notice) { _forecastSegmentedControlDidSelectSegmentCell(notice); },
        ForecastSegmentedControlDidSelectSegmentNotification, _segmentedControl.get());
    // The editing context is read at this moment and limits the observer to its notices. A null
    // object, as in the two system notices below, accepts a notice from any sender.
    AppController* app = AppController_Common::appController();
    center->addObserver_selector_name_object(
        this, [this](NSNotification* notice) { _editingContextObjectsDidChange(notice); },
        VYVEditingContextObjectsDidChangeNotification, app ? app->editingContext() : nullptr);
    center->addObserver_selector_name_object(
        this, [this](NSNotification* notice) { _significantTimeChangeNotification(notice); },
        UIApplicationSignificantTimeChangeNotification, nullptr);
    center->addObserver_selector_name_object(
        this, [this](NSNotification* notice) { _localeDidChange(notice); }, NSCurrentLocaleDidChangeNotification, nullptr);
    TQPreference::addObserver_selector_forPreference(
        this, [this](NSNotification* notice) { _sectionEnabledPreferenceDidChange(notice); },
        _eventStartSectionEnabledPreference);
}

void ForecastController::stopObservingNotifications() {
    if (!_hasAddedObservers)
        return;
    _hasAddedObservers = false;
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    // Each notice is removed by name, since removing the observer altogether would also drop the
    // coordinator observers from the constructor, which have to last until destruction.
    center->removeObserver_name_object(this, ForecastSegmentedControlDidSelectSegmentNotification, nullptr);
    center->removeObserver_name_object(this, VYVEditingContextObjectsDidChangeNotification, nullptr);
    center->removeObserver_name_object(this, UIApplicationSignificantTimeChangeNotification, nullptr);
    center->removeObserver_name_object(this, NSCurrentLocaleDidChangeNotification, nullptr);
    TQPreference::removeObserver_forPreference(this, _eventStartSectionEnabledPreference);
}

void ForecastController::_editingContextObjectsDidChange(NSNotification* notification) {
    NSDictionary* info = notification ? notification->userInfo() : nullptr;
    if (!info || !_segments)
        return;
    NSSet* deleted = cast<NSSet>(info->objectForKey(VYVDeletedObjectsKey));
    // Inserted and updated objects share one set because the same test decides both; deleted ones
    // are kept apart, as for them only membership in the old list matters.
    Ref<NSMutableSet> changed = NSMutableSet::set();
    for (NSString* key : {VYVInsertedObjectsKey, VYVUpdatedObjectsKey})
        if (NSSet* objects = cast<NSSet>(info->objectForKey(key)))
            changed->unionSet(objects);

    // Sets, so that a section touched by many objects is reloaded or restyled once, after all the
    // segments have been examined.
    Ref<NSMutableSet> toReload = NSMutableSet::set();
    Ref<NSMutableSet> toRestyle = NSMutableSet::set();
    ForecastSegmentNode* selected = _selectedSegment();
    Ref<NSArray> deletedObjects = deleted ? deleted->allObjects() : NSArray::array();
    Ref<NSArray> changedObjects = changed->allObjects();
    for (const id& segmentObject : _segments->objects()) {
        auto* segment = cast<ForecastSegmentNode>(segmentObject.get());
        ForecastOutlineNode* summary = segment->summary();
        Ref<NSArray> candidates;
        // Only a selected segment in the sections style is examined section by section. Any other
        // is judged by its summary alone and loses its sections, which are filled again when it is
        // next prepared.
        if (segment == selected && segment->segmentNodeStyle() == ForecastSegmentNodeStyleSections) {
            candidates = segment->sections();
        } else {
            candidates = NSArray::arrayWithObject(summary);
            segment->setSections(nullptr);
        }
        if (!candidates)
            continue;
        for (const id& candidate : candidates->objects()) {
            auto* node = cast<ForecastOutlineNode>(candidate.get());
            NSArray* actions = node->actions();
            if (actions)
                for (const id& object : deletedObjects->objects())
                    if (actions->containsObject(object))
                        toReload->addObject(node);
            Ref<NSPredicate> predicate = node->predicate();
            for (const id& object : changedObjects->objects()) {
                auto* task = cast<TQMTask>(object.get());
                if (!task)
                    continue;
                const bool matches = predicate->evaluateWithObject(task);
                const bool contained = actions && actions->containsObject(task);
                // Reloads when an action joins or leaves the section, or stays but would sort
                // elsewhere. Moving an action from the 5th to the 6th reloads both days: the 5th
                // still contains it without matching, and the 6th matches without containing it.
                if (matches != contained || (matches && node->isSortOrderInvalidatedByChangedValuesInTask(task)))
                    toReload->addObject(node);
                // A change can alter the badge while the list and its order stay the same, so a
                // summary is restyled for any changed action that is or was in its range.
                if (node == summary && (matches || contained))
                    toRestyle->addObject(node);
            }
        }
    }
    Ref<NSArray> reloaded = toReload->allObjects();
    for (const id& node : reloaded->objects())
        cast<ForecastOutlineNode>(node.get())->reload();
    // Badges are worked out after the reloads, so that each summary is asked for its style when
    // its actions are up to date.
    Ref<NSArray> restyled = toRestyle->allObjects();
    for (const id& node : restyled->objects()) {
        auto* section = cast<ForecastOutlineNode>(node.get());
        section->setSegmentBadgeStyle(section->taskPreferredBadgeStyle());
    }
    if ((toReload->count() > 0 || toRestyle->count() > 0) && _segmentedControl)
        _segmentedControl->setNeedsLayout();
}

void ForecastController::_significantTimeChangeNotification(NSNotification*) {
    // The selected day is noted as a date before the rebuild, because its index may stand for
    // another day afterwards. It is assigned directly, as setSelectedSegmentDate could start a
    // search through the old segments.
    if (!_isPastSegmentSelected() && !_isFutureSegementSelected())
        if (ForecastSegmentNode* segment = _selectedSegment())
            _selectedSegmentDate = segment->summary()->startDate();
    _setupSegments();
    _updateSelectedSegment();
}

// The list's own observer reloads the table's texts; the buttons' dates are rebuilt here.
void ForecastController::_localeDidChange(NSNotification*) {
    _setupMediumFormatter();
    _setupSegments();
    _updateSelectedSegment();
}

void ForecastController::_sectionEnabledPreferenceDidChange(NSNotification*) {
    const bool enabled = _eventStartSectionEnabledPreference->boolValue();
    // Covers the day segments only: with 8 segments, indexes 1 to 6, leaving out the past and the
    // future. The form index + 1 < count also holds for an empty array, where an unsigned count -
    // 1 would wrap round.
    if (_segments)
        for (NSUInteger index = 1; index + 1 < _segments->count(); ++index) {
            auto* segment = cast<ForecastSegmentNode>(_segments->objectAtIndex(index));
            segment->setSegmentNodeStyle(enabled ? ForecastSegmentNodeStyleSections : ForecastSegmentNodeStyleSummary);
            // Sections made for the old style are dropped everywhere; _updateSelectedSegment fills
            // those of the selected segment again, and the others wait until they are chosen.
            segment->setSections(nullptr);
        }
    _updateSelectedSegment();
}

// The event strip.

void ForecastController::_updateEventKitData() {
    if (!_eventKitCoordinator)
        return;
    bool hidden;
    // The strip covers a single day, so the past and the future clear the coordinator's date and
    // hide it. For a day the date is set even while events are disabled.
    if (_isPastSegmentSelected() || _isFutureSegementSelected() || !_selectedSegment()) {
        _eventKitCoordinator->setDate(nullptr);
        hidden = true;
    } else {
        _eventKitCoordinator->setDate(_selectedSegment()->summary()->startDate());
        hidden = !_eventKitCoordinator->isEnabled();
    }
    if (_timelineView)
        _timelineView->setShowsCurrentTimeIndicator(_isTodaySegmentSelected());
    // Slides only when the screen has fully appeared; during viewWillAppear, for example, the
    // frames are set at once.
    _setTimelineViewHidden_animated(hidden, YJI_viewControllerState(this) == ViewControllerStateDidAppear);
}

void ForecastController::_addEventKitPreferenceObservers() {
    for (const id& key : eventKitPreferenceKeys()->objects())
        TQPreference::addObserver_selector_forPreference(
            this, [this](NSNotification* notice) { _eventKitPreferenceChanged(notice); },
            TQPreference::preferenceForKey(cast<NSString>(key.get())));
}

// Mirrors the constructor, which adds these observers only when there is a coordinator.
void ForecastController::_removeEventKitPreferencesObservers() {
    if (!_eventKitCoordinator)
        return;
    for (const id& key : eventKitPreferenceKeys()->objects())
        TQPreference::removeObserver_forPreference(this, TQPreference::preferenceForKey(cast<NSString>(key.get())));
}

void ForecastController::_eventKitPreferenceChanged(NSNotification*) {
    // Only visibility has to be settled here: _updateEventKitData has already given the
    // coordinator the day, whether or not events were enabled.
    const bool hidden = _isFutureSegementSelected() || _isPastSegmentSelected() || !_eventKitCoordinator ||
                        !_eventKitCoordinator->isEnabled();
    _setTimelineViewHidden_animated(hidden, true);
}

void ForecastController::_eventKitCoordinatorDidHandleEventStoreChanged(NSNotification*) { _synchronizeEventsListPopover(); }

// Popovers.

void ForecastController::dismissModalPickers(bool animated) {
    OutlineController::dismissModalPickers(animated);
    _dismissEventsPopoverAnimated(animated);
}

void ForecastController::dropSettingsControllers() {
    _forecastSettingsController = nullptr;
    _settingsWrapperNavigationController = nullptr;
}

// Works as a toggle: a tap while the settings popover is open closes it and stops there. The
// content controller is compared because the same picker slot can hold a popover with other
// content.
void ForecastController::viewButton(NSObject*) {
    UIPopoverController* open = viewPickerPopover();
    if (open && open->isPopoverVisible() && _settingsWrapperNavigationController &&
        open->contentViewController() == _settingsWrapperNavigationController.get()) {
        dismissModalPickers(true);
        dropSettingsControllers();
        return;
    }
    // Any other popover is closed first, and an active search is ended, before new settings
    // controllers are made.
    dismissModalPickers(true);
    dropSettingsControllers();
    if (searchController() && searchController()->isActive())
        searchController()->setActive_animated(false, true);
    _forecastSettingsController = make<ForecastSettingsController>(UITableViewStyleGrouped);
    _forecastSettingsController->setContentSizeForViewInPopover(
        _forecastSettingsController->appropriateContentSizeForViewInPopover());
    _settingsWrapperNavigationController = make<UINavigationController>(_forecastSettingsController.get());
    Ref<UIPopoverController> popover = make<UIPopoverController>(_settingsWrapperNavigationController.get());
    // As the delegate, this controller learns when a touch outside closes the popover, and
    // popoverControllerDidDismissPopover then lets go of the settings controllers.
    popover->setDelegate(this);
    setViewPickerPopover(popover);
    popover->presentPopoverFromBarButtonItem_permittedArrowDirections_animated(viewItem(), UIPopoverArrowDirectionUp, true);
}

void ForecastController::showPopoverForEvents_fromView_passthroughViews(NSArray* events, UIView* view,
                                                                         NSArray* passthroughViews) {
    // Must be read before dismissModalPickers empties the member. When one events popover replaces
    // another, both the closing and the opening go without animation.
    const bool animated = !(_forecastEventPopoverController && _forecastEventPopoverController->isPopoverVisible());
    dismissModalPickers(animated);
    Ref<ForecastEventListController> list = make<ForecastEventListController>(UITableViewStylePlain);
    list->setEvents(events);
    // Three events give 3 x 44 = 132 points, five or more give the maximum of 220, and a null
    // array gives 0.
    const CGFloat height = std::min(EventRowHeight * static_cast<CGFloat>(events ? events->count() : 0), EventListMaximumHeight);
    list->setContentSizeForViewInPopover(CGSizeMake(EventPopoverWidth, height));
    Ref<UINavigationController> navigation = make<UINavigationController>(list.get());
    _forecastEventPopoverController = make<UIPopoverController>(navigation.get());
    _forecastEventPopoverController->setDelegate(this);
    _forecastEventPopoverController->setPassthroughViews(passthroughViews);
    // Lowers the rectangle's top edge and keeps its bottom, so the arrow, which points down from
    // above, reaches 5 points into the view: a span of 0 to 60 becomes 5 to 60.
    CGRect from = view->bounds();
    from.origin.y += EventPopoverArrowGap;
    from.size.height -= EventPopoverArrowGap;
    _forecastEventPopoverController->presentPopoverFromRect_inView_permittedArrowDirections_animated(
        from, view, UIPopoverArrowDirectionDown, animated);
}

void ForecastController::_dismissEventsPopoverAnimated(bool animated) {
    if (!_forecastEventPopoverController || !_forecastEventPopoverController->isPopoverVisible())
        return;
    // The strip is told while the popover is still the current one. The move then empties the
    // member before the dismissal, so a call that comes back in meanwhile finds no events popover,
    // and the local reference keeps the object alive to the end.
    _willDismissEventsPopover();
    Ref<UIPopoverController> popover = std::move(_forecastEventPopoverController);
    popover->dismissPopoverAnimated(animated);
    popover->setDelegate(nullptr);
}

void ForecastController::_willDismissEventsPopover() {
    if (_timelineView)
        _timelineView->willDismissEventListPopover();
}

// Serves the case where the popover has already closed by itself, so it only clears the delegate
// and lets go of the object; the strip was told earlier, in popoverControllerShouldDismissPopover.
void ForecastController::_didDismissEventsPopoverAnimated(bool) {
    if (_forecastEventPopoverController)
        _forecastEventPopoverController->setDelegate(nullptr);
    _forecastEventPopoverController = nullptr;
}

// Asked before a touch outside closes a popover, which makes it the place to warn the strip. No
// popover is refused.
bool ForecastController::popoverControllerShouldDismissPopover(UIPopoverController* popover) {
    if (popover && popover == _forecastEventPopoverController.get())
        _willDismissEventsPopover();
    return true;
}

// The events popover is settled entirely here; any other goes on to the base class, and the
// settings controllers are dropped, which does nothing if they are already null.
void ForecastController::popoverControllerDidDismissPopover(UIPopoverController* popover) {
    if (popover && popover == _forecastEventPopoverController.get()) {
        _didDismissEventsPopoverAnimated(false);
        return;
    }
    OutlineController::popoverControllerDidDismissPopover(popover);
    dropSettingsControllers();
}

void ForecastController::_synchronizeEventsListPopover() {
    if (!_forecastEventPopoverController || !_timelineView || !_eventKitCoordinator)
        return;
    // The selected hour cell decides what the popover shows, so its events are looked up afresh
    // under that hour: a cell for hour 14 reads the entry with key 14.
    ForecastEventTimelineHourCell* cell = _timelineView->selectedHourCell();
    NSDictionary* byHour = _eventKitCoordinator->eventsByHour();
    NSArray* events = cell && byHour ? cast<NSArray>(byHour->objectForKey(NSNumber::numberWithUnsignedInteger(cell->hour())))
                                     : nullptr;
    // With no selected cell, or once the hour has lost its last event, there is nothing left to
    // show and the popover closes.
    if (!events || events->count() == 0) {
        _dismissEventsPopoverAnimated(true);
        return;
    }
    auto* navigation = cast<UINavigationController>(_forecastEventPopoverController->contentViewController());
    // If another screen has been pushed on top of the list, the cast gives null and the popover is
    // left as it is.
    auto* list = navigation ? cast<ForecastEventListController>(navigation->topViewController()) : nullptr;
    if (!list)
        return;
    // Counted before setEvents replaces the list's array, since the later steps apply only when
    // the number of events has grown.
    const NSUInteger before = list->events() ? list->events()->count() : 0;
    list->setEvents(events);
    _timelineView->setSelectedEvents(NSSet::setWithArray(events));
    if (events->count() <= before)
        return;
    // Going from 2 to 4 events wants 4 x 44 + 36 = 212 points, and from five events on it is 220 +
    // 36 = 256. The popover only ever grows here; it is not shrunk when events go.
    const CGFloat wanted =
        std::min(EventRowHeight * static_cast<CGFloat>(events->count()), EventListMaximumHeight) + EventPopoverChromeHeight;
    if (wanted > _forecastEventPopoverController->popoverContentSize().height)
        _forecastEventPopoverController->setPopoverContentSize_animated(CGSizeMake(EventPopoverWidth, wanted), true);
    // Reached whenever events were added, even if the popover kept its height, to hint that there
    // may be rows out of sight.
    if (list->tableView())
        list->tableView()->flashScrollIndicators();
}
