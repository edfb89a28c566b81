// The saved navigation state and the operations that point the whole window at one object: the
// lists of the sidebar's interior stack and of the content stack are written as controller
// archives into "SavedNavigationState" and rebuilt from it when a database opens. The stored
// value is outside input: anything but a dictionary of arrays counts as nothing saved, and an
// archive of a class that is not a registered screen ends its stack there.
#include "app/Classes/AppController.h"

#include "app/Classes/ArchivingViewController.h"
#include "app/Classes/AppLocalizedString.h"
#include "app/Classes/HomeController.h"
#include "app/Classes/InteriorNavigationController.h"
#include "app/Classes/LibraryController.h"
#include "app/Classes/PlaceholderViewControllers.h"
#include "app/Classes/SidebarContainerViewController.h"
#include "app/Classes/VornContentViewController.h"
#include "app/Classes/VornSidebarViewController.h"
#include "app/Controllers/InboxController.h"
#include "app/Controllers/OutlineController.h"
#include "app/Controllers/ReviewController.h"
#include "app/Controllers/ReviewManager.h"
#include "app/Controllers/ReviewSidebarController.h"
#include "model/TQMContext.h"
#include "model/TQMFolder.h"
#include "model/TQMModelKeys.h"
#include "model/TQMProjectInfo.h"
#include "model/TQMTask.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSUserDefaults.h"
#include "sync/XMLData/XMLDataStore.h"

// Registers three navigation methods under their selector names, then saves, restores and
// redirects the two stacks of the window. Saving and restoring meet only in the user defaults,
// while the methods that focus on an object build fresh screens and replace what is shown. Nearly
// everything goes through _sidebarContainerViewController(), which makes the container on demand,
// and the container's view is loaded before its interior stack is changed. Restoring falls back to
// the inbox when it leaves no real content screen, and focusing on a null object also ends there.
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool navigationOperationsRegistered =
    registerMethod<&AppController::navigateToDetailsForModelObject>(AppController::classObject(),
                                                                   "navigateToDetailsForModelObject:") &&
    registerMethod<&AppController::focusOnContainer>(AppController::classObject(), "focusOnContainer:") &&
    registerMethod<&AppController::openReviewControllerWithProject>(AppController::classObject(),
                                                                    "openReviewControllerWithProject:");
VORN_LOAD_TIME_REGISTRATION_END

namespace {

// The two stacks are stored under separate keys, so either can be missing from the saved
// dictionary while the other is still restored.
inline constexpr NSString* SidebarStateKey = NS("Sidebar");
inline constexpr NSString* ContentStateKey = NS("Content");

// Turns view animations off for its life and restores the setting after.
struct WithoutViewAnimations {
    // The old setting is read in the initializer, before the body switches animations off.
    // Instances therefore nest: an inner one records false and puts false back, and the outer one
    // then restores the value from before both.
    WithoutViewAnimations() : wasEnabled(UIView::areAnimationsEnabled()) { UIView::setAnimationsEnabled(false); }
    ~WithoutViewAnimations() { UIView::setAnimationsEnabled(wasEnabled); }
    bool wasEnabled;
};

}  // namespace

// Gives null only when there is no sidebar. Otherwise the container is found in the sidebar's
// stack, or a new one is made, set as the sole screen of that stack and handed to the sidebar, so
// calling this can change the sidebar.
SidebarContainerViewController* AppController::_sidebarContainerViewController() {
    VornSidebarViewController* sidebar = _sidebarViewController.get();
    if (!sidebar)
        return nullptr;
    if (cast<SidebarContainerViewController>(sidebar->topViewController()))
        return cast<SidebarContainerViewController>(sidebar->viewControllers()->objectAtIndex(0));
    Ref<SidebarContainerViewController> container = make<SidebarContainerViewController>();
    sidebar->setViewControllers_animated(NSArray::arrayWithObject(container.get()).get(), false);
    sidebar->setContainer(container.get());
    return sidebar->container();
}

