/*
 * Shows the sidebar's top-level list, made of built-in rows and favourite perspectives, and opens
 * a screen or drills down when a row is tapped. A dictionary maps identifiers to nodes, and a
 * separate array of identifiers gives the rows their order; the table reads its rows through that
 * array. Changes go to the dictionary or the array first, then _updateSidebar rebuilds the order,
 * and _saveSidebar writes the order and the favourites to the user defaults. The selected row is
 * remembered apart from the table, so it can be set before the view loads and put back after a
 * reload.
 */
#include "app/Classes/HomeController.h"

#include "app/Classes/AppController.h"
#include "app/Classes/AppLocalizedString.h"
#include "app/Classes/InteriorNavigationController.h"
#include "app/Classes/LibraryController.h"
#include "app/Classes/SidebarCellView.h"
#include "app/Classes/SidebarContainerViewController.h"
#include "app/Classes/SidebarLists.h"
#include "app/Classes/SidebarNode.h"
#include "app/Classes/VornContentViewController.h"
#include "app/Classes/Editors/SimpleBadgedCell.h"
#include "app/Controllers/PerspectiveListController.h"
#include "app/Controllers/ReviewController.h"
#include "app/Controllers/ReviewManager.h"
#include "app/UIKit-Extensions/UIImage+Stretchable.h"
#include "app/UIKit-Extensions/UIView+VornExtensions.h"
#include "app/Views/SidebarDisclosureButton.h"
#include "app/Views/VornLabel.h"
#include "model/TQMEditingContext.h"
#include "model/TQMSettingWrapper.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSUserDefaults.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UIImageView.h"
#include "platform/UIKit/UINavigationItem.h"

VORN_DEFINE_CLASS(HomeController, VornViewController)
VORN_REGISTER_RESTORABLE_SCREEN(HomeController)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool homeActionsRegistered =
    registerMethod<&HomeController::showPerspectives>(HomeController::classObject(), "showPerspectives:") &&
    registerMethod<&HomeController::drillDownToProjects>(HomeController::classObject(), "drillDownToProjects:") &&
    registerMethod<&HomeController::drillDownToContexts>(HomeController::classObject(), "drillDownToContexts:") &&
    registerMethod<&HomeController::drillDownToReview>(HomeController::classObject(), "drillDownToReview:") &&
    registerMethod<&HomeController::toggleFavorite>(HomeController::classObject(), "toggleFavorite:");
VORN_LOAD_TIME_REGISTRATION_END

