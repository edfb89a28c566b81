// The list screen's life, archive and the three steps from the model to the sections. The table's
// answers are in OutlineControllerTable.cpp, the toolbar and picker in OutlineControllerToolbar.cpp,
// the view, layout and placeholder in OutlineControllerLayout.cpp.
#include "app/Controllers/OutlineController.h"

#include <unordered_set>
#include <vector>

#include "app/Classes/AppController.h"
#include "app/Classes/AppLocalizedString.h"
#include "app/Classes/Editors/ItemEditor.h"
#include "app/Classes/Editors/OptionPickerController.h"
#include "app/Classes/VornContentViewController.h"
#include "app/Controllers/ActionCell.h"
#include "app/Controllers/FlattenedSection.h"
#include "model/TQMContext.h"
#include "model/TQMDataStoreCaches.h"
#include "model/TQMFolder.h"
#include "model/TQMProjectInfo.h"
#include "model/TQMQualifiedRelationshipCacheManager.h"
#include "model/TQMRankSortDescriptors.h"
#include "platform/Foundation/KeyValueCoding.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSLocale.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSNumber.h"

VORN_DEFINE_CLASS(OutlineController, VornViewController)
VORN_REGISTER_RESTORABLE_SCREEN(OutlineController)
VORN_PROPERTIES(OutlineController,
                VORN_PROPERTY(topLevelObject, &OutlineController::topLevelObject, &OutlineController::setTopLevelObject),
                VORN_READONLY_PROPERTY(outlineNodes, &OutlineController::outlineNodes),
                VORN_READONLY_PROPERTY(flattenedSections, &OutlineController::flattenedSections))

inline constexpr NSString* OutlineArchiveShowsProjectsAtTopLevelKey = NS("showsProjectsAtTopLevel");
inline constexpr NSString* OutlineArchiveFirstVisibleItemKey = NS("firstVisibleItem");

namespace {

// The "+" button's operation is declared by every screen's protocol, which is not an object.
void sendPlusButton(OutlineController* self, NSObject* sender) { self->plusButton(sender); }

}  // namespace

// The registrations form one && chain run at load time: one that returns false ends it, and the
// names after it stay unregistered. Each string has to match what senders use, including one colon
// per argument.
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool outlineActionsRegistered =
    registerMethod<&OutlineController::viewButton>(OutlineController::classObject(), "viewButton:") &&
    registerMethod<&OutlineController::viewStylePicked>(OutlineController::classObject(), "viewStylePicked:") &&
    registerMethod<&sendPlusButton>(OutlineController::classObject(), "plusButton:") &&
    registerMethod<&OutlineController::newFolder>(OutlineController::classObject(), "newFolder:") &&
    registerMethod<&OutlineController::newProject>(OutlineController::classObject(), "newProject:") &&
    registerMethod<&OutlineController::newContext>(OutlineController::classObject(), "newContext:") &&
    registerMethod<&OutlineController::newAction>(OutlineController::classObject(), "newAction:") &&
    registerMethod<&OutlineController::canPasteActionCell>(OutlineController::classObject(), "canPasteActionCell") &&
    registerMethod<&OutlineController::copyActionCell>(OutlineController::classObject(), "copyActionCell:") &&
    registerMethod<&OutlineController::cutActionCell>(OutlineController::classObject(), "cutActionCell:") &&
    registerMethod<&OutlineController::pasteActionCell>(OutlineController::classObject(), "pasteActionCell:") &&
    registerMethod<&OutlineController::pasteActionIntoInbox>(OutlineController::classObject(), "pasteActionIntoInbox") &&
    registerMethod<&OutlineController::pasteActionIntoProject>(OutlineController::classObject(), "pasteActionIntoProject:") &&
    registerMethod<&OutlineController::showQuickEntry>(OutlineController::classObject(), "showQuickEntry:") &&
    registerMethod<&OutlineController::_actionCheckedByView>(OutlineController::classObject(), "_actionCheckedByView:") &&
    registerMethod<&OutlineController::beginSearch>(OutlineController::classObject(), "beginSearch:") &&
    registerMethod<&OutlineController::updateOutlineAnimationDidStop_finished_context>(
        OutlineController::classObject(), "updateOutlineAnimationDidStop:finished:context:");
