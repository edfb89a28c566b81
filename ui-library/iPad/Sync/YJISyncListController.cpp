/*
 * Runs a remote folder list from the connecting indicator to the hand-off of a finished transfer.
 * Once the list has appeared it calls _loadFiles, which subclasses override to fetch the records.
 * An export adds a placeholder row and attaches a downloader to its cell, at once or when the row
 * scrolls into view. The downloader's end comes back as a notification; both handlers stop
 * observing it and fade out its view. _isExporting and _isDownloading decide which rows can be
 * chosen and what the picker is told.
 */
#include "ui-library/iPad/Sync/YJISyncListController.h"

#include <cmath>

#include "file-store/TQSURLFunctions.h"
#include "foundation/Base/KZError.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSNumberFormatter.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/NSTimer.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UINavigationController.h"
#include "platform/UIKit/UINavigationItem.h"
#include "platform/UIKit/UITableView.h"
#include "platform/UIKit/UITableViewCell.h"
#include "ui-library/iPad/Sync/YJISyncAppRequests.h"
#include "ui-library/iPad/Sync/YJISyncSheets.h"
#include "ui-library/iPad/Sync/YJISyncTypes.h"
#include "ui-library/iPad/Sync/YJIWebDAVConnection.h"
#include "ui-toolkit/Buttons/YJIBarButtonItem.h"
#include "ui-toolkit/YJILocalizedString.h"

VORN_DEFINE_CLASS(YJISyncListController, YJIListController)

namespace {

// The background of a back-style bar button.
constexpr NSInteger BackButtonBackground = 5;
constexpr NSTimeInterval DismissDelay = 0.5;
constexpr NSTimeInterval FadeDuration = 0.3;

Ref<NSArray> sortedByName(NSArray* files) {
    return files->sortedArrayUsingComparator([](NSObject* a, NSObject* b) {
        return cast<TQSFileInfo>(a)->compareByName(cast<TQSFileInfo>(b));
    });
}

}  // namespace

YJISyncListController::YJISyncListController() = default;

// The observer blocks hold a plain pointer to this list, so they must be removed before it is
// gone.
YJISyncListController::~YJISyncListController() {
    if (_downloader)
        observeDownloader(_downloader, false);
}

// Null when no address is set and the shared connection has no file manager, so callers have to
// check.
Ref<NSURL> YJISyncListController::listedFolderURL() const {
    if (_address)
        return _address;
    TQSFileManager* manager = YJIWebDAVConnection::sharedConnection()->fileManager();
    return manager ? Ref<NSURL>(manager->baseURL()) : nullptr;
}

// Keeps the downloader but does not observe it; that takes a separate call of observeDownloader.
void YJISyncListController::setDownloader(YJISyncDownloader* downloader) { _downloader = downloader; }

// Appearance.

void YJISyncListController::viewDidLoad() {
    YJIListController::viewDidLoad();
    _connectingView = make<UIView>(CGRectMake(0, 0, 160, 32));
    _connectingProgress = make<UIActivityIndicatorView>(UIActivityIndicatorViewStyleGray);
    // The spinner keeps the size its style gives it; only its position is set.
    CGRect spinner = _connectingProgress->frame();
    _connectingProgress->setFrame(CGRectMake(2, 6, spinner.size.width, spinner.size.height));
    _connectingLabel = make<UILabel>(CGRectMake(28, 0, 132, 32));
    // Fully transparent, so the navigation bar shows through behind the text.
    _connectingLabel->setBackgroundColor(UIColor::colorWithWhite_alpha(0, 0));
    _connectingLabel->setFont(UIFont::fontWithName_size(NS("Helvetica-Bold"), 20));
    _connectingLabel->setTextColor(UIColor::colorWithWhite_alpha(0.47, 1));
    _connectingView->addSubview(_connectingProgress);
    _connectingView->addSubview(_connectingLabel);
    // Reads _isExporting, so the mode should be set before the view loads; after a later change
    // this has to be called again.
    _updateNavigationButtons();
}

void YJISyncListController::viewWillAppear(bool animated) {
    YJIListController::viewWillAppear(animated);
    // Each appearance starts over with the indicator, also on return from a deeper folder, and it
    // stays until _stopConnectingIndicator takes it away.
    navigationItem()->setTitleView(_connectingView);
    _connectingProgress->setHidden(false);
    _connectingProgress->startAnimating();
    _connectingLabel->setText(YJILocalizedString(NS("Connecting")));
    // While the list is on screen, a trust update runs _loadFiles again.
    _trustUpdates.setObserving(true);
}

void YJISyncListController::viewDidAppear(bool animated) {
    YJIListController::viewDidAppear(animated);
    // Loading waits for a later pass of the run loop, so the appearance call can return first. The
    // reference keeps the list alive until the block has run.
    Ref<YJISyncListController> hold = this;
    NSRunLoop::currentRunLoop()->performBlock([hold] { hold->_loadFiles(); });
}

