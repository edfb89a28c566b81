/*
 * Lists a file's current and conflicting versions, takes the user's choice and hands it to the
 * document store. The factory returns a screen only when there are two or more versions, and then
 * registers it for file changes and preview updates. Calls about the file pass through
 * onMainQueue, which drops them once _isPresentingFile is false; a move or a change of versions
 * ends in a reload that cancels the screen when the conflict is gone. The table itself holds the
 * selection, and the toolbar and keep_ read it from there. Both keep_ and cancel_ stop presenting
 * the file before they act, and report to the delegate.
 */
#include "ui-library/iPad/YJIDocumentConflictResolutionViewController.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/Base/KZProgrammerErrors.h"
#include "platform/Foundation/KeyValueCoding.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSFileCoordinator.h"
#include "platform/Foundation/NSFileVersion.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIBarButtonItem.h"
#include "platform/UIKit/UIColor.h"
#include "ui-library/iPad/YJIAppController.h"
#include "ui-library/iPad/YJIDocument.h"
#include "ui-library/iPad/YJIDocumentConflictResolutionTableViewCell.h"
#include "ui-library/iPad/YJIDocumentPreview.h"
#include "ui-library/iPad/YJISingleDocumentCalls.h"
#include "ui-toolkit/Views/YJIGradientView.h"
#include "ui-toolkit/YJILocalizedString.h"

VORN_DEFINE_CLASS(YJIDocumentConflictResolutionViewController, YJIViewController)

using ConflictScreen = YJIDocumentConflictResolutionViewController;

// These names are what the interface's connectOutlet calls use, so a renamed property has to be
// renamed there as well.
VORN_PROPERTIES(YJIDocumentConflictResolutionViewController,
                VORN_PROPERTY(toolbar, &ConflictScreen::toolbar, &ConflictScreen::setToolbar),
                VORN_PROPERTY(instructionsBackgroundImageView, &ConflictScreen::instructionsBackgroundImageView,
                              &ConflictScreen::setInstructionsBackgroundImageView),
                VORN_PROPERTY(instructionsTextLabel, &ConflictScreen::instructionsTextLabel,
                              &ConflictScreen::setInstructionsTextLabel),
                VORN_PROPERTY(tableView, &ConflictScreen::tableView, &ConflictScreen::setTableView))

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool conflictActionsRegistered = [] {
    // The toolbar's buttons name their actions as the strings "cancel:" and "keep:", which are
    // tied to the methods here.
    Class* cls = ConflictScreen::classObject();
    return registerMethod<&ConflictScreen::cancel_>(cls, "cancel:") && registerMethod<&ConflictScreen::keep_>(cls, "keep:");
}();
VORN_LOAD_TIME_REGISTRATION_END

namespace {

// The title for the Keep button. None or one selected gives "Keep", 2 of 2 "Keep Both", 3 of 3
// "Keep All" and 2 of 3 "Keep 2". The test for one or none comes first, so the other titles need
// at least two selected rows.
Ref<NSString> keepTitle(NSUInteger selected, NSUInteger versions) {
    if (selected <= 1)
        return YJILocalizedString(NS("Keep"));
    if (selected == versions)
        return YJILocalizedString(versions == 2 ? NS("Keep Both") : NS("Keep All"));
    return NSString::stringWithFormat(YJILocalizedString(NS("Keep %d")).get(), NSInteger(selected));
}

}  // namespace

Ref<ConflictScreen> ConflictScreen::initWithDocumentStore_fileItem_delegate(
    TQSDocumentStore* store, TQSDocumentStoreFileItem* fileItem, YJIDocumentConflictResolutionViewControllerDelegate* delegate) {
    // The constructor has already read the versions, so the count can be checked before anything
    // is registered. A screen dropped here has both flags false, and its destructor has nothing to
    // unregister.
    Ref<ConflictScreen> screen = make<ConflictScreen>(store, fileItem, delegate);
    if (screen->_fileVersions->count() < 2)
        return nullptr;
    // The queue has to exist before addFilePresenter, as presentedItemOperationQueue hands it out
    // from then on. One operation at a time keeps the calls about the file in order.
    screen->_notificationQueue = make<NSOperationQueue>();
    screen->_notificationQueue->setName(NS("YJIDocumentConflictResolutionViewController NSFilePresenter notifications"));
    screen->_notificationQueue->setMaxConcurrentOperationCount(1);
    screen->setModalTransitionStyle(UIModalTransitionStyleCoverVertical);
    screen->setModalPresentationStyle(UIModalPresentationFormSheet);
    NSFileCoordinator::addFilePresenter(screen.get());
    screen->_isPresentingFile = true;
    // The block takes a plain pointer, since a Ref would let the registration keep the screen
    // alive and its destructor, which removes the observer, would not run. Only updates for this
    // file item are asked for.
    NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
        screen.get(),
        [raw = screen.get()](NSNotification* notification) { raw->_documentPreviewsUpdatedForFileItemNotification(notification); },
        YJIDocumentPreviewsUpdatedForFileItemNotification, fileItem);
    screen->_observingPreviews = true;
    return screen;
}