VORN_LOAD_TIME_REGISTRATION_END

namespace {

// Null when there is no application delegate, so each caller tests the result before using it.
AppController* application() { return AppController_Common::appController(); }

// The copy detaches the stored list from the caller's array; updateOutlineNodes, for one, hands
// over the mutable array it has just filled. Null stays null.
Ref<NSArray> copiedArray(NSArray* array) { return array ? cast<NSArray>(array->copy()) : nullptr; }

}  // namespace

// Both lists start as empty arrays rather than null, so a reader that comes before the first
// rebuild finds a count of zero.
OutlineController::OutlineController()
    : _outlineNodes(NSArray::array()),
      _flattenedSections(NSArray::array()),
      _cachedHeaderViews(NSMutableDictionary::dictionary()),
      _cachedFooterViews(NSMutableDictionary::dictionary()) {
    _observeNotifications();
}

// The observers, the popover, the search bar and the table all point back here without owning the
// screen. The views may outlive it when something else holds them, so each back pointer is cut to
// keep a late callback from reaching a destroyed object.
OutlineController::~OutlineController() {
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    if (_viewPickerPopover)
        _viewPickerPopover->setDelegate(nullptr);
    if (_searchBar)
        _searchBar->setDelegate(nullptr);
    if (_tableView) {
        _tableView->setDelegate(nullptr);
        _tableView->setDataSource(nullptr);
    }
}

void OutlineController::_observeNotifications() {
    // Both closures capture a bare this, which is valid only because the destructor removes every
    // observer registered under this same pointer. Observing starts with construction, so a
    // notification can arrive before the view is loaded.
    NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
        this, [this](NSNotification* notification) { _localeDidChange(notification); },
        NSCurrentLocaleDidChangeNotification, nullptr);
    NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
        this, [this](NSNotification* notification) { itemEditorWillAppear(notification); },
        ItemEditorWillAppearNotification, nullptr);
}

OutlineController* OutlineController::currentOutline() {
    AppController* app = application();
    VornContentViewController* content = app ? app->contentViewController() : nullptr;
    UIViewController* top = content ? content->topViewController() : nullptr;
    if (auto* outline = cast<OutlineController>(top))
        return outline;
    // The container is a separate base class beside the view controller, so it is reached by a
    // sideways dynamic_cast. A null top controller fails both tests and ends in the null return.
    if (auto* container = dynamic_cast<OutlineControllerContainer*>(top))
        return container->outlineController();
    return nullptr;
}

// Archive.

NSString* OutlineController::objectPropertyNameForArchiveDictionary() { return NS("topLevelObject"); }

// A folder, a context or a project, or a string for the actions without a context: the lists
// take any other object for a project.
bool OutlineController::acceptsArchivedTarget(NSObject* value) {
    // Null is accepted because a list without a top-level object is valid: currentTopLevelObjects
    // then shows the whole library or all contexts, depending on _showProjectsAtTopLevel.
    return !value || cast<TQMFolder>(value) || cast<TQMContext>(value) || cast<TQMProjectInfo>(value) ||
           cast<NSString>(value);
}

bool OutlineController::initWithArchiveDictionary(NSDictionary* archive) {
    if (!VornViewController::initWithArchiveDictionary(archive))
        return false;
    // archiveDictionary writes this key only when the flag is on, so a missing entry, like one
    // that is not a number, reads as false.
    auto* shows = cast<NSNumber>(archive->objectForKey(OutlineArchiveShowsProjectsAtTopLevelKey));
    _showProjectsAtTopLevel = shows && shows->boolValue();
    _setFirstVisibleItemIdentifierPath_animated(cast<NSArray>(archive->objectForKey(OutlineArchiveFirstVisibleItemKey)),
                                                false);
    return true;
}

