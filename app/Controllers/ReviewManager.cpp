/*
 * Runs a review session as a list fetched from the editing context, a set of identifiers the
 * session has already listed, and a current project. Beginning a session clears all three. Each
 * update then fetches what is due plus what was seen, hands a changed list to the master screen,
 * and moves on if the current project has dropped out. Choosing a project tells the master first
 * and the detail second. Deletions reported by the context trim the list between updates, and each
 * change of screen schedules a check that may end the session.
 */
#include "app/Controllers/ReviewManager.h"

#include <algorithm>
#include <vector>

#include "app/Classes/AppController.h"
#include "app/Classes/AppLocalizedString.h"
#include "model/NSDate+TQMExtensions.h"
#include "model/TQMEditingContext.h"
#include "model/TQMModelKeys.h"
#include "model/TQMProjectInfo.h"
#include "model/TQMTask.h"
#include "model/TQMIndexPath.h"
#include "object-database/VYVEntity+VYVEditingContext.h"
#include "object-database/VYVEntity.h"
#include "object-database/VYVFetchRequest.h"
#include "object-database/VYVPredicateBuilding.h"
#include "object-database/VYVProperty.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSNotification.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSObject+NSDelayedPerforming.h"
#include "platform/Foundation/NSUndoManager.h"

VORN_DEFINE_CLASS(ReviewManager, TQObject)

namespace {

// Null without an application delegate; callers test for that and leave the session as it is.
TQMEditingContext* reviewEditingContext() {
    AppController* app = AppController_Common::appController();
    return app ? app->editingContext() : nullptr;
}

// Orders missing values first, as sort descriptors do.
template <class Value>
NSComparisonResult compareMissingFirst(Value* first, Value* second) {
    // Two missing values compare as equal, which lets the next sort key or the fetch order decide.
    if (!first || !second)
        return !first && !second ? NSOrderedSame : !first ? NSOrderedAscending : NSOrderedDescending;
    return first->compare(second);
}

// Library order, the order of the rank-path sort descriptors: each project's rank path, then its
// date added, ties kept in fetch order. Both are read once per project straight from its root
// task and compared directly; through the descriptors each read went the project's way of
// forwarding keys to its task and each comparison was a message, a third of an update's time.
Ref<NSArray> inLibraryOrder(NSArray* projects) {
    struct Place {
        id project;
        Ref<TQMIndexPath> rank;
        Ref<NSDate> added;
    };
    std::vector<Place> places;
    places.reserve(projects->count());
    for (const id& object : *projects) {
        auto* project = cast<TQMProjectInfo>(object.get());
        // A deleted or invalidated project is not asked for its task. It gets neither rank nor
        // date and so sorts to the front.
        TQMTask* root = project && !project->hasBeenDeletedOrInvalidated() ? project->task() : nullptr;
        places.push_back({object, root ? cast<TQMIndexPath>(root->rankPath()) : nullptr,
                          root ? cast<NSDate>(root->valueForKey(TQMDateAddedKey)) : nullptr});
    }
    // The date counts only when the ranks are equal. Full ties answer false in both directions,
    // which std::stable_sort requires and which leaves them in fetch order.
    std::stable_sort(places.begin(), places.end(), [](const Place& first, const Place& second) {
        const NSComparisonResult byRank = compareMissingFirst(first.rank.get(), second.rank.get());
        return byRank != NSOrderedSame ? byRank == NSOrderedAscending
                                       : compareMissingFirst(first.added.get(), second.added.get()) == NSOrderedAscending;
    });
    std::vector<id> ordered;
    ordered.reserve(places.size());
    for (Place& place : places)
        ordered.push_back(std::move(place.project));
    return make<NSArray>(std::move(ordered));
}

// The project infos that match, in library order; empty when the fetch fails.
Ref<NSArray> fetchProjectInfos(TQMEditingContext* context, const std::function<Ref<NSPredicate>(NSString*)>& predicate) {
    VYVEntity* entity = VYVEntity_VYVEditingContext::entityForName_inEditingContext(TQMProjectInfoEntityName, context);
    if (!entity)
        return NSArray::array();
    Ref<VYVFetchRequest> request = make<VYVFetchRequest>();
    request->setEntity(entity);
    // The predicate is built here because only the entity knows the name of its primary key, which
    // the lookup by identifier needs.
    request->setPredicate(predicate(entity->primaryKeyAttribute()->name()).get());
    Ref<NSError> error;
    Ref<NSMutableArray> found = context->executeFetchRequest_error(request.get(), &error);
    if (!found)
        return NSArray::array();
    return inLibraryOrder(found);
}

// Scheduling and cancelling share this one selector, so a cancel matches the request made earlier.
const Selector& endSessionSelector() {
    static const Selector selector = VORN_SELECTOR(ReviewManager, _endReviewSessionIfNecessary);
    return selector;
}

}  // namespace