ConflictScreen::YJIDocumentConflictResolutionViewController(TQSDocumentStore* store, TQSDocumentStoreFileItem* fileItem,
                                                             YJIDocumentConflictResolutionViewControllerDelegate* delegate)
    : YJIViewController(YJIDocumentConflictResolutionNibName, NSBundle::mainBundle()),
      _documentStore(store),
      _fileItem(fileItem),
      _fileURL(fileItem->fileURL()),
      _delegate(delegate) {
    // No table is loaded yet, so this just fills _fileVersions.
    _reloadVersions();
}

ConflictScreen::~YJIDocumentConflictResolutionViewController() {
    if (_observingPreviews)
        NSNotificationCenter::defaultCenter()->removeObserver(this);
    // Does nothing if keep_ or cancel_ has already stopped the presenting.
    stopPresentingFile();
    // Others may still hold the table, and it must not call a screen that is gone.
    detachTable();
}

void ConflictScreen::stopPresentingFile() {
    // Clearing the flag and testing its old value in one step lets this be called repeatedly while
    // the presenter is removed once. The cleared flag also makes onMainQueue drop work that is
    // still queued.
    if (!std::exchange(_isPresentingFile, false))
        return;
    NSFileCoordinator::removeFilePresenter(this);
}

void ConflictScreen::detachTable() {
    if (!_tableView)
        return;
    _tableView->setDataSource(nullptr);
    _tableView->setDelegate(nullptr);
}

Ref<NSURL> ConflictScreen::fileURL() {
    // The Ref is copied under the lock, so the caller's URL stays valid even if a move replaces
    // _fileURL right after.
    std::lock_guard<std::mutex> guard(_fileURLLock);
    return _fileURL;
}

// The versions

void ConflictScreen::_reloadVersions() {
    Ref<NSURL> url = fileURL();
    Ref<NSMutableArray> versions = NSMutableArray::array();
    // The current version goes in first, which makes it row 0 and the first candidate for the
    // file's place in keep_. If there is none, the conflict versions start at row 0.
    if (Ref<NSFileVersion> current = NSFileVersion::currentVersionOfItemAtURL(url.get()))
        versions->addObject(current.get());
    versions->addObjectsFromArray(NSFileVersion::unresolvedConflictVersionsOfItemAtURL(url.get()).get());
    _fileVersions = Ref<NSArray>(versions);
    // A rebuilt list can put other versions at the same rows, so the selection is not restored
    // here, unlike after a preview update.
    if (_tableView) {
        _tableView->reloadData();
        // The selection went with the old rows.
        _updateToolbar();
    }
}

void ConflictScreen::_cancelWhenNoConflictExists() {
    // A single version leaves nothing to choose between, so the screen ends the same way as when
    // the user taps Cancel.
    if (_fileVersions->count() < 2)
        cancel_(nullptr);
}

void ConflictScreen::reloadAndCancelWhenResolved() {
    _reloadVersions();
    _cancelWhenNoConflictExists();
}

void ConflictScreen::_documentPreviewsUpdatedForFileItemNotification(NSNotification*) {
    if (!_tableView)
        return;
    // The rows stay the same versions: the user's choice stays too.
    Ref<NSArray> selected = _tableView->indexPathsForSelectedRows();
    // reloadData clears the selection, which is why the selected paths are read before it.
    // Selecting rows from code does not call the delegate methods, and the toolbar can stay as it
    // is because the number of selected rows comes out the same.
    _tableView->reloadData();
    if (selected)
        for (NSObject* indexPath : *selected)
            _tableView->selectRowAtIndexPath_animated_scrollPosition(static_cast<NSIndexPath*>(indexPath), false,
                                                                    UITableViewScrollPositionNone);
}