void YJISyncListController::viewDidDisappear(bool animated) {
    YJIListController::viewDidDisappear(animated);
    _trustUpdates.setObserving(false);
}

// Lets go of the views that viewDidLoad builds anew, and of the export waiting for its row, whose
// index path belongs to the old table.
void YJISyncListController::viewDidUnload() {
    _trustUpdates.setObserving(false);
    if (_downloader)
        observeDownloader(_downloader, false);
    _connectingView = nullptr;
    _connectingProgress = nullptr;
    _connectingLabel = nullptr;
    _exportFileWrapper = nullptr;
    _exportURL = nullptr;
    _exportIndexPath = nullptr;
    YJIListController::viewDidUnload();
}


void YJISyncListController::_updateNavigationButtons() {
    auto right = make<YJIBarButtonItem>();
    if (_isExporting)
        right->initWithTitle_style_target_action(YJILocalizedString(NS("Export")), UIBarButtonItemStyleBordered, this,
                                                 "export:");
    else
        right->initWithTitle_style_target_action(YJILocalizedString(NS("Sign Out")), UIBarButtonItemStyleBordered,
                                                 this, "signOut:");
    navigationItem()->setRightBarButtonItem(right);
    auto left = make<YJIBarButtonItem>();
    UINavigationController* navigation = navigationController();
    Ref<NSArray> stack = navigation ? navigation->viewControllers() : nullptr;
    // At index 0, or outside a navigation stack, there is nothing to go back to and the button is
    // Cancel. At index 1 it is a back button with the title of the screen at index 0.
    NSUInteger index = stack ? stack->indexOfObjectIdenticalTo(this) : NSUInteger(NSNotFound);
    if (stack && index != NSUInteger(NSNotFound) && index > 0) {
        auto* below = cast<UIViewController>(stack->objectAtIndex(index - 1));
        left->initWithBackgroundType_image_title_target_action(BackButtonBackground, nullptr, below->title(), this,
                                                               "_goBack:");
    } else {
        left->initWithTitle_style_target_action(YJILocalizedString(NS("Cancel")), UIBarButtonItemStyleBordered, this,
                                                "cancel:");
    }
    navigationItem()->setLeftBarButtonItem(left);
}

// Acts on whatever right button is there, which is Export only while _isExporting is set. Without
// a button it does nothing.
void YJISyncListController::setExportButtonEnabled(bool enabled) {
    if (UIBarButtonItem* item = navigationItem()->rightBarButtonItem())
        item->setEnabled(enabled);
}

void YJISyncListController::_stopConnectingIndicator() {
    navigationItem()->setTitleView(nullptr);
    _connectingProgress->stopAnimating();
    _connectingProgress->setHidden(true);
    Ref<NSURL> folder = listedFolderURL();
    // Without a folder there is no name to show, so the old title stays; the indicator has ended
    // by then in either case.
    if (!folder)
        return;
    // A folder named "Notes" gives "Copy from 'Notes'", or "Export to 'Notes'" while exporting.
    // The pattern is localized before the name is filled in, so the lookup key does not depend on
    // the folder.
    Ref<NSString> name = TQSFileInfo::nameForURL(folder);
    if (_syncType == YJISyncTypeITunes)
        setTitle(YJILocalizedString(_isExporting ? NS("Export to iTunes") : NS("Copy from iTunes")));
    else
        setTitle(NSString::stringWithFormat(
            YJILocalizedString(_isExporting ? NS("Export to '%@'") : NS("Copy from '%@'")), name.get()));
}

void YJISyncListController::_loadFiles() {
    if (files())
        _stopConnectingIndicator();
}

void YJISyncListController::signOut(NSObject*) { YJISignOutOfSyncSheet(this, _syncType, false); }

void YJISyncListController::cancel(NSObject*) { YJICancelSyncSheet(this); }