namespace {

// Written by archiveDictionary and read by initWithArchiveDictionary; changing it loses the
// selection in archives already saved.
inline constexpr NSString* SelectedRowKey = NS("SelectedRow");
inline constexpr NSString* PerspectivesIdentifier = NS("perspectives");
// Unless this setting has a non-default value, _updateSidebar leaves the Perspectives row out.
inline constexpr NSString* PerspectiveOrderSetting = NS("PerspectiveOrder");

// The fixed description of one built-in row. With a screenClass, a tap opens that screen; without
// one, a tap sends the drillDown. A row with both, such as "projects", opens its screen on a tap
// and drills down from a button in the cell.
struct BuiltInNode {
    NSString* identifier;
    NSString* title;
    NSString* imageName;
    NSString* screenClass;
    // -1: no "showsProjectsAtTopLevel" in the state; else its value.
    int showsProjects;
    // An operation of HomeController, spelled as it is registered above. This column is also the
    // list of names that ownDrillDown accepts.
    NSString* drillDown;
    NSString* badgeNumber;
    NSString* badgeColor;
    bool disclosure;
};

// In the order the rows are made.
const BuiltInNode* builtInNodes(size_t* count) {
    // Static, because callers keep pointers into the table after the function returns.
    static constexpr BuiltInNode nodes[] = {
        {NS("projects"), NS("Projects"), NS("Sidebar-Library.png"), NS("OutlineController"), 1,
         NS("drillDownToProjects:"), nullptr, nullptr, false},
        {NS("contexts"), NS("Contexts"), NS("Sidebar-Contexts.png"), NS("OutlineController"), 0,
         NS("drillDownToContexts:"), nullptr, nullptr, false},
        {NS("map"), NS("Map"), NS("Sidebar-Nearby.png"), NS("NearbyMapController"), -1, nullptr, nullptr, nullptr,
         false},
        {NS("significant"), NS("Location Reminders"), NS("Sidebar-Nearby.png"), NS("DebugLocationReminders"), -1,
         nullptr, nullptr, nullptr, false},
        {NS("forecast"), NS("Forecast"), NS("Sidebar-Due.png"), NS("ForecastController"), -1, nullptr,
         NS("forecastTasks"), NS("forecastBadgeColor"), false},
        {NS("flagged"), NS("Flagged"), NS("Sidebar-Flagged.png"), NS("FlaggedController"), -1, nullptr,
         NS("flaggedTasks"), NS("normalBadgeColor"), false},
        {NS("review"), NS("Review"), NS("Sidebar-Review.png"), nullptr, -1, NS("drillDownToReview:"), nullptr,
         nullptr, false},
        {NS("perspectives"), NS("Perspectives"), NS("Perspectives.png"), nullptr, -1, NS("showPerspectives:"),
         nullptr, nullptr, true},
    };
    *count = std::size(nodes);
    return nodes;
}

// A null screenClass leaves the node without a controller state, and
// tableView_didSelectRowAtIndexPath takes that as the sign to drill down instead.
Ref<SidebarNode> makeBuiltInNode(const BuiltInNode& spec) {
    Ref<SidebarNode> node = make<SidebarNode>();
    node->setTitle(AppLocalizedString(spec.title).get());
    node->setImageName(spec.imageName);
    if (spec.screenClass) {
        Ref<NSMutableDictionary> state = NSMutableDictionary::dictionary();
        state->setObject_forKey(spec.screenClass, SidebarNodeControllerStateClassKey);
        // For "projects" the value 1 stores true and for "contexts" 0 stores false, which is how
        // one screen class serves both rows; -1, as for "map", adds no key.
        if (spec.showsProjects >= 0)
            state->setObject_forKey(NSNumber::numberWithBool(spec.showsProjects == 1), NS("showsProjectsAtTopLevel"));
        node->setControllerState(state.get());
    }
    node->setDrillDownSelectorString(spec.drillDown);
    node->setBadgeNumberSelectorString(spec.badgeNumber);
    node->setBadgeColorSelectorString(spec.badgeColor);
    node->setShowDisclosureIndicator(spec.disclosure);
    return node;
}

// The node's drill-down when it is one of the list's own; null otherwise. A stored favourite
// names its drill-down, and another operation of the list's (or one taking other arguments)
// must not be sent by a tap.
NSString* ownDrillDown(SidebarNode* node) {
    NSString* name = node->drillDownSelectorString();
    if (!name)
        return nullptr;
    size_t count = 0;
    const BuiltInNode* nodes = builtInNodes(&count);
    // Compares with the table rather than with the registered operations: "drillDownToReview:" is
    // accepted, while "toggleFavorite:" is refused although this class registers it.
    for (size_t index = 0; index < count; ++index)
        if (nodes[index].drillDown && name->isEqual(nodes[index].drillDown))
            return name;
    return nullptr;
}

// The perspective identifier set here is what marks a node as a favourite. Saving, deleting and
// toggleFavorite all test for it, and built-in nodes have none.
Ref<SidebarNode> makePerspectiveNode(NSString* identifier) {
    Ref<SidebarNode> node = make<SidebarNode>();
    Ref<NSMutableDictionary> state = NSMutableDictionary::dictionary();
    state->setObject_forKey(NS("PerspectiveActionListController"), SidebarNodeControllerStateClassKey);
    state->setObject_forKey(identifier, NS("targetId"));
    state->setObject_forKey(NS("Perspective"), NS("targetEntity"));
    node->setControllerState(state.get());
    node->setPerspectiveIdentifier(identifier);
    return node;
}

// Null when there is no sidebar container; the drill-downs then do nothing.
InteriorNavigationController* interiorStack() {
    SidebarContainerViewController* container = sidebar_lists::container();
    return container ? container->interiorNavigationController() : nullptr;
}

}  // namespace

HomeController::HomeController() : _sidebarNodeDictionary(NSMutableDictionary::dictionary()) {
    _orderedSidebarIdentifiers = NSArray::array();
    // Named at once, not only when its view loads: the content bar's sidebar button shows the
    // name while the sidebar is hidden (in portrait) and its view not loaded yet.
    setTitle(AppLocalizedString(NS("Vornix")).get());
    // Needs no table: it fills the dictionary and the order, so nodes can be looked up, added or
    // selected before the view exists.
    _loadSidebar();
}