// The view

void ConflictScreen::viewDidLoad() {
    YJIViewController::viewDidLoad();
    // Nothing is selected yet, so the toolbar starts with Keep disabled.
    _updateToolbar();

    _instructionsBackgroundImageView->setImage(
        UIImage::imageNamed(NS("YJIDocumentConflictResolutionInstructionsBackground.png")).get());
    const CGRect background = _instructionsBackgroundImageView->bounds();
    Ref<YJIGradientView> shadow = YJIGradientView::horizontalShadow(true);
    // The shadow starts at the lower edge of the image view and so lies outside it, over the top
    // of the table.
    shadow->setFrame(CGRectMake(0, CGRectGetMaxY(background), background.size.width, YJIGradientView::dropShadowThickness()));
    shadow->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    _instructionsBackgroundImageView->addSubview(shadow.get());
    _instructionsBackgroundImageView->setAutoresizesSubviews(true);

    Ref<NSString> prompt = _delegate ? _delegate->conflictResolutionPromptForFileItem(_fileItem.get()) : nullptr;
    if (!prompt || prompt->length() == 0)
        prompt = YJILocalizedString(NS("Modifications aren't in sync. Choose which documents to keep."));
    _instructionsTextLabel->setText(prompt.get());
    _instructionsTextLabel->setTextColor(UIColor::colorWithHue_saturation_brightness_alpha(0.5889, 0.5, 0.35, 1).get());

    // Several rows can be selected, and a tap on a selected row takes it out again; both cases
    // reach _updateToolbar through the delegate methods.
    _tableView->setAllowsMultipleSelection(true);
    _tableView->setDataSource(this);
    _tableView->setDelegate(this);
    _tableView->setRowHeight(RowHeight);
    _tableView->reloadData();
}

void ConflictScreen::viewDidUnload() {
    YJIViewController::viewDidUnload();
    // This has to come before _tableView is cleared, because detachTable does nothing without a
    // table. _fileVersions stays, so a view loaded again shows the same versions.
    detachTable();
    _toolbar = nullptr;
    _instructionsBackgroundImageView = nullptr;
    _instructionsTextLabel = nullptr;
    _tableView = nullptr;
}

void ConflictScreen::didRotateFromInterfaceOrientation(UIInterfaceOrientation orientation) {
    YJIViewController::didRotateFromInterfaceOrientation(orientation);
    if (!_tableView)
        return;
    // The argument is the orientation before the rotation, so the new one is asked for. Visible
    // rows alone need the change: a row that scrolls in later is made with the orientation of that
    // moment.
    const bool landscape = UIInterfaceOrientationIsLandscape(interfaceOrientation());
    Ref<NSArray> cells = _tableView->visibleCells();
    for (NSObject* cell : *cells)
        if (auto* row = cast<YJIDocumentConflictResolutionTableViewCell>(cell))
            row->setLandscape(landscape);
}

void ConflictScreen::_updateToolbar() {
    if (!_toolbar)
        return;
    // The items are built anew from the table's selection on each call, so no separate count has
    // to be kept up to date. A missing selection counts as 0.
    Ref<NSArray> selected = _tableView ? _tableView->indexPathsForSelectedRows() : nullptr;
    const NSUInteger count = selected ? selected->count() : 0;
    // One flexible space on either side of the title keeps it between Cancel at the left and Keep
    // at the right.
    auto space = [] {
        return UIBarButtonItem::itemWithBarButtonSystemItem_target_action(UIBarButtonSystemItemFlexibleSpace, nullptr, "");
    };
    Ref<UIBarButtonItem> keep = UIBarButtonItem::itemWithTitle_style_target_action(
        keepTitle(count, _fileVersions->count()).get(), UIBarButtonItemStyleDone, this, "keep:");
    // This goes with the check in keep_, which refuses an empty choice too.
    keep->setEnabled(count > 0);
    _toolbar->setItems_animated(
        NSArray::arrayWithObjects(
            {UIBarButtonItem::itemWithBarButtonSystemItem_target_action(UIBarButtonSystemItemCancel, this, "cancel:"), space(),
             UIBarButtonItem::itemWithTitle_style_target_action(YJILocalizedString(NS("Resolve Conflict")).get(),
                                                                UIBarButtonItemStylePlain, nullptr, ""),
             space(), keep})
            .get(),
        false);
}