Ref<NSMutableDictionary> OutlineController::archiveDictionary() {
    Ref<NSMutableDictionary> archive = VornViewController::archiveDictionary();
    // Without an archive from the base class there is nothing to add to, and the null is passed
    // on.
    if (!archive)
        return nullptr;
    if (_showProjectsAtTopLevel)
        archive->setObject_forKey(NSNumber::numberWithBool(true), OutlineArchiveShowsProjectsAtTopLevelKey);
    if (Ref<NSArray> firstVisible = _firstVisibleItemIdentifierPath())
        archive->setObject_forKey(firstVisible, OutlineArchiveFirstVisibleItemKey);
    return archive;
}

// Lifecycle.

void OutlineController::viewWillAppear(bool animated) {
    // The flag is lowered by a destructor, so it also falls if a step below throws. It stays up
    // through the base class call at the end, since the guard is destroyed only on leaving the
    // method.
    struct Clear {
        OutlineController* owner;
        ~Clear() { owner->_outlineControllerFlags.inViewWillAppear = false; }
    } clear{this};
    _outlineControllerFlags.inViewWillAppear = true;
    // Called for its side effect: it loads the view if needed, so the table and placeholder exist
    // before the steps below use them.
    view();
    // The order matters: the table answers from the sections, so they are rebuilt before the
    // reload, and a scroll position can only be restored once the rows are there.
    _updateFlattenedSections();
    _reloadDataForTableView();
    _restoreSavedScrollPosition();
    VornViewController::viewWillAppear(animated);
}

void OutlineController::viewWillDisappear(bool animated) {
    VornViewController::viewWillDisappear(animated);
    // An active search makes shouldAutoSyncNow and shouldApplyAutomaticChanges answer false;
    // ending it here keeps a list that has left the screen from holding them back.
    if (_searchController)
        _searchController->setActive(false);
    _saveScrollPosition();
    dismissModalPickers(false);
}

void OutlineController::willRotateToInterfaceOrientation_duration(UIInterfaceOrientation orientation,
                                                                  NSTimeInterval duration) {
    VornViewController::willRotateToInterfaceOrientation_duration(orientation, duration);
    dismissModalPickers(false);
    layoutForOrientation(orientation);
    // A rotation with a duration of zero moves the placeholder without animation.
    layoutPlaceholderViewForOrientation_animated_duration(orientation, duration > 0, duration);
}

bool OutlineController::shouldAutoSyncNow() { return !(_searchController && _searchController->isActive()); }

bool OutlineController::shouldApplyAutomaticChanges() { return !(_searchController && _searchController->isActive()); }

void OutlineController::_localeDidChange(NSNotification*) {
    // A plain reload is enough, as the sections themselves are kept. With no view loaded nothing
    // is lost, because viewWillAppear reloads the table anyway.
    if (isViewLoaded())
        _reloadDataForTableView();
}

// View styles.

NSInteger OutlineController::viewStyle() {
    AppController* app = application();
    if (!app)
        return AppViewStyleRemaining;
    // The answer depends on a flag that currentTopLevelObjects may turn on, so a style read before
    // that call can belong to the other kind of list.
    return _showProjectsAtTopLevel ? app->projectViewStyle() : app->contextViewStyle();
}

void OutlineController::setViewStyle(NSInteger style) {
    AppController* app = application();
    if (!app)
        return;
    if (_showProjectsAtTopLevel)
        app->setProjectViewStyle(style);
    else
        app->setContextViewStyle(style);
}

// The three steps.

