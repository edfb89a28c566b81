/*
 * Builds the sidebar's rows of folders, projects or contexts and keeps them, the chosen row and
 * the navigation item in step with the model. reloadLibrary turns the top-level object into an
 * array of OutlineNodes, which the table callbacks then read by row number;
 * updateOutlineWithAnimation rebuilds that array and brings the table along, by a plain reload or
 * by inserting and deleting rows. The choice is kept as a persistent identifier rather than an
 * index path, so _restoreSelection can find its row again after a rebuild. Choosing a row or
 * tapping the title shows an OutlineController in the content area, and editing writes ranks or
 * deletions to the model, leaving the row array as it is until the next rebuild.
 */
#include "app/Classes/LibraryController.h"

#include <algorithm>

#include "app/Classes/AppController.h"
#include "app/Classes/AppLocalizedString.h"
#include "app/Classes/InteriorNavigationController.h"
#include "app/Classes/SidebarCellView.h"
#include "app/Classes/SidebarContainerViewController.h"
#include "app/Classes/SidebarLists.h"
#include "app/Classes/VornContentViewController.h"
#include "app/Controllers/OutlineController.h"
#include "app/Controllers/OutlineNode.h"
#include "app/Controllers/TableViewOperation.h"
#include "app/Views/SidebarDisclosureButton.h"
#include "app/Views/SidebarTitleButton.h"
#include "app/Views/VornLabel.h"
#include "model/NSArray+TQMExtensions.h"
#include "model/TQMContext.h"
#include "model/TQMDataStoreCaches.h"
#include "model/TQMEditingContext.h"
#include "model/TQMFolder.h"
#include "model/TQMModelKeys.h"
#include "model/TQMObject+Names.h"
#include "model/TQMProjectInfo.h"
#include "model/TQMQualifiedRelationshipCacheManager.h"
#include "model/TQMRankSortDescriptors.h"
#include "platform/Foundation/KeyValueCoding.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/QuartzCore/CATransaction.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/NSString+UIStringDrawing.h"
#include "platform/UIKit/UIBarButtonItem.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UIImage.h"
#include "platform/UIKit/UIImageView.h"
#include "platform/UIKit/UINavigationItem.h"
#include "ui-toolkit/Extensions/YJIAnimationWrappers.h"

// The three methods registered below are called by selector string, from the title button, the
// home button and the outline animation, so each string must match its use further down.
// topLevelObject is a named property because objectPropertyNameForArchiveDictionary answers with
// that name.
VORN_DEFINE_CLASS(LibraryController, UITableViewController)
VORN_REGISTER_RESTORABLE_SCREEN(LibraryController)
VORN_PROPERTIES(LibraryController,
                VORN_PROPERTY(topLevelObject, &LibraryController::topLevelObject, &LibraryController::setTopLevelObject))

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool libraryActionsRegistered =
    registerMethod<&LibraryController::focusOnTopLevel>(LibraryController::classObject(), "focusOnTopLevel:") &&
    registerMethod<&LibraryController::_navigateToRootViewController>(LibraryController::classObject(),
                                                                     "_navigateToRootViewController:") &&
    registerMethod<&LibraryController::updateOutlineAnimationDidStop_finished_context>(
        LibraryController::classObject(), "updateOutlineAnimationDidStop:finished:context:");
VORN_LOAD_TIME_REGISTRATION_END