// The table points back to this object as delegate and data source. Clearing both keeps it from
// calling a destroyed controller if something else still holds the table.
HomeController::~HomeController() {
    if (_tableView) {
        _tableView->setDelegate(nullptr);
        _tableView->setDataSource(nullptr);
    }
}

bool HomeController::initWithArchiveDictionary(NSDictionary* archive) {
    // Only the row is archived, since the list has a single section. A missing or non-numeric
    // value leaves no selection and is not a failure.
    if (auto* row = cast<NSNumber>(archive->objectForKey(SelectedRowKey)))
        _archivedSelectedIndexPath = indexPathForRow_inSection(NSInteger(row->unsignedIntegerValue()), 0);
    return true;
}

Ref<NSMutableDictionary> HomeController::archiveDictionary() {
    Ref<NSMutableDictionary> archive = VornViewController::archiveDictionary();
    // The base class may give no archive; null is then passed on unchanged.
    if (archive && _archivedSelectedIndexPath)
        archive->setObject_forKey(NSNumber::numberWithUnsignedInteger(NSUInteger(row(_archivedSelectedIndexPath.get()))),
                                  SelectedRowKey);
    return archive;
}

SidebarNode* HomeController::sidebarNodeForIdentifier(NSString* identifier) {
    return identifier ? cast<SidebarNode>(_sidebarNodeDictionary->objectForKey(identifier)) : nullptr;
}

// Turns a table row into its node by way of the order. A negative row cast to unsigned becomes a
// huge index, so the one comparison rejects it too.
SidebarNode* HomeController::_sidebarNodeAtIndex(NSUInteger index) {
    if (index >= _orderedSidebarIdentifiers->count())
        return nullptr;
    return sidebarNodeForIdentifier(cast<NSString>(_orderedSidebarIdentifiers->objectAtIndex(index)));
}

bool HomeController::perspectiveIdentifierIsNode(NSString* identifier) {
    return sidebarNodeForIdentifier(identifier) != nullptr;
}

void HomeController::removePerspectiveNode(NSString* identifier) {
    _sidebarNodeDictionary->removeObjectForKey(identifier);
    // The order must be rebuilt before saving, because _saveSidebar writes the order as it stands.
    updateOutlineWithAnimation(true);
    _saveSidebar();
}

void HomeController::addPerspectiveNode(NSString* identifier) {
    // Adding an identifier that is already present changes nothing, so a favourite keeps its node
    // and its place.
    if (!identifier || perspectiveIdentifierIsNode(identifier))
        return;
    _sidebarNodeDictionary->setObject_forKey(makePerspectiveNode(identifier).get(), identifier);
    // The new identifier is not in the order yet, so _updateSidebar puts it behind the rows
    // already placed.
    updateOutlineWithAnimation(true);
    _saveSidebar();
}

void HomeController::selectSidebarNodeWithIdentifier(NSString* identifier) {
    const NSUInteger index = identifier ? _orderedSidebarIdentifiers->indexOfObject(identifier) : NSNotFound;
    if (index == NSNotFound)
        return;
    // Remembered even without a table; loadView applies it once there is one.
    _archivedSelectedIndexPath = indexPathForRow_inSection(NSInteger(index), 0);
    if (_tableView)
        _tableView->selectRowAtIndexPath_animated_scrollPosition(_archivedSelectedIndexPath.get(), false,
                                                                 UITableViewScrollPositionTop);
}

// The argument is ignored and the table is reloaded in full. A reload drops the table's selection,
// so the remembered row is selected again afterwards, by its number and not by its identifier.
void HomeController::updateOutlineWithAnimation(bool) {
    _updateSidebar();
    if (_tableView)
        _tableView->reloadData();
    _restoreArchivedSelectedIndexPath();
}

// Loading and ordering.