// The rows

NSInteger ConflictScreen::tableView_numberOfRowsInSection(UITableView*, NSInteger) {
    return NSInteger(_fileVersions->count());
}

Ref<UITableViewCell> ConflictScreen::tableView_cellForRowAtIndexPath(UITableView*, NSIndexPath* indexPath) {
    static bool reported = false;
    if (!std::exchange(reported, true))
        KZFinishPortingLater("Sign up for preview generation notifications and update our rows if we get a preview update "
                             "for something we are displaying");
    // A new cell is made each time instead of reusing an old one, so no image or text of another
    // version can be left in it.
    Ref<YJIDocumentConflictResolutionTableViewCell> cell =
        make<YJIDocumentConflictResolutionTableViewCell>(UITableViewCellStyleDefault, NS("conflict"));
    const bool landscape = UIInterfaceOrientationIsLandscape(interfaceOrientation());
    // A row's number is its index in _fileVersions; keep_ relies on the same match when it turns
    // rows back into versions.
    auto* version = cast<NSFileVersion>(_fileVersions->objectAtIndex(NSUInteger(row(indexPath))));
    cell->setLandscape(landscape);
    cell->setFileVersion(version);
    // The URL and date are those of the version, not of the file item, so that a conflict version
    // is not shown with the current version's preview.
    Ref<YJIDocumentPreview> preview = YJIDocumentPreview::makePreviewForDocumentClass_fileURL_date_withLandscape(
        YJISingleDocumentClassForURL(version->URL()), version->URL(), version->modificationDate(), landscape);
    cell->setPreview(preview.get());
    return cell;
}

void ConflictScreen::tableView_didSelectRowAtIndexPath(UITableView*, NSIndexPath*) { _updateToolbar(); }

void ConflictScreen::tableView_didDeselectRowAtIndexPath(UITableView*, NSIndexPath*) { _updateToolbar(); }

// Ending

void ConflictScreen::keep_(NSObject*) {
    Ref<NSArray> selected = _tableView ? _tableView->indexPathsForSelectedRows() : nullptr;
    // Keep is disabled without a choice: keeping nothing would lose every version.
    if (!selected || selected->count() == 0)
        return;
    // From here on the changes that the store makes to the file no longer reach this screen.
    // Otherwise a version resolved along the way could reload the list and cancel the screen in
    // the middle of the keep.
    stopPresentingFile();
    std::vector<NSInteger> rows;
    for (NSObject* indexPath : *selected)
        rows.push_back(row(static_cast<NSIndexPath*>(indexPath)));
    // The order matters, as the store puts the first version at the file's place and the others
    // beside it. Rows selected as 2, then 0 become 0, 2, so the current version, when it is among
    // those chosen, keeps the file's place whatever the order of the taps.
    std::sort(rows.begin(), rows.end());
    Ref<NSMutableArray> versions = NSMutableArray::array();
    for (NSInteger index : rows)
        versions->addObject(_fileVersions->objectAtIndex(NSUInteger(index)));

    UIApplication* application = UIApplication::sharedApplication();
    // Taps are ignored until the handler is called, so a second Keep or a Cancel cannot come in
    // between. The calls to begin and end are counted and must stay in pairs; the handler ends it
    // after an error as well.
    application->beginIgnoringInteractionEvents();
    // The handler's copy keeps the screen alive until the store has finished, even if everyone
    // else has let go of it.
    Ref<ConflictScreen> hold = this;
    _documentStore->resolveConflictForFileURL_keepingFileVersions_completionHandler(
        fileURL().get(), versions.get(), [hold](NSError* error) {
            // An error is shown first, and the delegate is still told that the screen has
            // finished, so the screen does not stay up after a failure.
            if (error)
                YJIPresentError(error);
            if (hold->_delegate)
                hold->_delegate->conflictResolutionFinished(hold.get());
            UIApplication::sharedApplication()->endIgnoringInteractionEvents();
        });
}

