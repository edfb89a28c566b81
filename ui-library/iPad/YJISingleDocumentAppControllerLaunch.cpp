// Launch: the window and the title views, the launch screen, the document store, the sample
// documents copied once, and what shows first (the launch URL, "Welcome", the stored launch action
// or the picker).
#include "foundation/Base/NSError+KZExtensions.h"
#include "foundation/OpenStepExtensions/NSFileManager+TQSimpleExtensions.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSOperationQueue.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/Foundation/NSUserDefaults.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UIScreen.h"
#include "platform/UIKit/UITapGestureRecognizer.h"
#include "ui-library/iPad/YJIDocumentPicker.h"
#include "ui-library/iPad/YJIDocumentPickerItemView.h"
#include "ui-library/iPad/YJIDocumentPreview.h"
#include "ui-library/iPad/YJIMainViewController.h"
#include "ui-library/iPad/YJISingleDocumentAppController.h"
#include "ui-toolkit/Extensions/YJIAnimationWrappers.h"
#include "ui-toolkit/Indicators/YJIActivityIndicator.h"
#include "ui-toolkit/ViewControllers/YJILaunchViewController.h"

// Builds the window and title views, puts up a launch screen, creates the document store and
// chooses what the user sees first. Most of the work hangs on the store's initial scan as a chain
// of completions: the ubiquity change, the sample documents, the first document or the picker, and
// finally the preview generator. _didFinishLaunching turns true as soon as the store exists, well
// before that chain ends, while _previewGenerator stays null until its end, so code using the
// generator checks for it. A launch URL skips both the ubiquity prompt and the sample copying.
CGRect YJISingleDocumentAppController::_documentTitleFrame() {
    UIInterfaceOrientation orientation = UIApplication::sharedApplication()->statusBarOrientation();
    return CGRectMake(0, 0, titleTextFieldWidthForOrientation(orientation), 31);
}

void YJISingleDocumentAppController::makeTitleViews() {
    // The label and the text field share one frame and font, so the title keeps its place and size
    // when one replaces the other. The toolbar item starts out with the label.
    CGRect frame = _documentTitleFrame();
    Ref<UIFont> font = UIFont::fontWithName_size(NS("Helvetica-Bold"), 20);

    _documentTitleLabel = make<UILabel>(frame);
    _documentTitleLabel->setFont(font.get());
    _documentTitleLabel->setTextAlignment(NSTextAlignmentCenter);
    _documentTitleLabel->setAdjustsFontSizeToFitWidth(true);
    _documentTitleLabel->setMinimumFontSize(17);
    _documentTitleLabel->setTextColor(UIColor::whiteColor().get());
    _documentTitleLabel->setBackgroundColor(UIColor::clearColor().get());
    _documentTitleLabel->setShadowColor(UIColor::colorWithWhite_alpha(0, 0.5).get());
    _documentTitleLabel->setShadowOffset(CGSizeMake(0, -1));
    // A UILabel ignores touches by default, and without this the double tap below would never
    // arrive.
    _documentTitleLabel->setUserInteractionEnabled(true);
    _documentTitleLabel->setAccessibilityHint(NS("Tripple tap to rename document."));
    auto doubleTap = make<UITapGestureRecognizer>(this, "_handleTitleDoubleTapGesture:");
    doubleTap->numberOfTapsRequired = 2;
    _documentTitleLabel->addGestureRecognizer(doubleTap.get());

    _documentTitleTextField = make<UITextField>(frame);
    _documentTitleTextField->setFont(font.get());
    _documentTitleTextField->setTextAlignment(NSTextAlignmentCenter);
    _documentTitleTextField->setAdjustsFontSizeToFitWidth(true);
    _documentTitleTextField->setMinimumFontSize(17);
    _documentTitleTextField->setAutocapitalizationType(UITextAutocapitalizationTypeWords);
    _documentTitleTextField->setBorderStyle(UITextBorderStyleBezel);
    _documentTitleTextField->setTextColor(UIColor::blackColor().get());
    _documentTitleTextField->setBackgroundColor(UIColor::whiteColor().get());
    _documentTitleTextField->setDelegate(this);
    _documentTitleTextField->setClearButtonMode(UITextFieldViewModeWhileEditing);

    _documentTitleToolbarItem = UIBarButtonItem::itemWithCustomView(_documentTitleLabel.get());
}