Ref<NSString> ReviewProjectIdentifier(NSObject* project) {
    return project ? cast<NSString>(project->valueForKey(TQMPersistentIdentifierKey).get()) : nullptr;
}

// Registered for every context, since no object is named; the handler compares the sender with the
// delegate's context each time, so that context need not exist yet.
ReviewManager::ReviewManager() : _projects(NSArray::array()), _seenProjectIdentifiers(NSMutableSet::set()) {
    NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
        this, [this](NSNotification* notification) { _editingContextObjectsDidChange(notification); },
        VYVEditingContextObjectsDidChangeNotification, nullptr);
}

// The observer block captures a bare this, so it must not outlive the manager.
ReviewManager::~ReviewManager() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

ReviewManager* ReviewManager::sharedReviewManager() {
    static ReviewManager* shared = [] {
        // The reference is given up on purpose: the shared manager lives until the process ends,
        // and its destructor does not run.
        return make<ReviewManager>().leakRef();
    }();
    return shared;
}

Ref<NSPredicate> ReviewManager::_needsReviewPredicate() {
    // The limit is exclusive and worked out on each call, so it moves on at midnight. At 15:00, a
    // project due at 20:00 today matches, while one due at 00:00 tomorrow does not.
    Ref<NSDate> tomorrow = beginningOfNextDay(NSDate::date().get());
    return VYVAndPredicates(VYVKeyPathIsTrue(TQMFolderEffectiveActiveKey).get(),
                            VYVKeyPathCompareToValue(TQMNextReviewDateKey, NSLessThanPredicateOperatorType, tomorrow.get())
                                .get());
}

Ref<NSPredicate> ReviewManager::_activeNeedsReviewPredicate() {
    return VYVAndPredicates(_needsReviewPredicate().get(),
                            VYVKeyPathCompareToValue(TQMStatusKey, NSInPredicateOperatorType,
                                                     NSArray::arrayWithObjects({TQMStatusActive, TQMStatusInactive}).get())
                                .get());
}

// Status plays no part here, unlike in the session's fetch, so a listed project that was just
// completed or dropped still counts while its folder and date match.
bool ReviewManager::projectNeedsReview(TQMProjectInfo* project) {
    if (!project || project->hasBeenDeletedOrInvalidated())
        return false;
    return _needsReviewPredicate()->evaluateWithObject(project);
}

// Sessions.

void ReviewManager::beginReviewSessionIfNecessary() {
    // A running session is left alone, because beginning again would forget the projects it has
    // seen.
    if (!_reviewSessionActive)
        beginReviewSession();
}

// The reset comes first because it empties the seen set. The identifier then joins that set before
// the fetch, which lists the project even if it is not due. The project in review is stored
// without telling the screens; a master registered later is given it on registration.
void ReviewManager::beginReviewSessionWithProjectIdentifier(NSString* identifier) {
    _beginReviewSession();
    updateReviewSessionWithProjectIdentifier(identifier);
    if (identifier)
        _projectInReview = _projectWithIdentifier(identifier);
}

void ReviewManager::_beginReviewSession() {
    _reviewSessionActive = true;
    _projectInReview = nullptr;
    _projects = NSArray::array();
    _seenProjectIdentifiers->removeAllObjects();
}

void ReviewManager::_endReviewSession() {
    _reviewSessionActive = false;
    _projectInReview = nullptr;
    _projects = NSArray::array();
    _seenProjectIdentifiers->removeAllObjects();
}

void ReviewManager::_scheduleConditionalEndReviewSession() {
    // Dropping the earlier request leaves at most one check waiting, however many screens change.
    // The zero delay puts the check after the current pass, so one screen can be swapped for
    // another without ending the session.
    NSObject_NSDelayedPerforming::cancelPreviousPerformRequestsWithTarget_selector_object(this, endSessionSelector(),
                                                                                          nullptr);
    performSelector_withObject_afterDelay(this, endSessionSelector(), nullptr, 0);
}

void ReviewManager::_endReviewSessionIfNecessary() {
    // Tested again when the request fires, since a screen may have registered in the meantime.
    if (_reviewSessionActive && !_currentReviewDetailController && !_currentReviewMasterController)
        _endReviewSession();
}

