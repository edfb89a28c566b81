/*
 * Runs the set-up sheet: it fills the loaded view with texts and pictures, serves the table and
 * turns switch presses into the two answers. A press arrives at switchChanged_, which stores the
 * answer and inserts or deletes the second section; the table then asks back for its section count
 * and rows, which are worked out from the stored answers. Comparing _useICloud with
 * _originalUseICloud decides in both places whether that section exists, so the two must stay in
 * step. done_ and cancel meet in endWithCancelled, which passes control to the owner's action.
 */
#include "ui-library/iPad/YJIDocumentStoreSetupViewController.h"

#include <utility>

#include "foundation/Base/KZProgrammerErrors.h"
#include "platform/Foundation/KeyValueCoding.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSIndexSet.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIBarButtonItem.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UINavigationItem.h"
#include "platform/UIKit/UISwitch.h"
#include "ui-toolkit/YJILocalizedString.h"

VORN_DEFINE_CLASS(YJIDocumentStoreSetupViewController, YJIViewController)

VORN_PROPERTIES(YJIDocumentStoreSetupViewController,
                VORN_PROPERTY(navigationBar, &YJIDocumentStoreSetupViewController::navigationBar,
                              &YJIDocumentStoreSetupViewController::setNavigationBar),
                VORN_PROPERTY(infoLabel, &YJIDocumentStoreSetupViewController::infoLabel,
                              &YJIDocumentStoreSetupViewController::setInfoLabel),
                VORN_PROPERTY(tableView, &YJIDocumentStoreSetupViewController::tableView,
                              &YJIDocumentStoreSetupViewController::setTableView),
                VORN_PROPERTY(backgroundImageView, &YJIDocumentStoreSetupViewController::backgroundImageView,
                              &YJIDocumentStoreSetupViewController::setBackgroundImageView))

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool setupActionsRegistered = [] {
    // The Done button and the switches name their actions as strings, so the names registered here
    // must be the same as those given in viewDidLoad and in the cell code.
    Class* cls = YJIDocumentStoreSetupViewController::classObject();
    return registerMethod<&YJIDocumentStoreSetupViewController::done_>(cls, "done:") &&
           registerMethod<&YJIDocumentStoreSetupViewController::switchChanged_>(cls, "switchChanged:");
}();
VORN_LOAD_TIME_REGISTRATION_END

namespace {

// Stored as the tag of each switch, which is how switchChanged_ tells the two apart.
enum SetupSwitchTag : NSInteger { UseICloudSwitch = 0, MigrateSwitch = 1 };

// Untranslated texts; the cell code passes them through YJILocalizedString.
struct SetupRowTexts {
    NSString* text;
    NSString* detail;
};

// The second row exists only while the answer differs from the start, so the current answer alone
// gives the direction: on means documents would move into iCloud, off means copies would be kept
// on the iPad.
SetupRowTexts rowTexts(NSInteger section, bool useICloud) {
    if (section == 0)
        return {NS("Use iCloud"), NS("New documents will be automatically added to iCloud.")};
    if (useICloud)
        return {NS("Move Existing Documents to iCloud"), NS("You can also manually move your documents one by one.")};
    return {NS("Keep Copies on iPad"), NS("Make a local copy of each document before disconnecting.")};
}

}  // namespace

YJIDocumentStoreSetupViewController::YJIDocumentStoreSetupViewController(bool originalUseICloud, DismissAction dismissAction)
    : YJIViewController(YJIDocumentStoreSetupNibName, NSBundle::mainBundle()),
      _dismissAction(std::move(dismissAction)),
      _originalUseICloud(originalUseICloud) {
    setModalPresentationStyle(UIModalPresentationFormSheet);
    setModalTransitionStyle(UIModalTransitionStyleCoverVertical);
}

// _originalUseICloud is set only because it has no default value; the call that follows raises.
YJIDocumentStoreSetupViewController::YJIDocumentStoreSetupViewController(NSString*, NSBundle*) : _originalUseICloud(false) {
    KZRaiseUnused(this, "initWithNibName:bundle:");
}