bool YJISingleDocumentAppController::application_didFinishLaunchingWithOptions(UIApplication*, NSDictionary* options) {
    _mainViewController->setResizesToAvoidKeyboard(true);
    _mainViewController->view()->setFrame(UIScreen::mainScreen()->applicationFrame());
    _window->setRootViewController(_mainViewController.get());
    _window->makeKeyAndVisible();

    makeTitleViews();

    _mainViewController->setInnerViewController_animated_fromView_toView(make<YJILaunchViewController>().get(), false, nullptr,
                                                                         nullptr);
    // One turn of the run loop lets the launch screen appear before the store is set up.
    YJIRunRunLoopOnce();

    Ref<NSURL> launchURL = options ? cast<NSURL>(options->objectForKey(UIApplicationLaunchOptionsURLKey)) : nullptr;
    // Opening the handed-over document comes first: no prompt is shown on this launch, and the
    // copy behaviour stays at its default.
    if (launchURL) {
        _launchStepWithCopyBehavior({}, launchURL.get());
    } else if (TQSDocumentStore::shouldPromptForUbiquityAccess()) {
        Ref<YJISingleDocumentAppController> self = this;
        // Queued so that this method returns to the system before the prompt appears. The store is
        // not created until the user has answered.
        NSOperationQueue::mainQueue()->addOperationWithBlock([self] {
            self->_promptForUbiquityAccessWithCompletionHandler(
                [self](YJIUbiquityCopyBehavior behavior) { self->_launchStepWithCopyBehavior(behavior, nullptr); });
        });
    } else {
        _launchStepWithCopyBehavior({}, nullptr);
    }
    return true;
}

void YJISingleDocumentAppController::_launchStepWithCopyBehavior(YJIUbiquityCopyBehavior behavior, NSURL* launchURL) {
    // The blocks below hold the indicator until the last completion hides it, so it spins through
    // the scan and any sample copying.
    Ref<YJIActivityIndicator> indicator = YJIActivityIndicator::showActivityIndicatorInView(_mainViewController->view());
    _documentStore = TQSDocumentStore::initWithDirectoryURL_containerScopes_delegate_scanCompletionHandler(
        TQSDocumentStore::userDocumentsDirectoryURL(), TQSDocumentStore::defaultUbiquitousScopes().get(), this, nullptr);

    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    auto needsPreviewUpdate = [this](NSNotification* notification) { _fileItemNeedsPreviewUpdateNotification(notification); };
    // Both observers are limited to this store's notifications, so they have to be added after it
    // is created.
    center->addObserver_selector_name_object(this, needsPreviewUpdate, TQSDocumentStoreFileItemContentsChangedNotification,
                                             _documentStore.get());
    center->addObserver_selector_name_object(this, needsPreviewUpdate,
                                             TQSDocumentStoreFileItemFinishedDownloadingNotification, _documentStore.get());

    _documentPicker->setDocumentStore(_documentStore.get());

    Ref<YJISingleDocumentAppController> self = this;
    Ref<NSURL> url = launchURL;
    // Runs after the first scan, because the steps inside look up items by URL. Each step starts
    // from the completion of the one before.
    _documentStore->addAfterInitialDocumentScanAction([self, behavior, url, indicator] {
        self->_handleUbiquityAccessChangeWithCopyBehavior_withCompletionHandler(behavior, [self, url, indicator] {
            self->_delayedFinishLaunchingAllowCopyingSampleDocuments_openingDocumentWithURL_orOpeningWelcomeDocumentWithURL_completionHandler(
                true, url.get(), nullptr, [self, indicator] {
                    // Created after the first thing to show has been chosen. Requests for previews
                    // that arrive earlier are dropped by the null checks in the notification
                    // handlers.
                    self->_previewGenerator = make<YJIDocumentPreviewGenerator>();
                    self->_previewGenerator->setDelegate(self.get());
                    indicator->hide();
                });
        });
    });
    // From here on application_openURL handles URLs itself instead of leaving them to the launch.
    // It uses _documentStore at once, so this must not move above the store's creation.
    _didFinishLaunching = true;

    // No sender is named, so item views anywhere can report. The handler checks what kind of
    // object sent the notification.
    center->addObserver_selector_name_object(
        this, [this](NSNotification* notification) { _itemViewPreviewsDidLoad(notification); },
        YJIDocumentPickerItemViewPreviewsDidLoadNotification, nullptr);
}