namespace {

// Both keys are stored in archives: with a changed key, an existing archive restores without that
// value.
inline constexpr NSString* ShowsProjectsAtTopLevelKey = NS("showsProjectsAtTopLevel");
inline constexpr NSString* SelectedObjectKey = NS("SelectedObject");
// Identifies the row in selections and archives. It is not localized, unlike the row's title, so a
// stored choice still matches after a change of language.
inline constexpr NSString* NoContextIdentifier = NS("[No Context]");

AppController* application() { return AppController_Common::appController(); }

// The node's object as the library shows it: a model object, or the "No Context" text.
NSObject* representedObjectAt(NSArray* nodes, NSUInteger index) {
    // A null array or an index past the end gives null, so callers can pass a row number
    // unchecked; a negative row becomes a huge unsigned index and gives null too.
    auto* node = nodes && index < nodes->count() ? cast<OutlineNode>(nodes->objectAtIndex(index)) : nullptr;
    return node ? node->representedObject() : nullptr;
}

// Library rows show the "No Context" row as its own node; it needs no outline list to load.
class NoContextSidebarNode : public OutlineNode {
public:
    // The node's object is the localized text itself, an NSString. The casts to model classes
    // therefore fail for this row, and that is what keeps it from being edited, ranked or deleted.
    NoContextSidebarNode() : OutlineNode(Unloaded(), nullptr, AppLocalizedString(NS("No Context")).get(), nullptr, false, nullptr) {
        setPersistentIdentifier(NoContextIdentifier);
    }
};

}  // namespace

Ref<UIBarButtonItem> LibraryController::newHomeRightBarButtonItemWithTarget_action(NSObject* target, SEL action) {
    return sidebar_lists::newHomeRightBarButtonItem(target, action);
}

// The node array starts empty, not null, because the table callbacks count it without a check. The
// flag is set before setTopLevelObject, which derives the title from it. Virtual calls made from
// here reach this class's versions, not a subclass's overrides.
LibraryController::LibraryController(NSObject* topLevelObject, bool showProjectsAtTopLevel)
    : UITableViewController(UITableViewStylePlain), _outlineNodes(NSArray::array()),
      _showProjectsAtTopLevel(showProjectsAtTopLevel) {
    setTopLevelObject(topLevelObject);
}

LibraryController::~LibraryController() {
    // Asking for tableView() would load a view that was never needed, so this is checked first.
    // The table can outlive its controller when something else holds it, and must not keep calling
    // it.
    if (isViewLoaded()) {
        tableView()->setDelegate(nullptr);
        tableView()->setDataSource(nullptr);
    }
}

// A folder or a context, whose children the list shows, or a project: the list takes any other
// object for a project.
bool LibraryController::acceptsArchivedTarget(NSObject* value) {
    // Null passes because a top-level list has no object.
    return !value || cast<TQMFolder>(value) || cast<TQMContext>(value) || cast<TQMProjectInfo>(value);
}

bool LibraryController::initWithArchiveDictionary(NSDictionary* archive) {
    auto* shows = cast<NSNumber>(archive->objectForKey(ShowsProjectsAtTopLevelKey));
    // Set before the target, whose setter builds the title from this flag. A missing number reads
    // as false, which matches archiveDictionary leaving the key out.
    _showProjectsAtTopLevel = shows && shows->boolValue();
    if (!ArchivingViewController::setTargetPropertyFromArchiveDictionary_onController(archive, this))
        return false;
    // Reached only once the target was accepted; a refused target leaves the selection as it was.
    setArchivedSelectedObjectId(cast<NSString>(archive->objectForKey(SelectedObjectKey)));
    return true;
}

Ref<NSMutableDictionary> LibraryController::archiveDictionary() {
    Ref<NSMutableDictionary> archive = ArchivingViewController::targetPropertyArchiveDictionaryForController(this);
    if (_showProjectsAtTopLevel)
        archive->setObject_forKey(NSNumber::numberWithBool(true), ShowsProjectsAtTopLevelKey);
    if (_archivedSelectedObjectId)
        archive->setObject_forKey(_archivedSelectedObjectId.get(), SelectedObjectKey);
    return archive;
}

void LibraryController::setTopLevelObject(NSObject* object) {
    // Stored first, since updateTitle reads it for the title and the back button. The rows are not
    // rebuilt here: they follow at the next reloadLibrary.
    _topLevelObject = object;
    updateTitle();
}

void LibraryController::setArchivedSelectedObjectId(NSString* identifier) {
    // The copy guards against a mutable string changing later; null forgets the choice. The
    // table's own selection is untouched, which is why selectObjectWithPersistentId also calls
    // _restoreSelection.
    _archivedSelectedObjectId = identifier ? cast<NSString>(identifier->copy()) : nullptr;
}

