/*
 * Shows the application's About panel in a sheet, with an interface built in code. The builder is
 * registered under a nib name; it lays out the views, points the buttons at selector strings and
 * connects the views to the panel's properties by name. viewDidLoad then fills them from the
 * application controller and the bundle's info dictionary, so the outlets have to be connected
 * before it runs. Taps come back through the registered selectors, which dismiss the sheet, send
 * feedback or open store pages.
 */
#include "ui-toolkit/Alerts/YJIAboutPanel.h"

#include "platform/Foundation/KeyValueCoding.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSURL.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIBarButtonItem.h"
#include "platform/UIKit/UINavigationController.h"
#include "platform/UIKit/UINavigationItem.h"
#include "platform/UIKit/UINibRegistry.h"
#include "ui-toolkit/Popovers/YJIAppControllerBase.h"
#include "ui-toolkit/YJILocalizedString.h"

// The property names here are the strings buildAboutPanel passes to connectOutlet, so a rename has
// to be made in both places.
VORN_DEFINE_CLASS(YJIAboutPanel, UIViewController)
VORN_PROPERTIES(YJIAboutPanel, VORN_PROPERTY(iconImage, &YJIAboutPanel::iconImage, &YJIAboutPanel::setIconImage),
                VORN_PROPERTY(appNameLabel, &YJIAboutPanel::appNameLabel, &YJIAboutPanel::setAppNameLabel),
                VORN_PROPERTY(appVersionLabel, &YJIAboutPanel::appVersionLabel, &YJIAboutPanel::setAppVersionLabel),
                VORN_PROPERTY(logoImageButton, &YJIAboutPanel::logoImageButton, &YJIAboutPanel::setLogoImageButton),
                VORN_PROPERTY(contactUsButton, &YJIAboutPanel::contactUsButton, &YJIAboutPanel::setContactUsButton),
                VORN_PROPERTY(infoSharingSettingsButton, &YJIAboutPanel::infoSharingSettingsButton,
                              &YJIAboutPanel::setInfoSharingSettingsButton),
                VORN_PROPERTY(creditsNotice, &YJIAboutPanel::creditsNotice, &YJIAboutPanel::setCreditsNotice),
                VORN_PROPERTY(copyrightNotice, &YJIAboutPanel::copyrightNotice, &YJIAboutPanel::setCopyrightNotice))