YJIDocumentStoreSetupViewController::~YJIDocumentStoreSetupViewController() { detachTable(); }

// The table refers back to the sheet as data source and delegate, so both links are cut before the
// sheet goes away or lets go of the table. Does nothing if the view was never loaded or has
// already been unloaded.
void YJIDocumentStoreSetupViewController::detachTable() {
    if (!_tableView)
        return;
    _tableView->setDataSource(nullptr);
    _tableView->setDelegate(nullptr);
}

void YJIDocumentStoreSetupViewController::viewDidLoad() {
    YJIViewController::viewDidLoad();
    UINavigationItem* item = navigationItem();
    item->setTitle(YJILocalizedString(NS("Set Up iCloud")).get());
    item->setRightBarButtonItem(
        UIBarButtonItem::itemWithBarButtonSystemItem_target_action(UIBarButtonSystemItemDone, this, "done:").get());
    // The sheet shows its own navigation item in its own bar, so the title and Done button set
    // above appear only once the item is handed over here.
    _navigationBar->setItems(NSArray::arrayWithObject(item).get());

    // A missing or non-string display name becomes an empty string, so the format still has an
    // argument for its %@.
    auto* name = cast<NSString>(NSBundle::mainBundle()->objectForInfoDictionaryKey(NS("CFBundleDisplayName")));
    _infoLabel->setText(NSString::stringWithFormat(YJILocalizedString(NS("You can store your %@ documents on iCloud,\n"
                                                                         "so that they stay up to date on all your devices."))
                                                       .get(),
                                                   name ? name : NS(""))
                            .get());

    Ref<UIImage> row = UIImage::imageNamed(NS("YJIDocumentStoreSetupOptionBackground.png"));
    // The left 12 points keep their shape while the picture stretches to the row's width. Rows
    // take the picture's height below; without a picture they keep the table's default height.
    _optionBackgroundImage = row ? row->stretchableImageWithLeftCapWidth_topCapHeight(12, 0) : nullptr;
    _tableView->setBackgroundView(nullptr);
    _tableView->setBackgroundColor(nullptr);
    if (_optionBackgroundImage)
        _tableView->setRowHeight(_optionBackgroundImage->size().height);
    _tableView->setScrollEnabled(false);
    _tableView->setAllowsSelection(false);
    // Connected after the option picture is loaded, because new cells take their background from
    // _optionBackgroundImage.
    _tableView->setDataSource(this);
    _tableView->setDelegate(this);

    _backgroundImageView->setImage(UIImage::imageNamed(NS("YJIDocumentStoreSetupBackground.jpg")).get());
}

void YJIDocumentStoreSetupViewController::viewDidUnload() {
    YJIViewController::viewDidUnload();
    // Must come before _tableView is cleared, or detachTable would find no table and leave the
    // links in place. The answers and the dismiss action are kept, so a reloaded view shows the
    // same state.
    detachTable();
    _navigationBar = nullptr;
    _infoLabel = nullptr;
    _tableView = nullptr;
    _backgroundImageView = nullptr;
    _optionBackgroundImage = nullptr;
}

// Ending

void YJIDocumentStoreSetupViewController::endWithCancelled(bool cancelled) {
    // Cleared first: the action may end the sheet again while it runs.
    DismissAction action = std::exchange(_dismissAction, nullptr);
    // True on the second and later endings, and also when the sheet was made with an empty action.
    if (!action)
        return;
    // The action may dismiss the sheet and drop the last reference to it, so this one keeps the
    // sheet alive until the action returns.
    Ref<YJIDocumentStoreSetupViewController> hold = this;
    action(cancelled);
}

void YJIDocumentStoreSetupViewController::done_(NSObject*) { endWithCancelled(false); }

void YJIDocumentStoreSetupViewController::cancel() { endWithCancelled(true); }