void ReviewManager::updateReviewSessionWithProjectIdentifier(NSString* identifier) {
    if (identifier)
        _seenProjectIdentifiers->addObject(identifier);
    updateReviewSession();
}

void ReviewManager::updateReviewSession() {
    TQMEditingContext* context = reviewEditingContext();
    if (!_reviewSessionActive || !context)
        return;
    // Comes before the fetch, so that the query runs after waiting edits have been processed.
    context->processPendingChanges();
    Ref<NSSet> seen = cast<NSSet>(_seenProjectIdentifiers->copy());
    Ref<NSArray> found = fetchProjectInfos(context, [&seen](NSString* primaryKey) {
        Ref<NSPredicate> due = _activeNeedsReviewPredicate();
        // With nothing seen yet, the due test stands alone. Otherwise seen projects are added to
        // it: if A was just marked reviewed and B is due, the fetch returns both.
        if (seen->count() == 0)
            return due;
        return VYVOrPredicates(
            due.get(), VYVKeyPathCompareToValue(primaryKey, NSInPredicateOperatorType, seen->allObjects().get()).get());
    });
    // An unchanged list in the same order stops here, and the screens are not disturbed.
    if (found->isEqual(_projects.get()))
        return;
    _projects = found;
    // Recording each listed project is what keeps it in later fetches once it is no longer due.
    for (const id& project : *found)
        if (Ref<NSString> identifier = ReviewProjectIdentifier(project.get()))
            _seenProjectIdentifiers->addObject(identifier.get());
    // With no project in review, only the list is refreshed; an update does not choose a first
    // project by itself.
    if (!_projectInReview || _projects->containsObject(_projectInReview.get())) {
        _propagateReviewSession();
        return;
    }
    // Cleared first, so the search below starts at the top of the new list. The master has that
    // list before it is asked to select from it.
    _projectInReview = nullptr;
    _propagateReviewSession();
    selectNextUnreviewedProjectForReview();
}

void ReviewManager::_propagateReviewSession() {
    if (_currentReviewMasterController)
        _currentReviewMasterController->setReviewProjects(_projects.get());
}

// Choosing projects.

void ReviewManager::selectProjectForReview(TQMProjectInfo* project) {
    // The caller may pass a project that only the session's own list keeps alive, and a screen's
    // response could replace that list. This reference lasts until both screens have been told.
    // Null is passed on to them as no project.
    Ref<TQMProjectInfo> hold = project;
    _projectInReview = project;
    if (_currentReviewMasterController)
        _currentReviewMasterController->selectReviewProject(project);
    if (_currentReviewDetailController)
        _currentReviewDetailController->setReviewProject(project);
}

void ReviewManager::selectProjectForReviewWithProjectIdentifier(NSString* identifier) {
    for (const id& object : *_projects) {
        auto* project = cast<TQMProjectInfo>(object.get());
        if (project && identifier && identifier->isEqual(ReviewProjectIdentifier(project).get())) {
            selectProjectForReview(project);
            // Leaves the loop at once, since the selection calls out to screens that could replace
            // the list being walked. An unknown or null identifier changes nothing.
            return;
        }
    }
}

void ReviewManager::selectNextUnreviewedProjectForReview() {
    const NSUInteger count = _projects->count();
    NSUInteger current = _projectInReview ? _projects->indexOfObject(_projectInReview.get()) : NSNotFound;
    // Starting from the last index makes the first step land on index 0. In an empty list the
    // subtraction wraps, but the loop below does not run, so nothing is divided by zero.
    if (current == NSNotFound)
        current = count - 1;
    TQMProjectInfo* chosen = nullptr;
    // Goes once round the list and tries the current project last. With four projects and index 2
    // current, it tries 3, 0, 1, 2; a project that is the only one due is therefore chosen again.
    for (NSUInteger step = 1; step <= count && !chosen; ++step) {
        auto* candidate = cast<TQMProjectInfo>(_projects->objectAtIndex((current + step) % count));
        if (projectNeedsReview(candidate))
            chosen = candidate;
    }
    // When nothing is due this is null, which clears the project in review and tells both screens.
    selectProjectForReview(chosen);
}

// Covers the session's list only, leaving out the projects that stay listed after their review.
NSUInteger ReviewManager::countOfProjectsNeedingReview() {
    NSUInteger count = 0;
    for (const id& project : *_projects)
        if (projectNeedsReview(cast<TQMProjectInfo>(project.get())))
            ++count;
    return count;
}

