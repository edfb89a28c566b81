/*
 * Keeps a table of perspectives in step with the editing context and opens a content screen for
 * the chosen row. The rows come from a cached array that perspectives() fetches on demand and
 * updateOutlineWithAnimation drops. The choice is held as an identifier rather than a row number,
 * so it outlives reloads and reordering and can go into the archive. After each reload
 * _restoreSelection turns the identifier back into a row, and code that reloads the table has to
 * call it afterwards.
 */
#include "app/Controllers/PerspectiveListController.h"

#include "app/Classes/AppController.h"
#include "app/Classes/AppLocalizedString.h"
#include "app/Classes/SidebarCellView.h"
#include "app/Classes/SidebarLists.h"
#include "app/Classes/SidebarNode.h"
#include "app/Views/VornLabel.h"
#include "model/TQMEditingContext.h"
#include "model/TQMPerspective.h"
#include "model/TQMPerspectiveWrapper.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIBarButtonItem.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UIImageView.h"
#include "app/Classes/Editors/Attachments/AttachmentImages.h"
#include "platform/UIKit/UINavigationController.h"
#include "platform/UIKit/UINavigationItem.h"

// The screen is registered as restorable so that an archive naming its class can make it again.
// The home action is registered under its selector string, which must stay the same as the string
// handed to the home bar button.
VORN_DEFINE_CLASS(PerspectiveListController, VornViewController)
VORN_REGISTER_RESTORABLE_SCREEN(PerspectiveListController)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool perspectiveListActionsRegistered =
    registerMethod<&PerspectiveListController::_navigateToRootViewController>(PerspectiveListController::classObject(),
                                                                             "_navigateToRootViewController:");
VORN_LOAD_TIME_REGISTRATION_END

namespace {
// Read by initWithArchiveDictionary and written by archiveDictionary; with another key here, the
// choice in existing archives would no longer be found.
inline constexpr NSString* SelectedObjectKey = NS("SelectedObject");
constexpr CGFloat IconSize = 24;
}  // namespace

PerspectiveListController::PerspectiveListController() { setTitle(AppLocalizedString(NS("Perspectives")).get()); }

// Another owner may keep the table view alive longer than this controller, so its pointers back to
// the controller are cleared. The table is null if the view was never loaded.
PerspectiveListController::~PerspectiveListController() {
    if (_tableView) {
        _tableView->setDelegate(nullptr);
        _tableView->setDataSource(nullptr);
    }
}

bool PerspectiveListController::initWithArchiveDictionary(NSDictionary* archive) {
    if (!VornViewController::initWithArchiveDictionary(archive))
        return false;
    // A missing value, or one that is not a string, leaves nothing chosen and does not make the
    // restore fail. The copy keeps the identifier independent of the archive's own object.
    auto* selected = cast<NSString>(archive->objectForKey(SelectedObjectKey));
    _archivedSelectedObjectId = selected ? cast<NSString>(selected->copy()) : nullptr;
    return true;
}

Ref<NSMutableDictionary> PerspectiveListController::archiveDictionary() {
    Ref<NSMutableDictionary> archive = VornViewController::archiveDictionary();
    // With no row chosen the key is left out altogether, so a reader tells "nothing chosen" by its
    // absence.
    if (archive && _archivedSelectedObjectId)
        archive->setObject_forKey(_archivedSelectedObjectId.get(), SelectedObjectKey);
    return archive;
}

Ref<UIViewController> PerspectiveListController::newPerspectiveScreen(NSString* perspectiveIdentifier) {
    // The same archive a favourite row of the home list keeps.
    Ref<NSMutableDictionary> archive = NSMutableDictionary::dictionary();
    archive->setObject_forKey(PerspectiveActionListControllerClassName, ArchiveControllerClassKey);
    archive->setObject_forKey(NS("Perspective"), ArchiveTargetEntityKey);
    archive->setObject_forKey(perspectiveIdentifier, ArchiveTargetIdKey);
    // The screen's class is found through its name in the archive, so this code needs neither its
    // header nor its constructor.
    return ArchivingViewController::controllerFromArchiveDictionary(archive.get());
}