// Rows.

void LibraryController::reloadLibrary() {
    // Emptied first, so that leaving early without a database shows no rows instead of outdated
    // ones. The array is replaced, never changed in place, and
    // updateOutlineWithOutAnimation_inAnimation relies on this to keep the previous rows for
    // comparison.
    _outlineNodes = NSArray::array();
    AppController* app = application();
    if (!app || !app->editingContext())
        return;
    Ref<NSMutableArray> objects = NSMutableArray::array();
    // The object decides before the flag does: _showProjectsAtTopLevel chooses between projects
    // and contexts only when there is no top-level object.
    NSObject* top = _topLevelObject.get();
    if (auto* folder = cast<TQMFolder>(top)) {
        objects->addObjectsFromArray(app->matchingChildrenForParentFolder(folder).get());
    } else if (auto* context = cast<TQMContext>(top)) {
        // Without caches a context's list stays empty.
        if (TQMDataStoreCaches* caches = app->caches())
            objects->addObjectsFromArray(caches->allContextCacheManager()
                                             ->allObjectsForSourceObject_sortedUsingDescriptors(context,
                                                                                                TQMRankPathSortDescriptors())
                                             .get());
    } else if (top) {
        // Any object that is neither folder nor context, such as a project, becomes the single row
        // of its own list.
        objects->addObject(top);
    } else if (_showProjectsAtTopLevel) {
        // A null parent asks for the folders and projects that lie in no folder.
        objects->addObjectsFromArray(app->matchingChildrenForParentFolder(nullptr).get());
    } else {
        // A null context asks for the actions without one. The row is added before the contexts,
        // so it is always row 0 when present.
        Ref<NSArray> withoutContext = app->tasksInContext(nullptr);
        if (withoutContext && withoutContext->count() > 0)
            objects->addObject(make<NoContextSidebarNode>().get());
        // With an active "Errands" and an inactive "Old", the "all" style lists both and the other
        // styles list only "Errands".
        objects->addObjectsFromArray(
            (app->contextViewStyle() == AppViewStyleAll ? app->allContexts() : app->activeContexts()).get());
    }
    Ref<NSMutableArray> nodes = NSMutableArray::array();
    for (const id& object : *objects) {
        // The "No Context" entry is already a node. Wrapping it again would make the row's object
        // a node instead of the text.
        if (cast<OutlineNode>(object.get()))
            nodes->addObject(object.get());
        else
            nodes->addObject(make<OutlineNode>(nullptr, object.get(), nullptr, true).get());
    }
    _outlineNodes = nodes.get();
}

void LibraryController::updateOutlineWithAnimation(bool animated) {
    // Before the view is loaded there is no table to animate, and while editing the rows are
    // reloaded outright rather than moved about.
    if (animated && isViewLoaded() && !tableView()->isEditing()) {
        updateOutlineWithOutAnimation_inAnimation(UITableViewRowAnimationFade, UITableViewRowAnimationFade);
        return;
    }
    reloadLibrary();
    if (isViewLoaded())
        tableView()->reloadData();
    // reloadData drops the table's selection, so the chosen row is looked up and selected again.
    _restoreSelection();
}

void LibraryController::updateOutlineWithOutAnimation_inAnimation(UITableViewRowAnimation outAnimation,
                                                                  UITableViewRowAnimation inAnimation) {
    // This reference keeps the old array alive once reloadLibrary has replaced it. The two are
    // compared by persistentIdentifier: going from A, B to A, C deletes B, inserts C and leaves
    // A's row alone.
    Ref<NSArray> previous = _outlineNodes;
    reloadLibrary();
    Ref<NSArray> current = _outlineNodes;
    // The row changes run inside a named animation block so that its end is reported to
    // updateOutlineAnimationDidStop_finished_context.
    UIView::beginAnimations_context(NS("LibraryControllerUpdateOutline"), nullptr);
    UIView::setAnimationDelegate(this);
    UIView::setAnimationDidStopSelector("updateOutlineAnimationDidStop:finished:context:");
    Ref<NSArray> operations = TableViewOperation::
        tableViewOperationsForPreviousItems_currentItems_persistentIdentifierKey_numberOfPreviousItems_numberOfCurrentItems_outAnimation_inAnimation(
            previous.get(), current.get(), NS("persistentIdentifier"), previous->count(), current->count(),
            outAnimation, inAnimation);
    UITableView* table = tableView();
    // _outlineNodes must already hold the new rows here: at endUpdates the table asks for the row
    // count and expects the old count plus insertions minus deletions.
    table->beginUpdates();
    for (const id& operation : *operations)
        cast<TableViewOperation>(operation.get())
            ->insertAndDeleteRowsInTableView_previousSectionIndex_currentSectionIndex(table, 0, 0);
    table->endUpdates();
    UIView::commitAnimations();
}