// The switches

void YJIDocumentStoreSetupViewController::switchChanged_(NSObject* sender) {
    auto* control = cast<UISwitch>(sender);
    if (!control)
        return;
    const bool on = control->isOn();
    // The second answer affects no other row, so it is stored without touching the table.
    if (control->tag() == MigrateSwitch) {
        _shouldMigrateExistingDocuments = on;
        return;
    }
    // An event that leaves the answer as it was must stop here, or a section would be inserted or
    // deleted with no matching change in the count.
    if (on == _useICloud)
        return;
    // Stored before the updates, because the table's new section count is computed from it.
    // Starting from false, switching on gives 2 sections to match the insert, and switching off
    // gives 1 to match the delete.
    _useICloud = on;
    Ref<NSIndexSet> second = NSIndexSet::indexSetWithIndex(1);
    _tableView->beginUpdates();
    if (_useICloud != _originalUseICloud) {
        // Leaving the starting state offers the documents' move again, on.
        _shouldMigrateExistingDocuments = true;
        _tableView->insertSections_withRowAnimation(second.get(), UITableViewRowAnimationAutomatic);
    } else {
        // The second answer keeps its last value when its row goes: a move that was switched off
        // still reads false until the next departure from the start sets it to true.
        _tableView->deleteSections_withRowAnimation(second.get(), UITableViewRowAnimationAutomatic);
    }
    _tableView->endUpdates();
}

// The table

NSInteger YJIDocumentStoreSetupViewController::numberOfSectionsInTableView(UITableView*) {
    return _useICloud == _originalUseICloud ? 1 : 2;
}

NSInteger YJIDocumentStoreSetupViewController::tableView_numberOfRowsInSection(UITableView*, NSInteger) { return 1; }

Ref<UITableViewCell> YJIDocumentStoreSetupViewController::tableView_cellForRowAtIndexPath(UITableView* tableView,
                                                                                          NSIndexPath* indexPath) {
    // Both sections share one reuse identifier, so a cell may come back from the other section.
    // Only what is common to both is set at creation; texts, tag and state are set again on each
    // call.
    Ref<UITableViewCell> cell = tableView->dequeueReusableCellWithIdentifier(NS("switch"));
    if (!cell) {
        cell = make<UITableViewCell>(UITableViewCellStyleSubtitle, NS("switch"));
        Ref<UISwitch> control = make<UISwitch>();
        control->addTarget_action_forControlEvents(this, "switchChanged:", UIControlEventValueChanged);
        cell->setAccessoryView(control.get());
        Ref<UIImageView> background = make<UIImageView>(_optionBackgroundImage.get());
        background->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
        cell->setBackgroundView(background.get());
    }
    // The leading :: is needed because the new variable already hides the free function of the
    // same name within its own initializer.
    const NSInteger section = ::section(indexPath);
    const SetupRowTexts texts = rowTexts(section, _useICloud);
    cell->textLabel()->setText(YJILocalizedString(texts.text).get());
    cell->detailTextLabel()->setText(YJILocalizedString(texts.detail).get());
    // The cast holds because each cell with this identifier is made above with a UISwitch as its
    // accessory.
    auto* control = static_cast<UISwitch*>(cell->accessoryView());
    control->setTag(section == 0 ? UseICloudSwitch : MigrateSwitch);
    control->setOn(section == 0 ? _useICloud : _shouldMigrateExistingDocuments);
    return cell;
}

void YJIDocumentStoreSetupViewController::tableView_willDisplayCell_forRowAtIndexPath(UITableView*, UITableViewCell* cell,
                                                                                      NSIndexPath*) {
    // The labels would otherwise cover the row picture behind them. They must also stop being
    // opaque, since an opaque view promises to fill its whole area.
    for (UILabel* label : {cell->textLabel(), cell->detailTextLabel()}) {
        label->setBackgroundColor(nullptr);
        label->setOpaque(false);
    }
}