void YJISingleDocumentAppController::_fileItemNeedsPreviewUpdateNotification(NSNotification* notification) {
    NSDictionary* info = notification->userInfo();
    auto* item = info ? cast<TQSDocumentStoreFileItem>(info->objectForKey(TQSDocumentStoreFileItemInfoKey)) : nullptr;
    if (item && _previewGenerator)
        _previewGenerator->fileItemNeedsPreviewUpdate(item);
}

void YJISingleDocumentAppController::_itemViewPreviewsDidLoad(NSNotification* notification) {
    auto* itemView = cast<YJIDocumentPickerItemView>(notification->object());
    if (!itemView || !_documentStore || !_previewGenerator)
        return;
    Ref<NSArray> previews = itemView->loadedPreviews();
    for (NSObject* object : *previews) {
        auto* preview = cast<YJIDocumentPreview>(object);
        // A placeholder stands where no real preview was found, so those are the ones to generate.
        // Other types need no work.
        if (preview->type() != YJIDocumentPreviewTypePlaceholder)
            continue;
        if (TQSDocumentStoreFileItem* item = _documentStore->fileItemWithURL(preview->fileURL()))
            _previewGenerator->fileItemNeedsPreviewUpdate(item);
    }
}

void YJISingleDocumentAppController::
    _delayedFinishLaunchingAllowCopyingSampleDocuments_openingDocumentWithURL_orOpeningWelcomeDocumentWithURL_completionHandler(
        bool allowCopying, NSURL* documentURL, NSURL* welcomeURL, Handler completionHandler) {
    // Null if the store does not know the launch URL. Without a welcome document either, the
    // stored launch action then decides.
    TQSDocumentStoreFileItem* item = documentURL ? _documentStore->fileItemWithURL(documentURL) : nullptr;
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    // On a first launch this runs twice: the first pass copies the samples and rescans, and the
    // second comes in with allowCopying false and goes on to show something. A launch with a URL
    // leaves the key unset, so the copying waits for a later launch.
    if (allowCopying && !documentURL && !defaults->boolForKey(YJISampleDocumentsCopiedDefaultKey)) {
        Ref<YJISingleDocumentAppController> self = this;
        copySampleDocumentsToUserDocumentsWithCompletionHandler([self, completionHandler](NSDictionary* copied) {
            Ref<NSURL> welcome;
            if (copied && self->shouldOpenWelcomeDocumentOnFirstLaunch())
                welcome = cast<NSURL>(copied->objectForKey(NS("Welcome")));
            // Set even when the samples folder could not be read and copied is null, so the
            // copying is attempted once and not at every launch.
            NSUserDefaults::standardUserDefaults()->setBool_forKey(true, YJISampleDocumentsCopiedDefaultKey);
            NSUserDefaults::standardUserDefaults()->synchronize();
            // The store has to scan again before fileItemWithURL can be relied on to find the
            // welcome document just copied.
            self->_documentStore->scanItemsWithCompletionHandler([self, welcome, completionHandler] {
                self->_delayedFinishLaunchingAllowCopyingSampleDocuments_openingDocumentWithURL_orOpeningWelcomeDocumentWithURL_completionHandler(
                    false, nullptr, welcome.get(), completionHandler);
            });
        });
        return;
    }
    if (!item && welcomeURL)
        item = _documentStore->fileItemWithURL(welcomeURL);
    if (item)
        _openDocument_animation_showActivityIndicator(item, YJIDocumentAnimationTypeCrossDissolve, true);
    else
        followLaunchAction();
    // Reached on the pass that shows something. The pass that started the copying has handed the
    // completion on and returned above.
    if (completionHandler)
        completionHandler();
}