void HomeController::_loadSidebar() {
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    Ref<NSMutableArray> order = NSMutableArray::array();
    // Stored defaults can hold values of any type, so each level is checked: something other than
    // an array counts as an empty order, and entries that are not strings are dropped.
    id storedOrder = defaults->objectForKey(HomeSidebarOrderKey);
    if (auto* stored = cast<NSArray>(storedOrder.get()))
        for (const id& entry : *stored)
            if (cast<NSString>(entry.get()))
                order->addObject(entry.get());
    _orderedSidebarIdentifiers = order.get();

    _sidebarNodeDictionary = NSMutableDictionary::dictionary();
    id storedArchive = defaults->objectForKey(HomeSidebarArchiveKey);
    // Holds the key array for the length of the loop. It is null when the stored value is not a
    // dictionary, but the loop is not reached in that case.
    Ref<NSArray> keys = cast<NSDictionary>(storedArchive.get()) ? cast<NSDictionary>(storedArchive.get())->allKeys() : nullptr;
    if (auto* archive = cast<NSDictionary>(storedArchive.get()))
        for (const id& key : *keys) {
            auto* identifier = cast<NSString>(key.get());
            // Keeps only entries with a string key and a dictionary value. Later code relies on
            // the keys being strings when it sorts them.
            auto* nodeArchive = identifier ? cast<NSDictionary>(archive->objectForKey(identifier)) : nullptr;
            if (nodeArchive)
                _sidebarNodeDictionary->setObject_forKey(make<SidebarNode>(nodeArchive).get(), identifier);
        }

    // Built-in nodes are set after the stored ones, so they replace a stored entry that uses the
    // same identifier, "projects" for instance.
    const bool significant = defaults->boolForKey(EnableSignificantLocationDebugScreenKey);
    size_t count = 0;
    const BuiltInNode* nodes = builtInNodes(&count);
    for (size_t index = 0; index < count; ++index) {
        // Without the debug setting this node is never made, and _updateSidebar then drops its
        // identifier if the stored order still lists it.
        if (nodes[index].identifier->isEqual(NS("significant")) && !significant)
            continue;
        _sidebarNodeDictionary->setObject_forKey(makeBuiltInNode(nodes[index]).get(), nodes[index].identifier);
    }
    _updateSidebar();
}

// Rebuilds the order in two passes: identifiers already ordered keep their sequence, then nodes
// not yet placed follow. It changes neither the table nor the defaults, so callers refresh and
// save as needed.
void HomeController::_updateSidebar() {
    Ref<NSMutableArray> remaining = NSMutableArray::arrayWithArray(_sidebarNodeDictionary->allKeys().get());
    Ref<NSMutableArray> order = NSMutableArray::array();
    for (const id& entry : *_orderedSidebarIdentifiers) {
        auto* identifier = cast<NSString>(entry.get());
        SidebarNode* node = sidebarNodeForIdentifier(identifier);
        // Drops identifiers without a node, nodes that are not valid, and repeats: a stored order
        // of flagged, gone, flagged, map becomes flagged, map when "gone" has no node.
        if (!node || !node->sidebarNodeIsValid() || order->containsObject(identifier))
            continue;
        order->addObject(identifier);
        // What is still in this array after the loop goes through the second pass. An invalid node
        // remains there as well, which is why that pass checks validity again.
        remaining->removeObject(identifier);
        node->reload();
    }
    // A dictionary gives its keys in no particular order, so sorting makes the result repeatable.
    // If nothing is stored and the nodes are valid, contexts comes first, then flagged, forecast,
    // map, projects and review. The casts rely on the keys being strings.
    Ref<NSArray> unordered = remaining->sortedArrayUsingComparator([](NSObject* a, NSObject* b) {
        return static_cast<NSString*>(a)->compare(static_cast<NSString*>(b));
    });
    for (const id& entry : *unordered) {
        auto* identifier = cast<NSString>(entry.get());
        SidebarNode* node = sidebarNodeForIdentifier(identifier);
        if (!node || !node->sidebarNodeIsValid())
            continue;
        order->addObject(identifier);
        node->reload();
    }
    AppController* app = AppController_Common::appController();
    TQMEditingContext* context = app ? app->editingContext() : nullptr;
    // Only the order loses the row; the node stays in the dictionary. A later update can therefore
    // bring it back, placed after the rows already in the order. Having no application or no
    // editing context counts as having no setting.
    if (!context || !context->settingWrapper()->hasNonDefaultObjectForKey(PerspectiveOrderSetting))
        order->removeObject(PerspectivesIdentifier);
    _orderedSidebarIdentifiers = order.get();
}