namespace {

// Views are centred from these: the 72-point icon starts at (540 - 72) / 2 = 234.
constexpr CGFloat PanelWidth = 540, PanelHeight = 620;

Ref<UILabel> centredLabel(CGRect frame, CGFloat fontSize) {
    Ref<UILabel> label = make<UILabel>(frame);
    label->setTextAlignment(NSTextAlignmentCenter);
    label->setFont(UIFont::systemFontOfSize(fontSize).get());
    // Clear, so that the artwork behind the label shows through.
    label->setBackgroundColor(UIColor::clearColor().get());
    return label;
}

// The action must be one of the selectors registered for the owner's class below.
Ref<UIButton> textButton(CGRect frame, NSObject* owner, SEL action) {
    Ref<UIButton> button = UIButton::buttonWithType(UIButtonTypeRoundedRect);
    button->setFrame(frame);
    button->addTarget_action_forControlEvents(owner, action, UIControlEventTouchUpInside);
    return button;
}

// The panel's interface: the icon and the name at the top, the version under them, the logo in
// the middle, the two text buttons, the credits and the copyright line at the bottom. A tap on the icon opens
// the application's store page.
Ref<NSArray> buildAboutPanel(NSObject* owner, NSDictionary*, NSMutableArray*) {
    // The root is itself an image view, which lets viewDidLoad put the artwork straight into it.
    Ref<UIImageView> view = make<UIImageView>(CGRectMake(0, 0, PanelWidth, PanelHeight));
    // Image views ignore touches by default, and the buttons inside would then get none.
    view->setUserInteractionEnabled(true);
    // Under the pane's artwork, and in its place when the bundle has none.
    view->setBackgroundColor(UIColor::whiteColor().get());
    Ref<UIImageView> icon = make<UIImageView>(CGRectMake((PanelWidth - 72) / 2, 40, 72, 72));
    // An image view sends no actions, so a custom button with no title or image lies over the icon
    // to take the tap.
    Ref<UIButton> store = UIButton::buttonWithType(UIButtonTypeCustom);
    store->setFrame(icon->frame());
    store->addTarget_action_forControlEvents(owner, "viewInAppStore:", UIControlEventTouchUpInside);
    Ref<UILabel> name = centredLabel(CGRectMake(20, 124, PanelWidth - 40, 30), 24);
    Ref<UILabel> version = centredLabel(CGRectMake(20, 158, PanelWidth - 40, 20), 15);
    Ref<UIButton> logo = UIButton::buttonWithType(UIButtonTypeCustom);
    logo->setFrame(CGRectMake((PanelWidth - 200) / 2, 220, 200, 120));
    logo->addTarget_action_forControlEvents(owner, "tappedLogoImage:", UIControlEventTouchUpInside);
    Ref<UIButton> contact = textButton(CGRectMake((PanelWidth - 300) / 2, 400, 300, 40), owner, "emailSupport:");
    Ref<UIButton> sharing = textButton(CGRectMake((PanelWidth - 400) / 2, 460, 400, 40), owner, "viewDataSharingPrefs:");
    Ref<UILabel> credits = centredLabel(CGRectMake(20, PanelHeight - 100, PanelWidth - 40, 36), 11);
    credits->setNumberOfLines(2);
    Ref<UILabel> copyright = centredLabel(CGRectMake(20, PanelHeight - 60, PanelWidth - 40, 20), 12);
    // Later subviews lie on top, so the store button has to come after the icon it covers.
    for (UIView* subview : std::initializer_list<UIView*>{icon.get(), store.get(), name.get(), version.get(), logo.get(),
                                                          contact.get(), sharing.get(), credits.get(), copyright.get()})
        view->addSubview(subview);
    // The names must match the owner's properties. viewDidLoad uses the labels and buttons without
    // checking them for null, so each has to be connected here.
    connectOutlet(owner, NS("view"), view.get());
    connectOutlet(owner, NS("iconImage"), icon.get());
    connectOutlet(owner, NS("appNameLabel"), name.get());
    connectOutlet(owner, NS("appVersionLabel"), version.get());
    connectOutlet(owner, NS("logoImageButton"), logo.get());
    connectOutlet(owner, NS("contactUsButton"), contact.get());
    connectOutlet(owner, NS("infoSharingSettingsButton"), sharing.get());
    connectOutlet(owner, NS("creditsNotice"), credits.get());
    connectOutlet(owner, NS("copyrightNotice"), copyright.get());
    return NSArray::arrayWithObject(view.get());
}

// Null when the bundle has no such entry; callers have to allow for that.
NSString* infoString(NSString* key) {
    return cast<NSString>(NSBundle::mainBundle()->objectForInfoDictionaryKey(key));
}

// Null when the key is missing, in which case the icon or logo is simply left empty.
Ref<UIImage> imageNamedByInfoKey(NSString* key) {
    NSString* name = infoString(key);
    return name ? UIImage::imageNamed(name) : nullptr;
}

}  // namespace

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool aboutPanelRegistered = [] {
    // Has to happen before a panel loads its view by this name, hence at load time.
    UINibRegistry::registerBuilder(YJIAboutPanelNibName, &buildAboutPanel);
    Class* cls = YJIAboutPanel::classObject();
    // The strings are the ones the buttons and the Done item send; a selector missing here would
    // leave its button without a method to reach.
    return registerMethod<&YJIAboutPanel::dismissPanel_>(cls, "dismissPanel:") &&
           registerMethod<&YJIAboutPanel::emailSupport_>(cls, "emailSupport:") &&
           registerMethod<&YJIAboutPanel::viewInAppStore_>(cls, "viewInAppStore:") &&
           registerMethod<&YJIAboutPanel::tappedLogoImage_>(cls, "tappedLogoImage:") &&
           registerMethod<&YJIAboutPanel::viewDataSharingPrefs_>(cls, "viewDataSharingPrefs:");
}();
VORN_LOAD_TIME_REGISTRATION_END

YJIAboutPanel::~YJIAboutPanel() = default;

Ref<YJIAboutPanel> YJIAboutPanel::displayInSheet() {
    Ref<YJIAboutPanel> panel = make<YJIAboutPanel>();
    // The navigation controller supplies the bar that holds the title and the Done button.
    Ref<UINavigationController> navigation = make<UINavigationController>(panel.get());
    navigation->setModalPresentationStyle(UIModalPresentationFormSheet);
    navigation->setModalTransitionStyle(UIModalTransitionStyleCoverVertical);
    YJIAppControllerBase* appController = YJIAppControllerBase::controller();
    // With no application controller or no top view controller the sheet is not presented, but the
    // panel is still set up and returned.
    if (UIViewController* presenter = appController ? appController->topViewController() : nullptr)
        sendMessage<void>(presenter, "presentModalViewController:animated:",
                          static_cast<UIViewController*>(navigation.get()), true);
    // The item targets the panel, not the navigation controller, so Done arrives at dismissPanel_.
    Ref<UIBarButtonItem> done =
        UIBarButtonItem::itemWithBarButtonSystemItem_target_action(UIBarButtonSystemItemDone, panel.get(), "dismissPanel:");
    panel->navigationItem()->setRightBarButtonItem(done.get());
    panel->navigationItem()->setTitle(YJILocalizedString(NS("About")).get());
    return panel;
}

