/*
 * Presents the welcome sheet, fades it in and acts on its two rows. The sheet is shown with alpha
 * 0 and without animation, and viewWillAppear(false) then brings the alpha to 1, so the two steps
 * depend on each other. A tap goes by its section either to setUpSync, which pushes the method
 * chooser, or to getStartedWithoutSync, which settles the local database and dismisses the sheet.
 * Constructor and destructor maintain one process-wide pointer that tells other screens whether
 * first-run set-up is going on. Sizes, rotation and the shadow fade depend on SyncSetUpIsPad.
 */
#include "app/Sync/FirstRunController.h"

#include <cmath>
#include <cstring>

#include "app/Classes/AppController.h"
#include "app/Classes/AppLocalizedString.h"
#include "app/Sync/SetUpSyncManuallyController.h"
#include "app/Sync/SyncSetUpSupport.h"
#include "app/UIKit-Extensions/UIImage+VornExtensions.h"
#include "foundation/OpenStepExtensions/NSData+TQSignature.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/QuartzCore/CALayer.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UIImageView.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UIScreen.h"
#include "sync/Manager/XMLSyncManager.h"
#include "ui-toolkit/ViewControllers/UIViewController+YJIExtensions.h"

VORN_DEFINE_CLASS(FirstRunController, UITableViewController)
VORN_DEFINE_CLASS(FirstRunNavigationController, UINavigationController)

namespace {

// Returns a reference to the pointer, so that the constructor and destructor can assign through
// it. It does not own the controller: an owning reference here would keep the instance alive, and
// first-run set-up would then not end when the sheet goes away.
FirstRunController*& currentController() {
    static FirstRunController* current = nullptr;
    return current;
}

// The SHA-1 of the name of the view class that holds a presented form sheet and draws its shadow.
constexpr uint8_t SheetContainerClassNameDigest[20] = {0xcd, 0xfa, 0x68, 0x05, 0x56, 0xe6, 0xe6, 0x7e, 0xe4, 0x1f,
                                                       0xe1, 0x74, 0x76, 0x72, 0x27, 0x92, 0x08, 0x09, 0x9a, 0x6d};

// Recognizes the view by hashing the name of its own class, so an instance of a subclass with
// another name does not match. A null view, or a digest that could not be made, gives false.
bool isSheetContainer(UIView* view) {
    if (!view)
        return false;
    const std::string& name = view->objectClass()->name();
    Ref<NSData> digest = TQDataCreateSHA1Digest(NSData::dataWithBytes_length(name.data(), NSUIntegerFromSize(name.size())).get());
    // The length is compared first because memcmp reads 20 bytes from the digest, whatever its
    // real size.
    return digest && digest->length() == sizeof(SheetContainerClassNameDigest) &&
           std::memcmp(digest->bytes(), SheetContainerClassNameDigest, sizeof(SheetContainerClassNameDigest)) == 0;
}

}  // namespace

FirstRunController::FirstRunController(UITableViewStyle style) : UITableViewController(style) {
    currentController() = this;
}

// Clears the pointer only if it still refers to this instance. If a second controller is made
// before the first is destroyed, the pointer already names the second and has to stay.
FirstRunController::~FirstRunController() {
    if (currentController() == this)
        currentController() = nullptr;
}

FirstRunController* FirstRunController::currentFirstRunController() { return currentController(); }

// Asks a throwaway layer whether it knows the setter, so the result follows from what the
// platform's layers can do and not from the idiom. viewWillAppear uses the one value for both the
// sheet and its shadow, which keeps the two fades in step.
NSTimeInterval FirstRunController::fadeInAnimationDuration() {
    Ref<CALayer> layer = make<CALayer>();
    return respondsToSelector(layer.get(), "setShouldRasterize:") ? 0.5 : 0;
}

// The two local references end with this method. From then on the sheet lives through its
// presentation, and the first-run controller lives as the root of the navigation controller.
void FirstRunController::presentFirstRunControllerModalForViewController(UIViewController* controller) {
    Ref<FirstRunController> firstRun = make<FirstRunController>(UITableViewStyleGrouped);
    Ref<FirstRunNavigationController> navigation = make<FirstRunNavigationController>(firstRun.get());
    // Has to come before the presentation: the sheet appears without animation, so it would flash
    // at full strength before the fade starts.
    navigation->view()->setAlpha(0);
    navigation->setNavigationBarHidden(true);
    navigation->setModalPresentationStyle(UIModalPresentationFormSheet);
    navigation->setModalTransitionStyle(UIModalTransitionStyleCrossDissolve);
    UIApplication::sharedApplication()->setStatusBarStyle(UIStatusBarStyleBlackOpaque);
    const UIViewController::Completion nothing = [] {};
    controller->presentViewController_animated_completion(navigation.get(), false, &nothing);
}