void PerspectiveListController::loadView() {
    _tableView = make<UITableView>(CGRectZero, UITableViewStylePlain);
    sidebar_lists::styleTable(_tableView.get());
    _tableView->setDelegate(this);
    _tableView->setDataSource(this);
    // This lets the table keep a selection while editing; a tap on a row is still refused then, by
    // tableView_willSelectRowAtIndexPath.
    _tableView->setAllowsSelectionDuringEditing(true);
    setView(_tableView.get());
    _restoreSelection();
}

void PerspectiveListController::viewDidLoad() {
    VornViewController::viewDidLoad();
    configureNavigationItemForDefaultStateAnimated(false);
}

void PerspectiveListController::viewWillAppear(bool animated) {
    VornViewController::viewWillAppear(animated);
    // Reloading a table clears its selection, so the restore has to come second. The cached
    // perspectives are reused here; only updateOutlineWithAnimation drops them.
    _tableView->reloadData();
    _restoreSelection();
}

void PerspectiveListController::configureNavigationItemForDefaultStateAnimated(bool animated) {
    navigationItem()->setTitleView(sidebar_lists::newTitleLabel(title()).get());
    navigationItem()->setLeftBarButtonItem_animated(sidebar_lists::newBackItem(AppLocalizedString(NS("Vornix")).get()).get(),
                                                    animated);
    navigationItem()->setRightBarButtonItem_animated(
        sidebar_lists::newHomeRightBarButtonItem(this, "_navigateToRootViewController:").get(), animated);
    navigationItem()->setHidesBackButton(true);
}

// A call that changes nothing returns early, so the navigation items are not rebuilt. Entering
// edit mode clears them and leaving it builds the default ones again, which is why the two
// branches belong together.
void PerspectiveListController::setEditing_animated(bool editing, bool animated) {
    if (editing == isEditing())
        return;
    VornViewController::setEditing_animated(editing, animated);
    if (_tableView)
        _tableView->setEditing_animated(editing, true);
    if (!editing) {
        configureNavigationItemForDefaultStateAnimated(animated);
        return;
    }
    sidebar_lists::clearNavigationItemForEditing(this, animated);
}

void PerspectiveListController::updateOutlineWithAnimation(bool) {
    // The cache must go before the reload, because the reload asks for the row count and the cells
    // through perspectives() and would otherwise show the old array.
    _perspectives = nullptr;
    if (_tableView)
        _tableView->reloadData();
    _restoreSelection();
}

// Fetches once and then answers the same array, so row numbers stay valid between the count, the
// cells and a tap. Without an application controller or editing context the answer is an empty
// array, which is cached as well until updateOutlineWithAnimation runs.
NSArray* PerspectiveListController::perspectives() {
    if (!_perspectives) {
        AppController* app = AppController_Common::appController();
        TQMEditingContext* context = app ? app->editingContext() : nullptr;
        _perspectives = context ? TQMPerspectiveWrapper::perspectiveWrapperForEditingContext(context)->perspectives()
                                : NSArray::array();
    }
    return _perspectives.get();
}

NSInteger PerspectiveListController::tableView_numberOfRowsInSection(UITableView*, NSInteger) {
    return NSInteger(perspectives()->count());
}