// Works from the current order, so call it after _updateSidebar; a node left out of the order is
// not written.
void HomeController::_saveSidebar() {
    Ref<NSMutableDictionary> archive = NSMutableDictionary::dictionary();
    for (const id& entry : *_orderedSidebarIdentifiers) {
        auto* identifier = cast<NSString>(entry.get());
        SidebarNode* node = sidebarNodeForIdentifier(identifier);
        // Only favourites are archived, since _loadSidebar makes the built-in nodes anew. Their
        // places are still kept, because the order saved below lists both kinds.
        if (node && node->perspectiveIdentifier())
            archive->setObject_forKey(node->archiveDictionary().get(), identifier);
    }
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    defaults->setObject_forKey(archive.get(), HomeSidebarArchiveKey);
    defaults->setObject_forKey(_orderedSidebarIdentifiers.get(), HomeSidebarOrderKey);
}

void HomeController::_restoreArchivedSelectedIndexPath() {
    if (!_archivedSelectedIndexPath || !_tableView)
        return;
    // Lets the table finish pending layout before its rows are counted.
    _tableView->layoutIfNeeded();
    const NSInteger selectedSection = section(_archivedSelectedIndexPath.get());
    const NSInteger selectedRow = row(_archivedSelectedIndexPath.get());
    // The remembered row may come from an older archive or a longer list: row 7 of a list with 7
    // rows is skipped, as the last one is row 6.
    if (selectedSection < _tableView->numberOfSections() && selectedRow < _tableView->numberOfRowsInSection(selectedSection))
        _tableView->selectRowAtIndexPath_animated_scrollPosition(_archivedSelectedIndexPath.get(), false,
                                                                 UITableViewScrollPositionNone);
}

// The view.

void HomeController::loadView() {
    Ref<UIView> view = make<UIView>(CGRectMake(0, 0, 320, 540));
    SetStretchedLayerContents(view.get(), StretchableImageNamed(NS("SidebarBackgroundStrip.png"), 0, 1).get());
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    _tableView = make<UITableView>(view->bounds(), UITableViewStylePlain);
    sidebar_lists::styleTable(_tableView.get());
    _tableView->setDelegate(this);
    _tableView->setDataSource(this);
    _tableView->setAlwaysBounceVertical(true);
    view->addSubview(_tableView.get());
    setView(view.get());
    // Applies a selection that was read from an archive or requested before the table existed.
    _restoreArchivedSelectedIndexPath();
}

void HomeController::viewDidLoad() {
    VornViewController::viewDidLoad();
    setTitle(AppLocalizedString(NS("Vornix")).get());
    configureNavigationItemForDefaultStateAnimated(false);
}

void HomeController::viewWillAppear(bool animated) {
    VornViewController::viewWillAppear(animated);
    if (_clearsSelectionOnViewWillAppear) {
        // The remembered path is cleared along with the table's own selection; otherwise
        // viewDidAppear would select the row again.
        _archivedSelectedIndexPath = nullptr;
        if (Ref<NSIndexPath> selected = _tableView->indexPathForSelectedRow())
            _tableView->deselectRowAtIndexPath_animated(selected.get(), false);
    } else {
        _restoreArchivedSelectedIndexPath();
    }
}

void HomeController::viewDidAppear(bool animated) {
    VornViewController::viewDidAppear(animated);
    _restoreArchivedSelectedIndexPath();
    _tableView->flashScrollIndicators();
}

void HomeController::viewDidDisappear(bool animated) {
    VornViewController::viewDidDisappear(animated);
    // From now on, coming back to the list starts without a selected row. Until the first
    // disappearance, the flag's initial value decides.
    _clearsSelectionOnViewWillAppear = true;
}

void HomeController::configureNavigationItemForDefaultStateAnimated(bool) {
    // Builds the label from the current title, so the title has to be set beforehand, as
    // viewDidLoad does.
    navigationItem()->setTitleView(sidebar_lists::newTitleLabel(title()).get());
    navigationItem()->setHidesBackButton(true);
}

void HomeController::setEditing_animated(bool editing, bool) {
    VornViewController::setEditing_animated(editing, true);
    if (_tableView)
        _tableView->setEditing_animated(editing, true);
}

// The table.

NSInteger HomeController::tableView_numberOfRowsInSection(UITableView*, NSInteger) {
    // The count comes straight from the order, so a change to the order must be matched by a
    // reload or by row updates in the table.
    return NSInteger(_orderedSidebarIdentifiers->count());
}