void AppController::_saveNavigationState() {
    if (!_dataStore)
        return;
    Ref<NSMutableDictionary> state = NSMutableDictionary::dictionary();
    SidebarContainerViewController* container = _sidebarContainerViewController();
    // Both lists are archived only once the container's view is loaded. Before that the state
    // stays an empty dictionary, and the test also keeps a save from loading the view itself.
    if (container && container->isViewLoaded()) {
        if (InteriorNavigationController* interior = container->interiorNavigationController())
            state->setObject_forKey(
                ArchivingViewController::archiveStateForViewControllers(interior->viewControllers().get()).get(),
                SidebarStateKey);
        if (_contentViewController)
            state->setObject_forKey(
                ArchivingViewController::archiveStateForViewControllers(_contentViewController->viewControllers().get())
                    .get(),
                ContentStateKey);
    }
    // A state equal to the one stored is not written again: each write forces the whole
    // preferences file to the disk, and the state is saved before every incorporation of pulled
    // changes, mostly unchanged.
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    Ref<NSObject> stored = defaults->objectForKey(AppControllerSavedNavigationStateKey);
    if (!stored || !stored->isEqual(state.get()))
        defaults->setObject_forKey(state.get(), AppControllerSavedNavigationStateKey);
    defaults->synchronize();
}

void AppController::_reloadNavigationState() {
    // Runs ahead of the early returns, so the review session is brought up to date even when no
    // stack is restored.
    ReviewManager::sharedReviewManager()->updateReviewSession();
    // A launch by an object link or a local notification has its own destination, so the saved
    // screens are not put in its place.
    if (_startupObjectLinkURL || _startupLocalNotification)
        return;
    SidebarContainerViewController* container = _sidebarContainerViewController();
    if (!container)
        return;
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    id stored = defaults->objectForKey(AppControllerSavedNavigationStateKey);
    if (auto* saved = cast<NSDictionary>(stored.get())) {
        Ref<NSArray> sidebar =
            ArchivingViewController::viewControllersFromArchiveState(cast<NSArray>(saved->objectForKey(SidebarStateKey)));
        if (sidebar->count() > 0) {
            // Called for its side effect: asking for the view loads it, before the interior stack
            // is fetched and filled on the next line.
            container->view();
            container->interiorNavigationController()->setViewControllers_animated(sidebar.get(), false);
        }
        Ref<NSArray> content =
            ArchivingViewController::viewControllersFromArchiveState(cast<NSArray>(saved->objectForKey(ContentStateKey)));
        if (content->count() > 0 && _contentViewController) {
            // All screens but the last are set as the stack and the last one is then pushed. A
            // saved list of A, B, C is set as A, B and C is pushed; a list of one sets an empty
            // stack and pushes that one screen.
            Ref<NSMutableArray> below = NSMutableArray::arrayWithArray(content.get());
            below->removeLastObject();
            _contentViewController->setViewControllers_animated(below.get(), false);
            _contentViewController->pushViewController_animated(cast<UIViewController>(content->lastObject()), false);
        }
    }
    // Read only after the restore, so it tells what the restore really produced. No screen or the
    // placeholder leads to the inbox; an inbox that was restored needs just its button marked,
    // since opening it again would be redundant.
    UIViewController* top = _contentViewController ? _contentViewController->topViewController() : nullptr;
    if (!top || cast<OutlinePlaceholderViewController>(top))
        container->openInbox(nullptr);
    else if (cast<InboxController>(top))
        container->setInboxButtonSelected(true);
    if (_sidebarViewController)
        _sidebarViewController->updateOutlineWithAnimation(false);
    // Reached only when the method runs to its end; the early returns above leave the flag as it
    // was.
    _flags.isFirstReloadNavigationState = false;
}

// Restores only while the content side is empty or shows the placeholder, so a list the user is
// already looking at is not replaced.
void AppController::_reloadNavigationStateUnlessAListIsShown() {
    UIViewController* top = _contentViewController ? _contentViewController->topViewController() : nullptr;
    if (!top || cast<OutlinePlaceholderViewController>(top))
        _reloadNavigationState();
}

void AppController::_removeSavedNavigationState() {
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    defaults->removeObjectForKey(AppControllerSavedNavigationStateKey);
    defaults->synchronize();
}

void AppController::_updateReviewSession() { ReviewManager::sharedReviewManager()->updateReviewSession(); }