void ReviewManager::markProjectReviewed(TQMProjectInfo* project) {
    if (!project)
        return;
    project->setLastReviewDate(NSDate::date().get());
    AppController* app = AppController_Common::appController();
    if (app)
        app->saveTransactionIfNeeded();
    // The undo manager the change was registered with: the delegate's, once its store is open.
    if (NSUndoManager* undo = project->editingContext() ? project->editingContext()->undoManager() : nullptr)
        undo->setActionName(AppLocalizedString(NS("Mark Reviewed")).get());
    // Comes after the new date is set, so the due test sees the project as changed.
    selectNextUnreviewedProjectForReview();
}

// Accessors.

void ReviewManager::setProjects(NSArray* projects) {
    // The copy shields the session from later changes to the caller's array. Null becomes an empty
    // array because other methods walk the list without a null check. The screens are not told.
    _projects = projects ? cast<NSArray>(projects->copy()) : NSArray::array();
}

// Only stores the project; selectProjectForReview also informs the screens.
void ReviewManager::setProjectInReview(TQMProjectInfo* project) { _projectInReview = project; }

void ReviewManager::retainScreen(NSObject* screen, Ref<NSObject>& slot) { slot = screen; }

void ReviewManager::setCurrentReviewDetailController(ReviewDetailController* controller) {
    if (controller == _currentReviewDetailController)
        return;
    // The plain pointer changes before the hold does, so if letting go of the old screen destroys
    // it, the manager no longer points to it. Unlike a new master, a new detail is not sent the
    // project in review here.
    _currentReviewDetailController = controller;
    retainScreen(dynamic_cast<NSObject*>(controller), _detailHold);
    _scheduleConditionalEndReviewSession();
}

void ReviewManager::setCurrentReviewMasterController(ReviewMasterController* controller) {
    if (controller == _currentReviewMasterController)
        return;
    _currentReviewMasterController = controller;
    retainScreen(dynamic_cast<NSObject*>(controller), _masterHold);
    if (controller) {
        // The list goes first, so the project selected next can be found in it.
        controller->setReviewProjects(_projects.get());
        if (_projectInReview)
            controller->selectReviewProject(_projectInReview.get());
    }
    _scheduleConditionalEndReviewSession();
}

// Asks the database rather than the session's list, so it also finds projects that are not due.
// Null when nothing matches.
TQMProjectInfo* ReviewManager::_projectWithIdentifier(NSString* identifier) {
    TQMEditingContext* context = reviewEditingContext();
    if (!context || !identifier)
        return nullptr;
    Ref<NSArray> found = fetchProjectInfos(context, [identifier](NSString* primaryKey) {
        return VYVKeyPathCompareToValue(primaryKey, NSInPredicateOperatorType, NSArray::arrayWithObject(identifier).get());
    });
    return found->count() > 0 ? cast<TQMProjectInfo>(found->lastObject()) : nullptr;
}

void ReviewManager::_editingContextObjectsDidChange(NSNotification* notification) {
    TQMEditingContext* context = reviewEditingContext();
    if (!context || notification->object() != static_cast<NSObject*>(context))
        return;
    NSDictionary* info = notification->userInfo();
    auto* deleted = info ? cast<NSSet>(info->objectForKey(VYVDeletedObjectsKey)) : nullptr;
    // Only deletions are handled here; inserted or edited projects reach the list through
    // updateReviewSession.
    if (!deleted)
        return;
    // Remembered before the pointer is cleared, because the choice of a successor waits until the
    // list is trimmed. If B is deleted from A, B, C while in review, the search starts at the top:
    // A if due, otherwise C.
    const bool removedInReview = _projectInReview && deleted->containsObject(_projectInReview.get());
    if (removedInReview)
        _projectInReview = nullptr;
    Ref<NSMutableArray> kept = NSMutableArray::array();
    for (const id& project : *_projects)
        if (!deleted->containsObject(project.get()))
            kept->addObject(project.get());
    // Projects are only ever left out of the new array, so comparing counts is enough to detect a
    // change.
    if (kept->count() != _projects->count()) {
        _projects = kept.get();
        _propagateReviewSession();
        if (removedInReview)
            selectNextUnreviewedProjectForReview();
    } else if (removedInReview) {
        // Reached when the deleted project was in review but not in the list, which
        // setProjectInReview allows; a successor is still chosen.
        _propagateReviewSession();
        selectNextUnreviewedProjectForReview();
    }
}