void LibraryController::updateOutlineAnimationDidStop_finished_context(NSString*, NSNumber*, const void*) {
    // Rows found in both arrays were neither inserted nor deleted and still show their old cells,
    // so a renamed object gets its new text only from this reload.
    _reloadVisibleRows();
}

void LibraryController::_reloadVisibleRows() {
    if (!isViewLoaded())
        return;
    // Reloading a row drops its selection. Restoring it within the same unanimated block keeps the
    // highlight from fading out and in.
    YJIWithoutAnimating([this] {
        tableView()->reloadRowsAtIndexPaths_withRowAnimation(tableView()->indexPathsForVisibleRows().get(),
                                                             UITableViewRowAnimationNone);
        _restoreSelection();
    });
    // Outside viewWillAppear the pending layer changes are committed at once instead of at the end
    // of the run loop's turn.
    if (!_inViewWillAppear)
        CATransaction::flush();
}

void LibraryController::selectObjectWithPersistentId(NSString* identifier) {
    // An identifier that no current row has selects nothing now but is remembered, so a later
    // rebuild that brings the row in can select it.
    setArchivedSelectedObjectId(identifier);
    _restoreSelection();
}

Ref<NSIndexPath> LibraryController::_indexPathForArchivedSelectedObjectId() {
    // The result is a position in _outlineNodes, which may be newer than what the table shows;
    // _restoreSelection checks it against the table.
    const NSInteger index = sidebar_lists::indexOfPersistentIdentifier(_outlineNodes.get(), _archivedSelectedObjectId.get());
    return index == NSNotFound ? nullptr : indexPathForRow_inSection(index, 0);
}

void LibraryController::_restoreSelection() {
    if (!isViewLoaded())
        return;
    Ref<NSIndexPath> indexPath = _indexPathForArchivedSelectedObjectId();
    // The table's own row count is the limit, because selecting a row it doesn't have yet would
    // fail. Without a match the table's present selection stays. A selection made in code doesn't
    // call tableView_didSelectRowAtIndexPath, so that method can end with _restoreSelection
    // without looping.
    if (indexPath && row(indexPath.get()) < tableView()->numberOfRowsInSection(0))
        tableView()->selectRowAtIndexPath_animated_scrollPosition(indexPath.get(), false, UITableViewScrollPositionNone);
}

void LibraryController::drillDownWithTopLevelObject(NSObject* object) {
    SidebarContainerViewController* container = sidebar_lists::container();
    // The new list gets the same flag, so it and the lists below it stay on the projects or the
    // contexts side. Without a container nothing happens.
    if (InteriorNavigationController* stack = container ? container->interiorNavigationController() : nullptr)
        stack->pushViewController_animated(make<LibraryController>(object, _showProjectsAtTopLevel).get(), true);
}

// Titles and the navigation item.

Ref<NSString> LibraryController::defaultLocalizedTitle() {
    return AppLocalizedString(_showProjectsAtTopLevel ? NS("Projects") : NS("Contexts"));
}

void LibraryController::updateTitle() {
    // The title comes first because the navigation item falls back to it when the top-level object
    // is not a model object.
    setTitle(defaultLocalizedTitle().get());
    configureNavigationItemForDefaultStateAnimated(false);
}