Ref<UITableViewCell> HomeController::tableView_cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) {
    Ref<SidebarCellView> cell = cast<SidebarCellView>(tableView->dequeueReusableCellWithIdentifier(NS("home")));
    if (!cell)
        cell = sidebar_lists::newCell(UITableViewCellStyleDefault, NS("home"));
    cell->setSelectionStyle(UITableViewCellSelectionStyleBlue);
    // A reused cell still carries the views of its former row. Without this reset, a row that sets
    // no accessory could show another row's badge or button.
    cell->setBackgroundView(nullptr);
    cell->setAccessoryView(nullptr);
    SidebarNode* node = _sidebarNodeAtIndex(NSUInteger(row(indexPath)));
    if (!node)
        return cell;
    NSString* drillDown = ownDrillDown(node);
    // With a screen as well as a drill-down, the cell gets a button of its own, because a tap on
    // the row opens the screen. With a drill-down alone the row itself does the work, and a plain
    // chevron image is enough.
    if (drillDown && node->controllerState()) {
        Ref<SidebarDisclosureButton> button = make<SidebarDisclosureButton>(SidebarDisclosureButtonOptionWidenTouchArea);
        button->sizeToFit();
        button->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin);
        // The name has passed ownDrillDown, so a stored favourite cannot make the button send some
        // other operation.
        button->addTarget_action_forControlEvents(this, drillDown->UTF8String(), UIControlEventTouchUpInside);
        cell->setAccessoryView(button.get());
    } else if (drillDown) {
        cell->setAccessoryView(make<UIImageView>(UIImage::imageNamed(NS("SidebarChevron.png")).get()).get());
    }
    cell->vornLabel()->setText(node->title());
    cell->imageView()->setImage(node->image());
    // Runs last, so a badge takes the place of an accessory set above. The built-in rows with
    // badges, "forecast" and "flagged", have no drill-down and lose nothing by it.
    if (Ref<NSNumber> badge = node->badgeNumber()) {
        Ref<SimpleBadgedCell> badged = make<SimpleBadgedCell>(CGRectMake(0, 0, 100, 40));
        badged->setBadgeColor(node->badgeColor().get());
        badged->setBadgeNumber(badge->unsignedIntegerValue());
        cell->setAccessoryView(badged.get());
    }
    cell->vornLabel()->sizeToFit();
    return cell;
}

void HomeController::tableView_didSelectRowAtIndexPath(UITableView*, NSIndexPath* indexPath) {
    // The inbox button and the list's rows act as one selection, so choosing a row releases the
    // button.
    if (SidebarContainerViewController* container = sidebar_lists::container())
        container->setInboxButtonSelected(false);
    _archivedSelectedIndexPath = indexPath;
    // Held by a reference, because showing a screen or drilling down could lead to changes in the
    // dictionary that owns the node.
    Ref<SidebarNode> node = _sidebarNodeAtIndex(NSUInteger(row(indexPath)));
    if (!node)
        return;
    Ref<UIViewController> screen;
    if (NSDictionary* state = node->controllerState()) {
        // The state's class comes from the stored favourites: only a registered screen is made.
        Ref<NSMutableDictionary> archive = NSMutableDictionary::dictionaryWithDictionary(state);
        // The node keeps its class name under its own key, while the restoring code expects
        // ArchiveControllerClassKey. The name is added to the copy, so the node's state stays as
        // it was.
        if (auto* className = cast<NSString>(state->objectForKey(SidebarNodeControllerStateClassKey)))
            archive->setObject_forKey(className, ArchiveControllerClassKey);
        // May give null, in which case the tap shows nothing.
        screen = ArchivingViewController::controllerFromArchiveDictionary(archive.get());
    } else if (NSString* drillDown = ownDrillDown(node)) {
        const std::string selector = drillDown->UTF8String();
        // The list passes itself as the sender, where a tap on the cell's button passes the
        // button; the drill-downs ignore that argument.
        sendMessage<void>(this, selector, static_cast<NSObject*>(this));
    }
    if (screen)
        sidebar_lists::showAtContentRoot(screen.get());
}

void HomeController::tableView_didDeselectRowAtIndexPath(UITableView*, NSIndexPath*) {
    _archivedSelectedIndexPath = nullptr;
}