Ref<UITableViewCell> PerspectiveListController::tableView_cellForRowAtIndexPath(UITableView* tableView,
                                                                               NSIndexPath* indexPath) {
    auto* perspective = cast<TQMPerspective>(perspectives()->objectAtIndex(NSUInteger(row(indexPath))));
    // The perspective's identifier doubles as the reuse identifier, so a cell is only ever reused
    // for the perspective it was made for.
    NSString* identifier = perspective->persistentIdentifier();
    Ref<SidebarCellView> cell = cast<SidebarCellView>(tableView->dequeueReusableCellWithIdentifier(identifier));
    if (!cell) {
        cell = sidebar_lists::newCell(UITableViewCellStyleDefault, identifier);
        cell->setPerspectiveIdentifier(identifier);
        cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
        cell->vornLabel()->setText(perspective->name());
    }
    // The star and the icon are set on reused cells too, since both can change while the cell
    // lives on.
    cell->setPerspectiveAccessory();
    // The user's own icon first; the built-in one, or the default, without it.
    TQMAttachment* attachment = perspective->iconAttachment();
    Ref<UIImage> icon = attachment ? TQMAttachment_Images::scaledImage(attachment) : nullptr;
    if (!icon)
        icon = SidebarNode::builtInPerspectiveImageNamed(perspective->iconNameInBundle());
    cell->imageView()->setImage(icon.get());
    // The image view is held to 24 by 24 points whatever size the image itself has.
    cell->imageView()->setBounds(CGRectMake(0, 0, IconSize, IconSize));
    return cell;
}

// Answering null refuses the selection, so a tap while editing neither opens a screen nor changes
// the stored identifier.
Ref<NSIndexPath> PerspectiveListController::tableView_willSelectRowAtIndexPath(UITableView* tableView,
                                                                              NSIndexPath* indexPath) {
    return tableView->isEditing() ? nullptr : Ref<NSIndexPath>(indexPath);
}

void PerspectiveListController::tableView_didSelectRowAtIndexPath(UITableView*, NSIndexPath* indexPath) {
    auto* perspective = cast<TQMPerspective>(perspectives()->objectAtIndex(NSUInteger(row(indexPath))));
    if (!perspective)
        return;
    // The identifier is stored before the screen is shown, so a restore that happens meanwhile
    // already finds the new row. The new screen takes over the list's editing state without
    // animation.
    NSString* identifier = perspective->persistentIdentifier();
    _archivedSelectedObjectId = identifier ? cast<NSString>(identifier->copy()) : nullptr;
    Ref<UIViewController> screen = newPerspectiveScreen(identifier);
    sidebar_lists::showAtContentRoot(screen.get());
    if (screen)
        screen->setEditing_animated(isEditing(), false);
    _restoreSelection();
}

// When the choice moves from one row to another, this has to run before
// tableView_didSelectRowAtIndexPath, or it would wipe the identifier just stored.
void PerspectiveListController::tableView_didDeselectRowAtIndexPath(UITableView*, NSIndexPath*) {
    _archivedSelectedObjectId = nullptr;
}

void PerspectiveListController::_navigateToRootViewController(NSObject*) {
    if (navigationController())
        navigationController()->popToRootViewControllerAnimated(true);
}

// Searches by identifier, since a row number may be out of date after a reorder. The answer is
// null when nothing is chosen, in which case the loop body never runs, or when no listed
// perspective has the identifier.
Ref<NSIndexPath> PerspectiveListController::_indexPathForArchivedSelectedObjectId() {
    NSArray* all = perspectives();
    for (NSUInteger index = 0; _archivedSelectedObjectId && index < all->count(); ++index)
        if (_archivedSelectedObjectId->isEqual(cast<TQMPerspective>(all->objectAtIndex(index))->persistentIdentifier()))
            return indexPathForRow_inSection(NSInteger(index), 0);
    return nullptr;
}

// Selects the row of the stored identifier, or clears a leftover selection when there is no such
// row. The identifier itself is left alone, so a perspective missing from the list for a while is
// selected again once it is back.
void PerspectiveListController::_restoreSelection() {
    if (!_tableView)
        return;
    if (Ref<NSIndexPath> indexPath = _indexPathForArchivedSelectedObjectId())
        _tableView->selectRowAtIndexPath_animated_scrollPosition(indexPath.get(), false, UITableViewScrollPositionNone);
    else if (Ref<NSIndexPath> selected = _tableView->indexPathForSelectedRow())
        _tableView->deselectRowAtIndexPath_animated(selected.get(), false);
}