Ref<NSString> LibraryController::backButtonTitle() {
    // Names the place one level up. With "Inner" inside "Outer", Inner's list answers "Outer";
    // Outer's list has no parent and answers "Projects"; the top-level list has no object and
    // answers the localized "Vornix".
    auto* top = cast<VYVObject>(_topLevelObject.get());
    id parent = top ? top->valueForKey(TQMParentKey) : nullptr;
    if (!parent)
        if (auto* project = cast<TQMProjectInfo>(_topLevelObject.get()))
            parent = project->valueForKey(TQMFolderKey);
    if (Ref<NSString> name = parent ? TQMNameOrEmptyNameString(parent.get()) : nullptr)
        return name;
    if (_topLevelObject)
        return defaultLocalizedTitle();
    return AppLocalizedString(NS("Vornix"));
}

void LibraryController::configureNavigationItemForDefaultStateAnimated(bool animated) {
    // A list inside an object is headed by that object's name, the top-level list by "Projects" or
    // "Contexts".
    Ref<NSString> title = _topLevelObject && cast<VYVObject>(_topLevelObject.get())
                              ? TQMNameOrEmptyNameString(_topLevelObject.get())
                              : Ref<NSString>(this->title());
    Ref<UIFont> font = UIFont::fontWithName_size(NS("HelveticaNeue-Bold"), 18);
    // The button's frame is measured from its text in the same font that its label gets below;
    // without a title it has no size.
    const CGSize size = title ? sizeWithFont(title.get(), font.get()) : CGSizeZero;
    Ref<SidebarTitleButton> button = make<SidebarTitleButton>(CGRectMake(0, 0, size.width, size.height));
    button->setTitle_forState(title.get(), UIControlStateNormal);
    button->setTitleColor_forState(UIColor::colorWithWhite_alpha(0.333, 1).get(), UIControlStateNormal);
    button->setTitleColor_forState(UIColor::colorWithRed_green_blue_alpha(0.419, 0.505, 0.591, 1).get(),
                                   UIControlStateHighlighted);
    button->titleLabel()->setFont(font.get());
    button->titleLabel()->setLineBreakMode(NSLineBreakByTruncatingTail);
    button->setBackgroundColor(UIColor::clearColor().get());
    button->addTarget_action_forControlEvents(this, "focusOnTopLevel:", UIControlEventTouchUpInside);
    navigationItem()->setTitleView(button.get());
    // This item takes the place of the system back button, which is hidden below so that the two
    // don't appear side by side.
    navigationItem()->setLeftBarButtonItem_animated(sidebar_lists::newBackItem(backButtonTitle().get()).get(), animated);
    navigationItem()->setRightBarButtonItem_animated(
        newHomeRightBarButtonItemWithTarget_action(this, "_navigateToRootViewController:").get(), animated);
    navigationItem()->setHidesBackButton(true);
}

void LibraryController::focusOnTopLevel(NSObject*) {
    if (SidebarContainerViewController* container = sidebar_lists::container())
        container->setInboxButtonSelected(false);
    if (isViewLoaded())
        if (Ref<NSIndexPath> selected = tableView()->indexPathForSelectedRow())
            tableView()->deselectRowAtIndexPath_animated(selected.get(), false);
    // Deselecting in code doesn't call tableView_didDeselectRowAtIndexPath, so the choice is
    // forgotten by hand; otherwise the next rebuild would select the row again.
    _archivedSelectedObjectId = nullptr;
    // Shows the outline of the list's own object, where choosing a row shows that of the row's
    // object.
    Ref<OutlineController> outline = make<OutlineController>();
    outline->setShowProjectsAtTopLevel(_showProjectsAtTopLevel);
    outline->setTopLevelObject(_topLevelObject.get());
    sidebar_lists::showAtContentRoot(outline.get());
}

void LibraryController::_navigateToRootViewController(NSObject*) {
    if (navigationController())
        navigationController()->popToRootViewControllerAnimated(true);
}

// Lifecycle.