void YJIAboutPanel::viewDidLoad() {
    UIViewController::viewDidLoad();
    // If the root view is of another kind, the artwork is skipped and the rest is still filled in.
    if (auto* background = cast<UIImageView>(view())) {
        Ref<UIImage> image = UIImage::imageNamed(NS("YJIExportPane.png"));
        background->setImage(image.get());
    }
    if (YJIAppControllerBase* appController = YJIAppControllerBase::controller())
        _appNameLabel->setText(appController->applicationName().get());
    // A short version of 2.1 and a bundle version of 305 read "2.1 (v305)".
    Ref<NSString> version = NSString::stringWithFormat(NS("%@ (v%@)"), infoString(NS("CFBundleShortVersionString")),
                                                       infoString(NS("CFBundleVersion")));
    _appVersionLabel->setText(version.get());
    Ref<UIImage> icon = imageNamedByInfoKey(NS("YJIAppIconImage"));
    _iconImage->setImage(icon.get());
    Ref<UIImage> logo = imageNamedByInfoKey(NS("YJIAboutLogoImage"));
    _logoImageButton->setImage_forState(logo.get(), UIControlStateNormal);
    // The English titles serve as the keys for the localized ones.
    const std::pair<UIButton*, NSString*> titled[] = {
        {_contactUsButton.get(), NS("Contact Us...")},
        {_infoSharingSettingsButton.get(), NS("Settings for anonymous information sharing")}};
    for (const auto& [button, title] : titled) {
        button->setTitle_forState(YJILocalizedString(title).get(), UIControlStateNormal);
        button->titleLabel()->sizeToFit();
    }
    // The notices that data from others asks for, where the bundle uses any.
    _creditsNotice->setText(infoString(NS("YJIAboutCredits")));
    // Without the entry, the label shows a message naming the key, so the omission can be seen in
    // the panel itself.
    NSString* copyright = infoString(NS("NSHumanReadableCopyright"));
    _copyrightNotice->setText(copyright ? copyright : NS("NSHumanReadableCopyright not set!"));
}

void YJIAboutPanel::viewDidUnload() {
    UIViewController::viewDidUnload();
    // The view has gone, and these references would keep its subviews alive. Loading the view
    // again connects new ones.
    clearOutlets();
}

// A new outlet needs a line here as well as in the property list and the builder.
void YJIAboutPanel::clearOutlets() {
    _iconImage = nullptr;
    _appNameLabel = nullptr;
    _appVersionLabel = nullptr;
    _logoImageButton = nullptr;
    _contactUsButton = nullptr;
    _infoSharingSettingsButton = nullptr;
    _creditsNotice = nullptr;
    _copyrightNotice = nullptr;
}

void YJIAboutPanel::dismissPanel_(NSObject*) {
    // The panel did not present the sheet itself; UIKit passes the request on to the controller
    // that did.
    sendMessage<void>(this, "dismissModalViewControllerAnimated:", true);
}

void YJIAboutPanel::emailSupport_(NSObject* sender) {
    // Dismissing may release the last other reference to the panel, and it is still used below as
    // the sender.
    Ref<YJIAboutPanel> hold = this;
    dismissPanel_(sender);
    static constexpr SEL feedback = "sendFeedback:";
    UIApplication* application = UIApplication::sharedApplication();
    // A null target sends the action along the responder chain, and the result tells whether
    // anything took it.
    if (application->sendAction_to_from_forEvent(feedback, nullptr, this, nullptr))
        return;
    // Second try, straight to the application delegate; the log line is reached only when both
    // fail.
    if (application->sendAction_to_from_forEvent(feedback, application->delegate(), this, nullptr))
        return;
    NSLog(NS("No target found for menu action %@"), NSStringFromSelector(feedback).get());
}

void YJIAboutPanel::openStoreURLForKey(NSString* key) {
    NSString* address = infoString(key);
    // A missing or empty address makes the tap do nothing.
    if (!address || address->length() == 0)
        return;
    // Text that does not parse as a URL gives null and is skipped too.
    if (Ref<NSURL> url = NSURL::URLWithString(address))
        UIApplication::sharedApplication()->openURL(url.get());
}

void YJIAboutPanel::viewInAppStore_(NSObject*) {
    openStoreURLForKey(NS("YJIAppStoreURL"));
}

void YJIAboutPanel::tappedLogoImage_(NSObject*) {
    openStoreURLForKey(NS("YJICompanyAppStoreURL"));
}

void YJIAboutPanel::viewDataSharingPrefs_(NSObject*) {
    NSLog(NS("View data sharing prefs"));
}