void HomeController::tableView_moveRowAtIndexPath_toIndexPath(UITableView*, NSIndexPath* from, NSIndexPath* to) {
    Ref<NSMutableArray> order = NSMutableArray::arrayWithArray(_orderedSidebarIdentifiers.get());
    const NSUInteger source = NSUInteger(row(from));
    const NSUInteger destination = NSUInteger(row(to));
    // Both rows must exist. The destination counts in the finished list, so it still fits once the
    // source has been removed.
    if (source >= order->count() || destination >= order->count())
        return;
    id identifier = order->objectAtIndex(source);
    // Moving row 0 to row 2 in a, b, c, d first leaves b, c, d, and inserting at 2 then gives b,
    // c, a, d.
    order->removeObjectAtIndex(source);
    order->insertObject_atIndex(identifier.get(), destination);
    _orderedSidebarIdentifiers = order.get();
    // No reload is needed here, since the table has already moved the row on screen.
    _updateSidebar();
    _saveSidebar();
}

void HomeController::tableView_commitEditingStyle_forRowAtIndexPath(UITableView*, UITableViewCellEditingStyle style,
                                                                    NSIndexPath* indexPath) {
    SidebarNode* node = _sidebarNodeAtIndex(NSUInteger(row(indexPath)));
    // Built-in rows have no perspective identifier, so a delete request for one of them is
    // ignored.
    if (style == UITableViewCellEditingStyleDelete && node && node->perspectiveIdentifier())
        removePerspectiveNode(node->perspectiveIdentifier());
}

// Removes the favourite whose cell contains the sender; nothing is added here, because a row in
// this list is already a favourite. Built-in rows and senders outside a cell are ignored.
void HomeController::toggleFavorite(NSObject* sender) {
    auto* view = cast<UIView>(sender);
    UITableViewCell* cell = view ? enclosingTableViewCell(view) : nullptr;
    Ref<NSIndexPath> indexPath = cell && _tableView ? _tableView->indexPathForCell(cell) : nullptr;
    SidebarNode* node = indexPath ? _sidebarNodeAtIndex(NSUInteger(row(indexPath.get()))) : nullptr;
    if (!node || !node->perspectiveIdentifier())
        return;
    // The data has to change before the table is told. At endUpdates the table compares its row
    // count with the data source: after one deletion from 9 rows it expects 8.
    _sidebarNodeDictionary->removeObjectForKey(node->perspectiveIdentifier());
    _updateSidebar();
    _saveSidebar();
    _tableView->beginUpdates();
    _tableView->deleteRowsAtIndexPaths_withRowAnimation(NSArray::arrayWithObject(indexPath.get()).get(),
                                                        UITableViewRowAnimationFade);
    _tableView->endUpdates();
}

// Drill-downs.

void HomeController::drillDownToProjects(NSObject*) {
    if (InteriorNavigationController* stack = interiorStack())
        stack->pushViewController_animated(make<LibraryController>(nullptr, true).get(), true);
}

void HomeController::drillDownToContexts(NSObject*) {
    // Differs from drillDownToProjects only in the flag, which is false here and true there.
    if (InteriorNavigationController* stack = interiorStack())
        stack->pushViewController_animated(make<LibraryController>(nullptr, false).get(), true);
}

void HomeController::showPerspectives(NSObject*) {
    if (InteriorNavigationController* stack = interiorStack())
        stack->pushViewController_animated(make<PerspectiveListController>().get(), true);
}

void HomeController::drillDownToReview(NSObject*) {
    ReviewManager* manager = ReviewManager::sharedReviewManager();
    Ref<NSString> projectIdentifier;
    // The project on show is read before the new session begins. If no review screen is current or
    // it has no project, the identifier stays null and the session begins without one.
    if (auto* review = dynamic_cast<ReviewController*>(manager->currentReviewDetailController()))
        if (OutlineNode* node = review->currentProjectNode())
            projectIdentifier = node->persistentIdentifier();
    manager->beginReviewSessionWithProjectIdentifier(projectIdentifier.get());
    if (AppController* app = AppController_Common::appController()) {
        // Passes no project, since the identifier has already gone to the session above.
        app->openReviewControllerWithProject(nullptr);
        // The content controller can be missing, so it is checked before the sidebar popover is
        // closed to uncover the review.
        if (VornContentViewController* content = app->contentViewController())
            content->dismissSidebarPopoverAnimated(true);
    }
}