void LibraryController::loadView() {
    // The base class creates the table, so this comes before the styling.
    UITableViewController::loadView();
    // The sidebar container draws the background strip behind the clear table.
    sidebar_lists::styleTable(tableView());
    // Filled here so that the rows exist before the table first asks for their count.
    reloadLibrary();
    configureNavigationItemForDefaultStateAnimated(false);
}

void LibraryController::viewWillAppear(bool animated) {
    // Resets the flag however the method is left, an exception included.
    struct Clear {
        LibraryController* owner;
        ~Clear() { owner->_inViewWillAppear = false; }
    } clear{this};
    _inViewWillAppear = true;
    // Cleared before the update below, whose _restoreSelection would otherwise select the old row
    // again.
    if (clearsSelectionOnViewWillAppear)
        _archivedSelectedObjectId = nullptr;
    UITableViewController::viewWillAppear(animated);
    configureNavigationItemForDefaultStateAnimated(false);
    // Rebuilt at each appearance, because the model may have changed while the list was off
    // screen.
    updateOutlineWithAnimation(false);
}

void LibraryController::viewDidDisappear(bool animated) {
    UITableViewController::viewDidDisappear(animated);
    // The next appearance starts with no row chosen, unless setClearsSelectionOnViewWillAppear
    // turns this off in between.
    clearsSelectionOnViewWillAppear = true;
}

void LibraryController::setEditing_animated(bool editing, bool animated) {
    if (editing == isEditing())
        return;
    UITableViewController::setEditing_animated(editing, animated);
    if (!editing) {
        // Entering editing cleared the navigation item, so title, back and home buttons are all
        // made anew.
        configureNavigationItemForDefaultStateAnimated(animated);
        return;
    }
    sidebar_lists::clearNavigationItemForEditing(this, animated);
}

// The table.

NSInteger LibraryController::tableView_numberOfRowsInSection(UITableView*, NSInteger) {
    return NSInteger(_outlineNodes->count());
}

Ref<UITableViewCell> LibraryController::tableView_cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) {
    // A dequeued cell still carries what its last row gave it, so every property that varies
    // between rows is set below, even when its value is null.
    Ref<SidebarCellView> cell = cast<SidebarCellView>(tableView->dequeueReusableCellWithIdentifier(NS("LibraryCell")));
    if (!cell)
        cell = sidebar_lists::newCell(UITableViewCellStyleSubtitle, NS("LibraryCell"));
    const NSUInteger index = NSUInteger(row(indexPath));
    auto* node = index < _outlineNodes->count() ? cast<OutlineNode>(_outlineNodes->objectAtIndex(index)) : nullptr;
    if (!node)
        return cell;
    NSObject* object = node->representedObject();
    bool placeholder = false;
    Ref<NSString> text;
    if (cast<TQMNamedObject>(object) || cast<TQMProjectInfo>(object))
        text = TQMNameOrEmptyNameString(object, &placeholder);
    else
        text = cast<NSString>(node->title().get());
    cell->vornLabel()->setText(text.get());
    cell->vornLabel()->setTextColor(placeholder ? UIColor::grayColor().get()
                                                : UIColor::colorWithWhite_alpha(0.333, 1).get());
    cell->imageView()->setImage(node->image().get());
    // The disclosure button below sends drillDown to the cell, not to this controller, so the cell
    // needs to know its node.
    cell->setOutlineNode(node);
    cell->setIndentationLevel(NSInteger(node->depth()));
    cell->setBackgroundColor(UIColor::clearColor().get());
    // Removes the disclosure button left over from a row with children.
    cell->setAccessoryView(nullptr);
    if (node->childOutlineNodes() && node->childOutlineNodes()->count() > 0) {
        Ref<SidebarDisclosureButton> button = make<SidebarDisclosureButton>(SidebarDisclosureButtonOptionWidenTouchArea);
        button->sizeToFit();
        button->addTarget_action_forControlEvents(cell.get(), "drillDown", UIControlEventTouchUpInside);
        cell->setAccessoryView(button.get());
    }
    return cell;
}