Ref<NSArray> OutlineController::currentTopLevelObjects() {
    AppController* app = application();
    NSObject* top = _topLevelObject;
    // This test has to come first: a deleted object still passes the type casts below and would be
    // asked for its contents. The list becomes empty instead.
    if (auto* object = cast<TQMObject>(top); object && object->hasBeenDeletedOrInvalidated())
        return NSArray::array();
    if (auto* folder = cast<TQMFolder>(top)) {
        // Picking the objects also settles the kind of list: from here on viewStyle, the
        // placeholder texts and canPasteActionCell follow the project side.
        _showProjectsAtTopLevel = true;
        return app ? app->matchingChildrenForParentFolder(folder) : NSArray::array();
    }
    if (auto* context = cast<TQMContext>(top)) {
        Ref<NSMutableArray> objects = NSMutableArray::array();
        _addSectionsForContext_toArray(context, objects);
        return objects;
    }
    // Only the type counts; the string's text is not looked at. The node is returned ready made,
    // and updateOutlineNodes takes it without wrapping it again.
    if (cast<NSString>(top)) {
        Ref<OutlineNode> node = make<NoContextOutlineNode>(this);
        return NSArray::arrayWithObject(node);
    }
    if (top) {
        if (cast<TQMProjectInfo>(top))
            _showProjectsAtTopLevel = true;
        return NSArray::arrayWithObject(top);
    }
    // With no top-level object the flag decides: a null parent folder asks for the top of the
    // library, while the null context below starts the walk over all contexts.
    if (_showProjectsAtTopLevel)
        return app ? app->matchingChildrenForParentFolder(nullptr) : NSArray::array();
    Ref<NSMutableArray> objects = NSMutableArray::array();
    _addSectionsForContext_toArray(nullptr, objects);
    return objects;
}

void OutlineController::_addSectionsForContext_toArray(TQMContext* start, NSMutableArray* array) {
    AppController* app = application();
    TQMDataStoreCaches* caches = app ? app->caches() : nullptr;
    if (!app || !caches)
        return;
    // Depth first through a stack of contexts still to visit, children pushed in reverse so they
    // come out in rank order; a context met twice (a cycle left by synced edits) is walked once.
    const NSInteger style = viewStyle();
    std::vector<Ref<TQMContext>> stack;
    std::unordered_set<TQMContext*> visited;
    // A null start is a valid visit, and the stack is empty at that moment, so a separate flag
    // lets the first pass through. Null is never pushed later, so the section for actions without
    // a context can appear at most once.
    bool visitStart = true;
    while (visitStart || !stack.empty()) {
        Ref<TQMContext> context;
        if (visitStart)
            context = start;
        else {
            context = std::move(stack.back());
            stack.pop_back();
        }
        visitStart = false;
        if (context && !visited.insert(context.get()).second)
            continue;
        if (!context) {
            // The group without a context needs at least one task under every style, even the one
            // that shows all.
            Ref<NSArray> withoutContext = app->tasksInContext(nullptr);
            if (withoutContext && withoutContext->count() > 0)
                array->addObject(make<NoContextOutlineNode>(this));
        } else if (style == AppViewStyleAll || context.get() == _topLevelObject.get()) {
            // The style for all items keeps contexts without tasks, and the context the screen was
            // opened on is kept under any style, so its own section does not vanish when its last
            // task goes.
            array->addObject(context);
        } else if (Ref<NSArray> tasks = app->tasksInContext(context); tasks && tasks->count() > 0) {
            // A context without tasks is left out here, but its children are still pushed below,
            // so a filled child of an empty parent is listed.
            array->addObject(context);
        }
        Ref<NSMutableArray> children = caches->allContextCacheManager()->allObjectsForSourceObject_sortedUsingDescriptors(
            context.get(), TQMRankSortDescriptors());
        if (!children)
            continue;
        // Say the roots are A and B, and A has the child A1. B then A are pushed; A is popped and
        // pushes A1; A1 is popped next and B last, which gives A, A1, B.
        const auto& objects = children->objects();
        for (auto child = objects.rbegin(); child != objects.rend(); ++child)
            if (auto* childContext = cast<TQMContext>(child->get()))
                stack.push_back(childContext);
    }
}