// Finds the object's parent by its type, then rebuilds the sidebar as the path down to the list
// that holds the object, selects it there and makes its outline the only content screen. Objects
// other than contexts, projects, folders and null are ignored.
void AppController::focusOnContainer(NSObject* object) {
    id parent;
    bool projectsAtTopLevel = false;
    if (auto* context = cast<TQMContext>(object)) {
        parent = context->valueForKey(TQMParentKey);
    } else if (auto* project = cast<TQMProjectInfo>(object)) {
        parent = project->valueForKey(TQMFolderKey);
        projectsAtTopLevel = true;
    } else if (auto* folder = cast<TQMFolder>(object)) {
        parent = folder->valueForKey(TQMParentKey);
        projectsAtTopLevel = true;
    } else if (!object) {
        // Null is a valid request and means the inbox. It arrives here from
        // navigateToDetailsForModelObject() when an action has no containing project.
        if (SidebarContainerViewController* container = _sidebarContainerViewController())
            container->openInbox(nullptr);
        return;
    } else {
        return;
    }
    SidebarContainerViewController* container = _sidebarContainerViewController();
    if (!container || !_contentViewController)
        return;
    // Must stay alive to the end of the method: its destructor turns animations back to their
    // earlier setting after the last stack change.
    WithoutViewAnimations quiet;
    container->view();
    InteriorNavigationController* interior = container->interiorNavigationController();
    interior->popToRootViewControllerAnimated(false);
    // For a project P in folder B inside folder A, the parent is B and the ancestors are A alone.
    // The pushes are the top-level list, the list of A, and below this block the list of B with P
    // selected. With no parent the block is skipped and the list made below, given null, is itself
    // the top-level one.
    if (parent) {
        // The parent's ancestors, outermost first, each under the top-level list.
        std::vector<id> ancestors;
        // The walk goes from inner to outer, and inserting at the front turns the order round for
        // pushing. The limit of 10000 ends the loop even if the parent links form a cycle.
        for (id above = parent->valueForKey(TQMParentKey); above && ancestors.size() < 10000;
             above = above->valueForKey(TQMParentKey))
            ancestors.insert(ancestors.begin(), above);
        interior->pushViewController_animated(make<LibraryController>(nullptr, projectsAtTopLevel).get(), false);
        for (const id& ancestor : ancestors)
            interior->pushViewController_animated(make<LibraryController>(ancestor.get(), projectsAtTopLevel).get(),
                                                  false);
    }
    Ref<LibraryController> list = make<LibraryController>(parent.get(), projectsAtTopLevel);
    interior->pushViewController_animated(list.get(), false);
    list->selectObjectWithPersistentId(cast<NSString>(object->valueForKey(TQMPersistentIdentifierKey).get()));
    // Keeps the row just selected from being cleared when the list's view appears.
    list->clearsSelectionOnViewWillAppear = false;
    Ref<OutlineController> outline = make<OutlineController>();
    outline->setShowProjectsAtTopLevel(projectsAtTopLevel);
    outline->setTopLevelObject(object);
    _contentViewController->setRootViewController_animated(outline.get(), false);
}

// An action has no list of its own in the sidebar, so the project that contains it is focused
// instead; other objects go through unchanged.
void AppController::navigateToDetailsForModelObject(NSObject* object) {
    if (auto* action = cast<TQMTask>(object))
        focusOnContainer(action->valueForKey(TQMContainingProjectInfoKey).get());
    else
        focusOnContainer(object);
}

void AppController::openReviewControllerWithProject(TQMProjectInfo* project) {
    if (!_contentViewController)
        return;
    // A review screen already on top is kept as it is. A new one starts from an empty archive
    // dictionary and is shown only if that succeeds; the sidebar is handled either way.
    if (!cast<ReviewController>(_contentViewController->topViewController())) {
        Ref<ReviewController> review = make<ReviewController>();
        if (review->initWithArchiveDictionary(NSDictionary::dictionary().get()))
            _contentViewController->setRootViewController_animated(review.get(), false);
    }
    SidebarContainerViewController* container = _sidebarContainerViewController();
    if (container) {
        container->view();
        InteriorNavigationController* interior = container->interiorNavigationController();
        UIViewController* top = interior->topViewController();
        // Three cases: from the home screen the review list is pushed with animation, a review
        // list already on top is just refreshed, and from deeper screens the stack is cut to its
        // root plus a new review list. Home, folder list, project list thus becomes home, review
        // list, and going back leads straight home.
        if (top && top == container->homeController()) {
            interior->pushViewController_animated(make<ReviewSidebarController>().get(), true);
        } else if (auto* reviewList = cast<ReviewSidebarController>(top)) {
            reviewList->updateOutlineWithAnimation(false);
        } else {
            Ref<NSMutableArray> stack = NSMutableArray::array();
            if (Ref<NSArray> current = interior->viewControllers(); current->count() > 0)
                stack->addObject(current->objectAtIndex(0));
            stack->addObject(make<ReviewSidebarController>().get());
            interior->setViewControllers_animated(stack.get(), false);
        }
    }
    // Done after the screens are set up. A null project opens the review and leaves the choice of
    // project alone.
    if (project)
        ReviewManager::sharedReviewManager()->selectProjectForReview(project);
}