void YJISingleDocumentAppController::followLaunchAction() {
    Ref<NSArray> action = launchAction();
    // A usable action is a pair: a verb, then the document's URL as a string. Anything else leads
    // to the top of the picker.
    if (!action || action->count() != 2) {
        _fadeInDocumentPickerScrollingToFileItem(nullptr);
        return;
    }
    // Cleared before it is followed, so a launch that dies while opening the document does not
    // meet the same action next time. The local reference keeps the array alive.
    setLaunchAction(nullptr);
    auto* target = cast<NSString>(action->objectAtIndex(1));
    Ref<NSURL> url = target ? NSURL::URLWithString(target) : nullptr;
    TQSDocumentStoreFileItem* item = url ? _documentStore->fileItemWithURL(url.get()) : nullptr;
    if (!item) {
        _fadeInDocumentPickerScrollingToFileItem(nullptr);
        return;
    }
    // Done even when the document is about to open, so that the picker behind it is already at the
    // right place. No animation is needed, as the picker is not yet on view.
    _documentPicker->scrollItemToVisible_animated(item, false);
    NSObject* verb = action->objectAtIndex(0);
    // Any verb other than "open" shows the picker, scrolled to the item.
    if (verb && verb->isEqual(NS("open")))
        _openDocument_animation_showActivityIndicator(item, YJIDocumentAnimationTypeCrossDissolve, true);
    else
        _fadeInDocumentPickerScrollingToFileItem(item);
}

void YJISingleDocumentAppController::_fadeInDocumentPickerScrollingToFileItem(TQSDocumentStoreFileItem* given) {
    Ref<YJISingleDocumentAppController> self = this;
    Ref<TQSDocumentStoreFileItem> item = given;
    // The cache is refreshed before the picker comes in, so its tiles can find their previews when
    // they first appear.
    YJIDocumentPreview::updatePreviewImageCacheWithCompletionHandler([self, item] {
        UIView* mainView = self->_mainViewController->view();
        UIView::transitionWithView_duration_options_animations_completion(
            mainView, CrossDissolveDuration, UIViewAnimationOptionTransitionCrossDissolve,
            [self, item, mainView] {
                // Animations inside the block are switched off, leaving the cross-dissolve as the
                // one visible change. Otherwise the swap, the scroll and the layout could animate
                // as well.
                YJIWithoutAnimating([&] {
                    self->_mainViewController->setInnerViewController_animated_fromView_toView(self->_documentPicker.get(), false,
                                                                                               nullptr, nullptr);
                    if (item)
                        self->_documentPicker->scrollItemToVisible_animated(item.get(), false);
                    else
                        self->_documentPicker->scrollToTopAnimated(false);
                    // Forces the layout now, so the dissolve ends on the finished picker and not
                    // on one still to be arranged.
                    mainView->layoutIfNeeded();
                });
            },
            [self](bool) {
                // Runs after the dissolve, by which time the launch has normally created the
                // generator. If it has not, the request is skipped.
                if (self->_previewGenerator && self->_documentStore)
                    self->_previewGenerator->enqueuePreviewUpdateForFileItemsMissingPreviews(
                        self->_documentStore->fileItems()->allObjects().get());
            });
    });
}

// Sample documents

void YJISingleDocumentAppController::copySampleDocumentsToUserDocumentsWithCompletionHandler(SamplesHandler handler) {
    copySampleDocumentsFromDirectoryURL_toScope_stringTableName_completionHandler(
        sampleDocumentsDirectoryURL().get(), _documentStore->localScope(), stringTableNameForSampleDocuments().get(),
        std::move(handler));
}