void OutlineController::updateOutlineNodes() {
    updateModel();
    Ref<NSArray> objects = currentTopLevelObjects();
    // Done for all objects at once and before the loop, because the nodes made there load their
    // rows from these projects.
    OutlineNode::prepareActionCachesOfProjects(objects);
    Ref<NSMutableArray> nodes = NSMutableArray::array();
    for (const id& object : objects->objects()) {
        if (cast<OutlineNode>(object.get()))
            nodes->addObject(object);
        else
            nodes->addObject(make<OutlineNode>(this, object.get(), nullptr));
    }
    setOutlineNodes(nodes);
    // The class is compared for equality, so a subclass that runs this method gets its nodes but
    // keeps its own placeholder text.
    if (objectClass() != OutlineController::classObject())
        return;
    // The view style is the index itself, so the texts must stand in the order of the style
    // values: in a project list, value 2 picks "No remaining projects".
    static constexpr NSString* ProjectTexts[] = {NS("No next projects"), NS("No available projects"),
                                                 NS("No remaining projects"), NS("No projects")};
    static constexpr NSString* ActionTexts[] = {NS("No next actions"), NS("No available actions"),
                                                NS("No remaining actions"), NS("No actions")};
    // Read only now, since currentTopLevelObjects may have switched the list to projects and with
    // it the style that applies.
    const NSInteger style = viewStyle();
    // A style outside this range would read past the end of the table; the placeholder then keeps
    // the text it had.
    if (style >= AppViewStyleNext && style <= AppViewStyleAll)
        setPlaceholderText(AppLocalizedString((_showProjectsAtTopLevel ? ProjectTexts : ActionTexts)[style]));
}

void OutlineController::_updateFlattenedSections() {
    // Each step feeds the next: the nodes give the sections, and the section count decides whether
    // the placeholder shows. The placeholder comes last so that its text is already set.
    updateOutlineNodes();
    setFlattenedSections(FlattenedSection::sectionsForOutlineNodes(_outlineNodes));
    setPlaceholderViewVisible(_flattenedSections->count() == 0);
}

// Accessors.

void OutlineController::setOutlineNodes(NSArray* nodes) { _outlineNodes = copiedArray(nodes); }

void OutlineController::setFlattenedSections(NSArray* sections) { _flattenedSections = copiedArray(sections); }

void OutlineController::setPlaceholderText(NSString* text) {
    _placeholderText = text ? cast<NSString>(text->copy()) : nullptr;
}

void OutlineController::setPlaceholderView(UIView* view) {
    _placeholderView = view;
    // Every call drops the flag, so code that installs the standard placeholder through this
    // setter has to raise it afterwards, not before.
    _usingStandardPlaceholderView = false;
}

// What the "+" menu offers.

Ref<NSString> OutlineController::addActionDetailText() {
    NSObject* top = _topLevelObject;
    // The order of the tests protects the last one: cast<TQMObject>(top) is dereferenced only once
    // top is known to be a context or a project. Folders, strings and null return early.
    if (!(cast<TQMContext>(top) || cast<TQMProjectInfo>(top)) || cast<TQMObject>(top)->hasBeenDeletedOrInvalidated())
        return nullptr;
    static constexpr NSUInteger LongestName = 60;
    Ref<NSString> name = cast<NSString>(top->valueForKey(NS("hierarchicalName")).get());
    if (!name)
        return nullptr;
    // A name of 60 characters stays whole; one of 61 becomes its first 60 plus the ellipsis.
    if (name->length() > LongestName)
        name = name->substringToIndex(LongestName)->stringByAppendingString(NS(u"\u2026"));
    // The translated text serves as the format, so every translation must keep the one %@ that
    // takes the name.
    return NSString::stringWithFormat(AppLocalizedString(NS(u"in \u201c%@\u201d")).get(), name.get());
}

bool OutlineController::shouldShowAddAction() {
    NSObject* top = _topLevelObject;
    // The same condition as in addActionDetailText; the two must change together, or the menu
    // could offer an action without naming its place.
    return (cast<TQMContext>(top) || cast<TQMProjectInfo>(top)) && !cast<TQMObject>(top)->hasBeenDeletedOrInvalidated();
}

void OutlineController::showQuickEntry(NSObject*) {
    // Whatever is open over the list is put away before quick entry appears, and this happens even
    // when there is no application to show it.
    if (_viewPickerPopover)
        _viewPickerPopover->dismissPopoverAnimated(true);
    dismissModalPickers(true);
    if (AppController* app = application())
        app->showQuickEntry();
}