// Reached from the Cancel button and, with a null sender, from _cancelWhenNoConflictExists.
void ConflictScreen::cancel_(NSObject*) {
    static bool reported = false;
    if (!std::exchange(reported, true))
        KZFinishPortingLater("If we have an open document and hit cancel, what should happen? Seems like the sheet should be "
                             "cancelled.");
    stopPresentingFile();
    // The delegate may drop the last reference to the screen during its call; this one keeps it
    // alive until the method returns.
    Ref<ConflictScreen> hold = this;
    if (_delegate)
        _delegate->conflictResolutionCancelled(this);
}

// Watching the file

bool ConflictScreen::onMainQueue(std::function<void(ConflictScreen*)> work) {
    // A call that races the screen's last release finds it going away and leaves it alone.
    if (!tryRetain())
        return false;
    // tryRetain has already added a reference, and adopt takes that one over; retaining again
    // would leave one too many and the screen would not be freed.
    Ref<ConflictScreen> hold = Ref<ConflictScreen>::adopt(this);
    NSOperationQueue::mainQueue()->addOperationWithBlock([hold = std::move(hold), work = std::move(work)] {
        // Calls queued before the user kept or cancelled come too late to matter.
        if (hold->_isPresentingFile)
            work(hold.get());
    });
    // True says that the work was queued, not that it ran: the check in the block can still drop
    // it.
    return true;
}

void ConflictScreen::accommodatePresentedItemDeletionWithCompletionHandler(CompletionHandler handler) {
    // The deleter waits for the answer: it comes whatever becomes of the screen, at the latest
    // when the block that would have given it is dropped.
    class AnswerOnce {
    public:
        explicit AnswerOnce(CompletionHandler handler) : _handler(std::move(handler)) {}
        AnswerOnce(const AnswerOnce&) = delete;
        AnswerOnce& operator=(const AnswerOnce&) = delete;
        ~AnswerOnce() { answer(); }
        void answer() {
            // The handler is taken out before it is called, so a later answer, the destructor's
            // included, finds null and does nothing. The null passed to it reports no error.
            if (CompletionHandler handler = std::exchange(_handler, nullptr))
                handler(nullptr);
        }

    private:
        CompletionHandler _handler;
    };
    // The object cannot be copied, but std::function needs a block that can, hence the shared
    // pointer. If the screen is going away or the queued work is skipped, the last copy of the
    // block is destroyed, and the destructor gives the answer.
    onMainQueue([once = std::make_shared<AnswerOnce>(std::move(handler))](ConflictScreen* screen) {
        if (screen->_delegate)
            screen->_delegate->conflictResolutionCancelled(screen);
        // Answered after the delegate's call, so the screen has been reported as cancelled before
        // the deleter goes on.
        once->answer();
    });
}

void ConflictScreen::presentedItemDidMoveToURL(NSURL* newURL) {
    // Holds the URL until the block runs on the main queue, after this call has returned.
    Ref<NSURL> moved = newURL;
    onMainQueue([moved](ConflictScreen* screen) {
        // A report of the URL already known would otherwise reload the table and lose the user's
        // selection for nothing.
        if (TQSDocumentStoreObjectsEqual(screen->fileURL().get(), moved.get()))
            return;
        static bool reported = false;
        if (!std::exchange(reported, true))
            KZFinishPortingLater("Ignore the new URL if it is in the dead zone");
        {
            // The lock must be released before the reload below: _reloadVersions calls fileURL(),
            // which takes the same mutex, and a std::mutex locked twice by one thread can hang.
            std::lock_guard<std::mutex> guard(screen->_fileURLLock);
            screen->_fileURL = moved ? cast<NSURL>(moved->copy()) : nullptr;
        }
        screen->reloadAndCancelWhenResolved();
    });
}

void ConflictScreen::presentedItemDidGainVersion(NSFileVersion*) {
    // Gained, lost and resolved versions are handled alike. The version passed in is not used,
    // because the whole list is read again from the file's URL, and several calls in a row just
    // repeat that.
    onMainQueue([](ConflictScreen* screen) { screen->reloadAndCancelWhenResolved(); });
}

void ConflictScreen::presentedItemDidLoseVersion(NSFileVersion*) {
    onMainQueue([](ConflictScreen* screen) { screen->reloadAndCancelWhenResolved(); });
}

void ConflictScreen::presentedItemDidResolveConflictVersion(NSFileVersion*) {
    onMainQueue([](ConflictScreen* screen) { screen->reloadAndCancelWhenResolved(); });
}