void LibraryController::tableView_didSelectRowAtIndexPath(UITableView*, NSIndexPath* indexPath) {
    const NSUInteger index = NSUInteger(row(indexPath));
    auto* node = index < _outlineNodes->count() ? cast<OutlineNode>(_outlineNodes->objectAtIndex(index)) : nullptr;
    if (!node)
        return;
    if (SidebarContainerViewController* container = sidebar_lists::container())
        container->setInboxButtonSelected(false);
    // Stored before the outline is shown, because the _restoreSelection at the end looks the row
    // up by this identifier.
    setArchivedSelectedObjectId(node->persistentIdentifier().get());
    Ref<OutlineController> outline = make<OutlineController>();
    outline->setShowProjectsAtTopLevel(_showProjectsAtTopLevel);
    // For the "No Context" row this is the text itself, which the outline takes as its top-level
    // object.
    outline->setTopLevelObject(node->representedObject());
    sidebar_lists::showAtContentRoot(outline.get());
    // Showing the list deselected the inbox, which clears this row's selection: select it again.
    _restoreSelection();
}

void LibraryController::tableView_didDeselectRowAtIndexPath(UITableView*, NSIndexPath*) {
    // Without this the next rebuild would select the row again.
    _archivedSelectedObjectId = nullptr;
}

bool LibraryController::tableView_canEditRowAtIndexPath(UITableView*, NSIndexPath* indexPath) {
    // The "No Context" row's object is a string, so it gets no editing controls.
    return cast<TQMObject>(representedObjectAt(_outlineNodes.get(), NSUInteger(row(indexPath)))) != nullptr;
}

void LibraryController::tableView_moveRowAtIndexPath_toIndexPath(UITableView*, NSIndexPath* from, NSIndexPath* to) {
    // Only model objects have ranks: the "No Context" row, always first, stays out of the
    // renumbering.
    NSObject* moved = representedObjectAt(_outlineNodes.get(), NSUInteger(row(from)));
    if (!cast<TQMObject>(moved))
        return;
    // Collects the ranked objects in row order without the moved one, so that the destination is a
    // position among the remaining objects.
    Ref<NSMutableArray> others = NSMutableArray::array();
    NSUInteger rowsWithoutRank = 0;
    for (NSUInteger index = 0; index < _outlineNodes->count(); ++index) {
        NSObject* object = representedObjectAt(_outlineNodes.get(), index);
        if (!cast<TQMObject>(object))
            ++rowsWithoutRank;
        else if (object != moved)
            others->addObject(object);
    }
    // With rows No Context, A, B, C, moving C from row 3 to row 1 gives 1 - 1 = 0, in front of A
    // and B. Moving A from row 1 to row 3 gives 2, the count of the others, which is the end. A
    // drop on row 0 gives -1, which the clamp below raises to 0.
    const NSInteger target = row(to) - NSInteger(rowsWithoutRank);
    const NSUInteger destination = NSUInteger(std::clamp<NSInteger>(target, 0, NSInteger(others->count())));
    // Only the ranks change here; _outlineNodes keeps its old order until the next rebuild.
    moveObjects_toIndex_inArraySortedByIntegerKey(others.get(), NSArray::arrayWithObject(moved).get(), destination,
                                                  TQMRankKey);
}

void LibraryController::tableView_commitEditingStyle_forRowAtIndexPath(UITableView*, UITableViewCellEditingStyle style,
                                                                       NSIndexPath* indexPath) {
    // The cast also fails for the "No Context" text and for a row out of range, and nothing is
    // deleted then.
    auto* object = cast<VYVObject>(representedObjectAt(_outlineNodes.get(), NSUInteger(row(indexPath))));
    AppController* app = application();
    if (style != UITableViewCellEditingStyleDelete || !object || !app || !app->editingContext())
        return;
    Ref<NSError> error;
    // The row stays in _outlineNodes after a successful deletion and goes when the list is next
    // rebuilt.
    if (!app->editingContext()->deleteObject_error(object, &error)) {
        NSLog(NS("Error deleting section: %@"), error ? error->localizedDescription().get() : nullptr);
        // Shown as well: otherwise a refused deletion looks done until the list is rebuilt.
        AppController::presentError(error.get());
    }
}