void YJISyncListController::_goBack(NSObject*) {
    if (UINavigationController* navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

Ref<NSString> YJISyncListController::_formattedFileSize(uint64_t size) {
    auto formatter = make<NSNumberFormatter>();
    formatter->setNumberStyle(NSNumberFormatterDecimalStyle);
    auto number = [&formatter](double value) {
        // Rounds to one decimal before formatting: 1536 becomes 1.536, then 15.36, then 15, and
        // reads "1.5 KB"; 1250000 becomes 12.5, rounds up to 13 and reads "1.3 MB".
        return formatter->stringFromNumber(NSNumber::numberWithDouble(std::round(value * 10) / 10));
    };
    // Each limit belongs to the next unit: 999 reads in B, 1000 as "1 KB".
    if (size < 1000)
        return NSString::stringWithFormat(NS("%@ B"), number(double(size)).get());
    if (size < 1000000)
        return NSString::stringWithFormat(NS("%@ KB"), number(double(size) / 1e3).get());
    if (size < 1000000000)
        return NSString::stringWithFormat(NS("%@ MB"), number(double(size) / 1e6).get());
    return NSString::stringWithFormat(NS("%@ GB"), number(double(size) / 1e9).get());
}

// Choosing and exporting.

Ref<NSIndexPath> YJISyncListController::tableView_willSelectRowAtIndexPath(UITableView*, NSIndexPath* indexPath) {
    TQSFileInfo* file = fileAtIndexPath(indexPath);
    // Null refuses the selection. During a download no row can be chosen, so a second transfer
    // cannot start from the list.
    if (_isDownloading || !file)
        return nullptr;
    const bool openable = _canOpenFile(file);
    // A plain folder can be entered in both modes, since an export may go to a deeper folder. A
    // folder that can be opened as a document is treated like a file.
    if (file->isDirectory() && !openable)
        return indexPath;
    // Files can be chosen only for import; while exporting they just show what is already there.
    return openable && !_isExporting ? Ref<NSIndexPath>(indexPath) : nullptr;
}

void YJISyncListController::export_(NSObject*) {}

void YJISyncListController::addDownloaderWithURL_toCell(NSURL*, UITableViewCell*) {}

// Null means that no new name was found. Rename then exports nothing and enables the Export
// button.
Ref<NSURL> YJISyncListController::_exportToNewPathGeneratedFromURL(NSURL*) { return nullptr; }

void YJISyncListController::_displayDuplicateFileAlertForFile(NSURL* url) {
    // The list holds the alert until its answer comes; the URL travels with the alert and returns
    // in the delegate call.
    _replaceDocumentAlert = make<YJIReplaceDocumentAlert>(this, url);
    _replaceDocumentAlert->show();
}

void YJISyncListController::replaceDocumentAlert_didDismissWithButtonIndex_documentURL(YJIReplaceDocumentAlert*,
                                                                                       NSInteger buttonIndex,
                                                                                       NSURL* url) {
    // Moving the alert out empties the member at once, while the local reference keeps the alert
    // alive until this method returns. The URL gets its own reference for the same reason.
    Ref<YJIReplaceDocumentAlert> alert = std::move(_replaceDocumentAlert);
    Ref<NSURL> destination = url;
    switch (buttonIndex) {
    case YJIReplaceDocumentAlertDelegate::Replace:
        _exportToURL(destination);
        break;
    case YJIReplaceDocumentAlertDelegate::Rename:
        if (Ref<NSURL> renamed = _exportToNewPathGeneratedFromURL(destination))
            _exportToURL(renamed);
        else
            setExportButtonEnabled(true);
        break;
    default:
        setExportButtonEnabled(true);
        break;
    }
}

// Shows the export as a row before anything is sent. The placeholder is marked as not existing,
// with size 0 and no date.
void YJISyncListController::_exportToURL(NSURL* url) {
    Ref<TQSFileInfo> placeholder = TQSFileInfo::initWithOriginalURL_name_exists_directory_size_lastModifiedDate(
        url, TQSFileInfo::nameForURL(url), false, false, 0, nullptr);
    auto records = NSMutableArray::array();
    records->addObject(placeholder);
    if (files())
        records->addObjectsFromArray(files());
    setFiles(sortedByName(records));
    // Sorting decides the row, so it is looked up afterwards: exporting "B" into a list of "A" and
    // "C" gives row 1. The search is by identity because a replaced file has a record with the
    // same name.
    Ref<NSIndexPath> path = indexPathForRow_inSection(NSInteger(files()->indexOfObjectIdenticalTo(placeholder)), 0);
    UITableView* table = tableView();
    // Lets the table lay out its cells for the new records; cellForRowAtIndexPath answers null for
    // a row that is not visible.
    table->layoutIfNeeded();
    if (UITableViewCell* cell = table->cellForRowAtIndexPath(path)) {
        addDownloaderWithURL_toCell(url, cell);
        return;
    }
    // The upload starts when its row comes into view.
    _exportURL = url;
    // Both values are set before the scroll, which can bring the cell up for display.
    _exportIndexPath = path;
    table->scrollToRowAtIndexPath_atScrollPosition_animated(path, UITableViewScrollPositionNone, true);
}

void YJISyncListController::tableView_willDisplayCell_forRowAtIndexPath(UITableView*, UITableViewCell* cell,
                                                                        NSIndexPath* indexPath) {
    if (!_isExporting || !_exportIndexPath || !_exportIndexPath->isEqual(indexPath))
        return;
    // The pending export is cleared before the downloader is attached, so showing the same row
    // again does not start a second upload.
    Ref<NSURL> url = std::move(_exportURL);
    _exportIndexPath = nullptr;
    addDownloaderWithURL_toCell(url, cell);
}

// Ends of transfers.

void YJISyncListController::observeDownloader(YJISyncDownloader* downloader, bool observe) {
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    if (!observe) {
        center->removeObserver_name_object(this, YJISyncDownloadFinishedNotification, downloader);
        center->removeObserver_name_object(this, YJISyncDownloadCanceledNotification, downloader);
        return;
    }
    // Passing the downloader as the object limits both observers to its own notifications; the end
    // of another transfer does not arrive here.
    center->addObserver_selector_name_object(
        this, [this](NSNotification* notification) { downloadFinished(notification); },
        YJISyncDownloadFinishedNotification, downloader);
    center->addObserver_selector_name_object(
        this, [this](NSNotification* notification) { downloadCanceled(notification); },
        YJISyncDownloadCanceledNotification, downloader);
}

void YJISyncListController::downloadFinished(NSNotification* notification) {
    auto* downloader = cast<YJISyncDownloader>(notification->object());
    // Observing stops first, so one downloader's end is handled once.
    observeDownloader(downloader, false);
    NSDictionary* info = notification->userInfo();
    Ref<NSURL> url = info ? cast<NSURL>(info->objectForKey(YJISyncDownloadURLKey)) : nullptr;
    _fadeOutDownload(downloader);
    // An export is reported to the picker even without a URL, while a download is handed over only
    // when it has one. Each flag is cleared before the picker is called, so the picker finds the
    // list idle.
    if (_isExporting) {
        _isExporting = false;
        YJISendToDocumentPicker<void>("exportedDocumentToURL:", static_cast<NSObject*>(url.get()));
    } else if (_isDownloading) {
        _isDownloading = false;
        if (url)
            YJISendToDocumentPicker<void>("addDocumentFromURL:", static_cast<NSObject*>(url.get()));
    }
    // The timer block keeps the list alive until the sheet is dismissed.
    Ref<YJISyncListController> hold = this;
    (void)NSTimer::scheduledTimerWithTimeInterval_repeats_block(DismissDelay, false, [hold](NSTimer*) {
        hold->dismissModalViewControllerAnimated(true);
    });
}

void YJISyncListController::downloadCanceled(NSNotification* notification) {
    auto* downloader = cast<YJISyncDownloader>(notification->object());
    observeDownloader(downloader, false);
    _fadeOutDownload(downloader);
    _isDownloading = false;
    // A cancelled export leaves its placeholder among the records, so they are dropped and read
    // again. _isExporting stays set, and the rebuilt buttons offer Export once more. A cancelled
    // download needs none of this, because it added no record.
    if (_isExporting) {
        setFiles(nullptr);
        _loadFiles();
        _updateNavigationButtons();
    }
}

void YJISyncListController::_fadeOutDownload(YJISyncDownloader* downloader) {
    if (!downloader || !isViewLoaded())
        return;
    // Asks isViewLoaded first, since view() would load a view just to fade it.
    UIView* transferView = downloader->isViewLoaded() ? downloader->view() : nullptr;
    Ref<NSArray> cells = tableView()->visibleCells();
    for (NSUInteger index = 0; transferView && index < cells->count(); ++index) {
        auto* cell = cast<UITableViewCell>(cells->objectAtIndex(index));
        // The row is found by the transfer view in its accessory place, not by index, because rows
        // may have moved. If the row is off screen, nothing fades.
        if (cell->accessoryView() != transferView)
            continue;
        Ref<UITableViewCell> faded = cell;
        Ref<YJISyncListController> hold = this;
        UIView::animateWithDuration_animations_completion(
            FadeDuration, [transferView] { transferView->setAlpha(0); },
            [hold, faded](bool) {
                // The accessory goes only after the fade, or the view would vanish at once. The
                // list's view may have been unloaded meanwhile, hence the second check before the
                // reload.
                faded->setAccessoryView(nullptr);
                if (hold->isViewLoaded())
                    hold->tableView()->reloadData();
            });
        return;
    }
}

// These names must match the ones given to the bar buttons in _updateNavigationButtons. export_
// has its underscore because export is a C++ keyword; being virtual, it reaches the subclass's
// version.
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool syncListRegistered =
    registerMethod<&YJISyncListController::export_>(YJISyncListController::classObject(), "export:") &&
    registerMethod<&YJISyncListController::signOut>(YJISyncListController::classObject(), "signOut:") &&
    registerMethod<&YJISyncListController::cancel>(YJISyncListController::classObject(), "cancel:") &&
    registerMethod<&YJISyncListController::_goBack>(YJISyncListController::classObject(), "_goBack:");
VORN_LOAD_TIME_REGISTRATION_END