// The handler gets null when the folder cannot be listed, straight from this call. Otherwise it
// gets a dictionary from each sample's untranslated base name to the URL of its copy, possibly
// empty, on the queue the caller was using.
void YJISingleDocumentAppController::copySampleDocumentsFromDirectoryURL_toScope_stringTableName_completionHandler(
    NSURL* directoryURL, TQSDocumentStoreScope* scope, NSString* stringTableName, SamplesHandler handler) {
    Ref<NSError> error;
    Ref<NSArray> entries =
        directoryURL ? NSFileManager::defaultManager()->contentsOfDirectoryAtPath_error(directoryURL->path(), &error) : nullptr;
    if (!entries) {
        NSLog(NS("Unable to find sample documents at %@: %@"), directoryURL, toPropertyList(error.get()).get());
        if (handler)
            handler(nullptr);
        return;
    }
    // The main queue stands in when the caller is not on an operation queue. The dictionary is
    // filled and read on the reply queue, so that queue must run one block at a time.
    NSOperationQueue* queue = NSOperationQueue::currentQueue();
    Ref<NSOperationQueue> replyQueue = queue ? queue : NSOperationQueue::mainQueue();
    Ref<NSMutableDictionary> copied = NSMutableDictionary::dictionary();
    for (NSObject* object : *entries) {
        auto* entry = cast<NSString>(object);
        Ref<NSURL> entryURL = NSURL::fileURLWithPath(stringByAppendingPathComponent(directoryURL->path(), entry).get());
        Ref<NSString> baseName = stringByDeletingPathExtension(entry);
        // The base name is both the key and the fallback. A file "Welcome" with a translated title
        // is saved under that title but still recorded as "Welcome", which is the key the launch
        // looks up.
        Ref<NSString> displayName = NSBundle::mainBundle()->localizedStringForKey_value_table(baseName.get(), baseName.get(),
                                                                                             stringTableName);
        if (!displayName || displayName->length() == 0)
            displayName = baseName;
        // Asks for a unique name, so a sample does not replace a user's document of the same name.
        _documentStore->addDocumentWithScope_inFolderNamed_baseName_fromURL_option_completionHandler(
            scope, nullptr, displayName.get(), entryURL.get(), TQSDocumentStore::TQSDocumentStoreAddWithUniqueName,
            [replyQueue, copied, baseName, entryURL](TQSDocumentStoreFileItem* item, NSError* error) {
                // One failed sample does not stop the others. It is logged and is simply absent
                // from the dictionary.
                if (!item) {
                    NSLog(NS("Failed to copy sample document %@: %@"), entryURL.get(), toPropertyList(error).get());
                    return;
                }
                // Recorded at once when the add answers on the copy's own queue, so that the record
                // is in before the final report, which the store queued behind the add.
                Ref<NSURL> url = item->fileURL();
                auto record = [copied, baseName, url] { copied->setObject_forKey(url.get(), baseName.get()); };
                if (NSOperationQueue::currentQueue() == replyQueue.get())
                    record();
                else
                    replyQueue->addOperationWithBlock(record);
            });
    }
    // Queued after the loop has asked for every add, so the final report is made once, when those
    // file accesses are over.
    _documentStore->afterAsynchronousFileAccessFinishes([replyQueue, copied, handler] {
        replyQueue->addOperationWithBlock([copied, handler] {
            // Touching gives the copy a current modification date in place of the one it was
            // shipped with. A failure is logged, and the document is still reported.
            if (auto* welcome = cast<NSURL>(copied->objectForKey(NS("Welcome")))) {
                Ref<NSError> touchError;
                if (!touchItemAtURL_error(NSFileManager::defaultManager(), welcome, &touchError))
                    NSLog(NS("Unable to touch %@: %@"), welcome, toPropertyList(touchError.get()).get());
            }
            if (handler)
                handler(copied.get());
        });
    });
}