void FirstRunController::loadView() {
    UITableViewController::loadView();

    CGRect header, label;
    if (SyncSetUpIsPad()) {
        header = CGRectMake(0, 0, 521, 351);
        label = CGRectMake(20, 24, header.size.width - 40, 36);
    } else {
        const CGRect application = UIScreen::mainScreen()->applicationFrame();
        // The space above 430 points is halved and rounded down, then added to a base of 290. An
        // application frame 320 wide and 460 high gives floor(30 * 0.5) + 290 = 305 for the header
        // and 320 - 40 = 280 for the label's width.
        header = CGRectIntegral(CGRectMake(application.origin.x, application.origin.y, application.size.width,
                                           std::floor((application.size.height - 430) * 0.5) + 290));
        label = CGRectMake(20, 20, header.size.width - 40, 36);
    }

    _welcomeLabel = make<UILabel>(label);
    _welcomeLabel->setFont(UIFont::boldSystemFontOfSize(24).get());
    _welcomeLabel->setAdjustsFontSizeToFitWidth(true);
    _welcomeLabel->setMinimumFontSize(10);
    _welcomeLabel->setBaselineAdjustment(UIBaselineAdjustmentAlignCenters);
    _welcomeLabel->setLineBreakMode(NSLineBreakByTruncatingTail);
    _welcomeLabel->setTextAlignment(NSTextAlignmentCenter);
    _welcomeLabel->setBackgroundColor(UIColor::clearColor().get());
    _welcomeLabel->setOpaque(false);
    _welcomeLabel->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    _welcomeLabel->setText(AppLocalizedString(NS("Welcome to Vornix!")).get());

    _tableHeaderView = make<UIView>(header);
    _tableHeaderView->setBackgroundColor(UIColor::clearColor().get());
    _tableHeaderView->setOpaque(false);
    _tableHeaderView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    _tableHeaderView->addSubview(_welcomeLabel.get());
}

void FirstRunController::viewDidLoad() {
    UITableViewController::viewDidLoad();
    UITableView* table = tableView();
    // The header was built in loadView, after the base class had made the table. It is attached
    // here, once the view has loaded.
    table->setTableHeaderView(_tableHeaderView.get());
    table->setScrollEnabled(false);
    table->setSeparatorStyle(SyncSetUpIsPad() ? UITableViewCellSeparatorStyleSingleLineEtched
                                              : UITableViewCellSeparatorStyleSingleLine);
    table->setRowHeight(SyncSetUpRowHeight());
}

void FirstRunController::viewWillAppear(bool animated) {
    UITableViewController::viewWillAppear(animated);

    // The splash from the table's top-left corner, behind the header and the rows: the table does
    // not scroll here. A pattern colour would be phased to the window, not to the sheet.
    if (Ref<UIImage> splash = UIImage::imageNamed(NS("WelcomeSplash.png")); splash && !_backgroundView) {
        UITableView* table = tableView();
        // Made on the first appearance for which the picture can be found. Later appearances, such
        // as coming back from the chooser, find _backgroundView set and do not stack a second
        // copy.
        _backgroundView = make<UIView>(table->bounds());
        _backgroundView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        // The view fills the whole table, so it must not take the touches meant for the rows.
        _backgroundView->setUserInteractionEnabled(false);
        CALayer* layer = _backgroundView->layer();
        layer->setContents(splash->CGImage());
        layer->setContentsGravity(kCAGravityTopLeft);
        // A CGImage carries no scale of its own. Without this line an image 1042 pixels wide would
        // cover 1042 points on a screen of scale 2, not 521.
        layer->setContentsScale(UIScreen::mainScreen()->scale());
        table->insertSubview_atIndex(_backgroundView.get(), 0);
    }

    // The presentation is not animated, so its appearance passes this test. An animated
    // appearance, for instance after an animated pop, finds the sheet visible already and must not
    // fade it again.
    if (animated)
        return;
    const NSTimeInterval duration = fadeInAnimationDuration();
    if (UINavigationController* navigation = navigationController()) {
        UIView::beginAnimations_context(NS("FadeInFirstRunController"), nullptr);
        UIView::setAnimationDuration(duration);
        navigation->view()->setAlpha(1);
        UIView::commitAnimations();
    }
    if (SyncSetUpIsPad())
        fadeInSheetShadow(duration);
}

// Fades in the view around the navigation controller's view, which exists once the sheet is being
// presented. A superview of some other class is left untouched, since its opacity is not this
// screen's to change.
void FirstRunController::fadeInSheetShadow(NSTimeInterval duration) {
    UINavigationController* navigation = navigationController();
    UIView* container = navigation ? navigation->view()->superview() : nullptr;
    if (!isSheetContainer(container))
        return;
    CALayer* layer = container->layer();
    // Read before the opacity is set to 0, because the animation has to end at the container's own
    // value. The zeros are set outside the animation block and so become its starting point.
    const float shadowOpacity = layer->shadowOpacity();
    layer->setOpacity(0);
    layer->setShadowOpacity(0);
    UIView::beginAnimations_context(NS("fadeInDropShadow"), nullptr);
    UIView::setAnimationDuration(duration);
    layer->setOpacity(1);
    layer->setShadowOpacity(shadowOpacity);
    UIView::commitAnimations();
}

bool FirstRunController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    if (SyncSetUpIsPad())
        return YJI_defaultShouldAutorotateToInterfaceOrientation(this, orientation);
    return orientation == UIInterfaceOrientationPortrait;
}

NSUInteger FirstRunController::supportedInterfaceOrientations() const {
    // A mask has one bit per orientation number. Portrait is 1 and gives 1 << 1 = 2; the four
    // orientations 1 to 4 give 2 + 4 + 8 + 16 = 30.
    return SyncSetUpIsPad() ? FirstRunAllOrientationsMask : FirstRunPortraitOrientationMask;
}

// Both rows share one reuse identifier, so a dequeued cell may carry the other row's texts. That
// is why both texts are set on every call, while the font and line count are set just once, when
// the cell is made.
Ref<UITableViewCell> FirstRunController::tableView_cellForRowAtIndexPath(UITableView* table, NSIndexPath* indexPath) {
    static constexpr NSString* Identifier = NS("FirstRunTableCell");
    Ref<UITableViewCell> cell = table->dequeueReusableCellWithIdentifier(Identifier);
    if (!cell) {
        cell = make<UITableViewCell>(UITableViewCellStyleSubtitle, Identifier);
        cell->detailTextLabel()->setNumberOfLines(1);
        cell->detailTextLabel()->setFont(UIFont::systemFontOfSize(UIFont::smallSystemFontSize()).get());
    }
    cell->setAccessoryType(UITableViewCellAccessoryNone);
    if (section(indexPath) == SetUpSyncSection) {
        cell->textLabel()->setText(AppLocalizedString(NS("Set Up Sync")).get());
        cell->detailTextLabel()->setText(
            AppLocalizedString(SyncSetUpIsPad() ? NS("Enter your details for Tarvel Sync Server, local Wi-Fi, or WebDAV.")
                                                : NS("Sync over the Internet or local network."))
                .get());
    } else {
        cell->textLabel()->setText(AppLocalizedString(NS("Get Started Without Sync")).get());
        cell->detailTextLabel()->setText(AppLocalizedString(NS("Use Vornix on this device only.")).get());
    }
    return cell;
}

void FirstRunController::tableView_didSelectRowAtIndexPath(UITableView*, NSIndexPath* indexPath) {
    if (section(indexPath) == SetUpSyncSection)
        setUpSync();
    else
        getStartedWithoutSync();
}

void FirstRunController::setUpSync() {
    UINavigationController* navigation = navigationController();
    UIView* sheet = navigation ? navigation->view()->superview() : nullptr;
    if (!navigation)
        return;
    // The picture has to be taken before the push, while the sheet still shows the welcome screen.
    Ref<UIImage> snapshot = sheet ? ImageSnapshotOfView(sheet) : nullptr;
    // Pushed without animation, since the dissolve below is the visible transition. If there is no
    // sheet or no snapshot, the chooser simply appears at once.
    navigation->pushViewController_animated(make<SetUpSyncManuallyController>(UITableViewStyleGrouped).get(), false);
    if (!sheet || !snapshot)
        return;
    Ref<UIImageView> dissolve = make<UIImageView>(snapshot.get());
    dissolve->setFrame(sheet->bounds());
    sheet->addSubview(dissolve.get());
    // The animation block runs during this call, so it may capture by reference. The completion
    // runs later and therefore holds its own reference to the image view, which it needs to remove
    // it from the sheet.
    UIView::animateWithDuration_animations_completion(
        0.2, [&] { dissolve->setAlpha(0); }, [dissolve](bool) { dissolve->removeFromSuperview(); });
}

void FirstRunController::getStartedWithoutSync() {
    // Dismissing the sheet can release the last other reference to this controller, so it is held
    // until the method returns.
    Ref<FirstRunController> hold = this;
    AppController* application = AppController_Common::appController();
    if (AppController::localDataStoreExists()) {
        Ref<NSError> error;
        // A null address turns sync off and leaves the existing database in place. On failure the
        // error is shown and the sheet stays open, so the user can choose again.
        if (!XMLSyncManager::setSyncURI_error(nullptr, &error)) {
            AppController::presentError(error.get());
            return;
        }
    } else if (application) {
        application->createLocalDataStore();
    }
    const UIViewController::Completion nothing = [] {};
    dismissViewControllerAnimated_completion(true, &nothing);
    // Undoes the black status bar that was set when the sheet was presented.
    UIApplication::sharedApplication()->setStatusBarStyle_animated(AppController_Common::defaultStatusBarStyle(), true);
}

bool FirstRunNavigationController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    return SyncSetUpIsPad() || orientation == UIInterfaceOrientationPortrait;
}

NSUInteger FirstRunNavigationController::supportedInterfaceOrientations() const {
    return SyncSetUpIsPad() ? FirstRunAllOrientationsMask : FirstRunPortraitOrientationMask;
}

bool FirstRunNavigationController::shouldAutorotate() const { return SyncSetUpIsPad(); }

UIInterfaceOrientation FirstRunNavigationController::preferredInterfaceOrientationForPresentation() const {
    // On the tablet the sheet takes the orientation already in use, so presenting it does not turn
    // the interface.
    return SyncSetUpIsPad() ? UIApplication::sharedApplication()->statusBarOrientation() : UIInterfaceOrientationPortrait;
}
