// The application controller's screens: the application menu, feedback mail, help, release notes,
// the About panel and the tests.
#include "foundation/OpenStepExtensions/NSString+TQURLEncoding.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSUserDefaults.h"
#include "platform/UIKit/UIImage.h"
#include "platform/UIKit/UINavigationBar.h"
#include "platform/UIKit/UINavigationController.h"
#include "ui-library/iPad/YJIAppController.h"
#include "file-store/DocumentStore/TQSDocumentStore.h"
#include "ui-library/iPad/YJIWebViewController.h"
#include "ui-toolkit/Alerts/YJIAboutPanel.h"
#include "ui-toolkit/YJILocalizedString.h"

// Menu rows and bar items name their actions by selector, so each name has to be tied to its
// method before a menu can send it. The strings must match those used in menuControllerOptions()
// and appMenuBarItem(), colon included.
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool appControllerActionsRegistered = [] {
    Class* cls = YJIAppController::classObject();
    // The chain stops at the first registration that fails, leaving the later names unregistered.
    return registerMethod<&YJIAppController::showAppMenu>(cls, "showAppMenu:") &&
           registerMethod<&YJIAppController::sendFeedback>(cls, "sendFeedback:") &&
           registerMethod<&YJIAppController::showOnlineHelp>(cls, "showOnlineHelp:") &&
           registerMethod<&YJIAppController::showReleaseNotes>(cls, "showReleaseNotes:") &&
           registerMethod<&YJIAppController::showAboutPanel>(cls, "showAboutPanel:") &&
           registerMethod<&YJIAppController::runTests>(cls, "runTests:");
}();
VORN_LOAD_TIME_REGISTRATION_END

namespace {

// Null when the key is missing or its value is not a string; callers choose their own fallback.
NSString* infoString(NSString* key) { return cast<NSString>(NSBundle::mainBundle()->objectForInfoDictionaryKey(key)); }

// Without a presenter nothing is shown, so callers may pass topViewController() unchecked.
void presentModallyFrom(UIViewController* presenter, UIViewController* controller) {
    if (presenter)
        sendMessage<void>(presenter, "presentModalViewController:animated:", controller, true);
}

}  // namespace

UIBarButtonItem* YJIAppController::appMenuBarItem() {
    // Made once and kept, so each caller gets the same item.
    if (!_appMenuBarItem) {
        NSString* imageName = infoString(NS("YJIAppMenuImage"));
        // A bundle can name its own image; a missing or empty name falls back to the standard one.
        if (!imageName || imageName->length() == 0)
            imageName = NS("YJIAppMenu.png");
        _appMenuBarItem = UIBarButtonItem::itemWithImage_style_target_action(
            UIImage::imageNamed(imageName).get(), UIBarButtonItemStylePlain, this, "showAppMenu:");
        // The item has an image and no title, so this label is what VoiceOver can read out.
        _appMenuBarItem->setAccessibilityLabel(NS("Help and Settings"));
    }
    return _appMenuBarItem.get();
}

YJIMenuController* YJIAppController::appMenuController() {
    // The menu takes this object as its delegate and gets its rows from menuControllerOptions().
    // The cast selects that one base among the several this class inherits.
    if (!_appMenuController)
        _appMenuController = make<YJIMenuController>(static_cast<YJIMenuControllerDelegate*>(this));
    return _appMenuController.get();
}

void YJIAppController::showAppMenu(NSObject* sender) {
    appMenuController()->showMenuFromBarItem(cast<UIBarButtonItem>(sender));
}

Ref<NSString> YJIAppController::helpBookTitle() {
    // The name is both the key and the fallback value, so "Frame Help" without an entry in the
    // table is shown as "Frame Help". A bundle with no name gives null.
    NSString* name = infoString(NS("YJIHelpBookName"));
    return name ? NSBundle::mainBundle()->localizedStringForKey_value_table(name, name, NS("InfoPlist")) : nullptr;
}

Ref<NSArray> YJIAppController::menuControllerOptions(YJIMenuController* controller) {
    // This object can be the delegate of several menus; only the application menu gets rows, and
    // others get null.
    if (controller != _appMenuController.get())
        return nullptr;
    // A row carries a selector and an image but no target: who answers is settled through the
    // first responder when the row is chosen.
    auto row = [](SEL action, NSString* title, NSString* image) {
        return YJIMenuController::menuOptionWithFirstResponderSelector_title_image(action, title,
                                                                                  UIImage::imageNamed(image).get());
    };
    Ref<NSMutableArray> rows = NSMutableArray::array();
    if (TQSDocumentStore::canPromptForUbiquityAccess())
        rows->addObject(row("_setupCloud:", YJILocalizedString(NS("Set Up iCloud")).get(), NS("YJIMenuItemCloudSetUp.png")).get());
    rows->addObject(row("showOnlineHelp:", helpBookTitle().get(), NS("YJIMenuItemHelp.png")).get());
    // The shared controller supplies the feedback title; this object stands in when controller()
    // gives null.
    YJIAppController* shared = YJIAppController::controller();
    rows->addObject(row("sendFeedback:", (shared ? shared : this)->feedbackMenuTitle().get(),
                        NS("YJIMenuItemSendFeedback.png")).get());
    rows->addObject(row("showReleaseNotes:", YJILocalizedString(NS("Release Notes")).get(),
                        NS("YJIMenuItemReleaseNotes.png")).get());
    // Both conditions are checked each time the rows are built, so a changed setting shows the
    // next time the menu asks for them. The class is looked up by name because the test framework
    // need not be loaded.
    if (NSUserDefaults::standardUserDefaults()->boolForKey(NS("YJIIncludeTestsMenu")) && Class::named("SenTestSuite"))
        rows->addObject(row("runTests:", YJILocalizedString(NS("Run Tests")).get(), NS("YJIMenuItemRunTests.png")).get());
    return rows;
}

Ref<NSString> YJIAppController::feedbackMenuTitle() { return NS("HALP ME!"); }

Ref<NSString> YJIAppController::aboutMenuTitle() {
    return NSString::stringWithFormat(YJILocalizedString(NS("About %@")).get(), applicationName().get());
}

// With the name "Vornix", short version "2.1" and build "77" this gives "Vornix 2.1 (v77)".
Ref<NSString> YJIAppController::fullReleaseString() {
    return NSString::stringWithFormat(NS("%@ %@ (v%@)"), infoString(NS("CFBundleName")),
                                      infoString(NS("CFBundleShortVersionString")), infoString(NS("CFBundleVersion")));
}

// Prefers the mail composer and otherwise hands a mailto URL to the system. With no feedback
// address in the bundle, or no controller to present from, it does nothing.
void YJIAppController::sendFeedback(NSObject*) {
    NSString* address = infoString(NS("YJIFeedbackAddress"));
    UIViewController* top = topViewController();
    if (!address || !top)
        return;
    Ref<NSString> subject = NSString::stringWithFormat(NS("%@ Feedback"), fullReleaseString().get());
    if (MFMailComposeViewController::canSendMail()) {
        Ref<MFMailComposeViewController> composer = make<MFMailComposeViewController>();
        composer->navigationBar()->setBarStyle(UIBarStyleBlack);
        // As delegate, this object gets the call that dismisses the composer; without it the
        // composer would stay on screen.
        composer->mailComposeDelegate = this;
        composer->setToRecipients(NSArray::arrayWithObject(address).get());
        composer->setSubject(subject.get());
        presentModallyFrom(top, composer.get());
        return;
    }
    // Both parts are percent-encoded: a space in the subject would make the URL invalid, and an
    // "&" in the application's name would end the subject early.
    Ref<NSString> string = NSString::stringWithFormat(
        NS("mailto:%@?subject=%@"),
        NSString_TQURLEncoding::encodeURLString_asQuery_leaveSlashes_leaveColons(address, false, false, false).get(),
        NSString_TQURLEncoding::encodeURLString_asQuery_leaveSlashes_leaveColons(subject.get(), false, false, false).get());
    Ref<NSURL> url = NSURL::URLWithString(string.get());
    // Failure is only logged; the user sees no alert.
    if (!url || !UIApplication::sharedApplication()->openURL(url.get()))
        NSLog(NS("Unable to open mail url %@ from string\n%@\n"), url.get(), string.get());
}

// A null URL shows nothing, so a failed lookup can be passed straight in. The page sits in a
// navigation controller of its own, which gives it a bar.
void YJIAppController::showWebViewWithURL_title(NSURL* url, NSString* title) {
    if (!url)
        return;
    Ref<YJIWebViewController> web = make<YJIWebViewController>(title, url);
    Ref<UINavigationController> navigation = make<UINavigationController>(web.get());
    navigation->navigationBar()->setBarStyle(UIBarStyleBlack);
    presentModallyFrom(topViewController(), navigation.get());
}

// A page that is not in the bundle gives a null path and ends here quietly.
void YJIAppController::showWebViewWithPath_title(NSString* path, NSString* title) {
    if (path)
        showWebViewWithURL_title(NSURL::fileURLWithPath(path).get(), title);
}

void YJIAppController::showReleaseNotes(NSObject*) {
    showWebViewWithPath_title(NSBundle::mainBundle()->pathForResource_ofType(NS("MessageOfTheDay"), NS("html")).get(),
                              YJILocalizedString(NS("Release Notes")).get());
}

// Tries "index" and then "top", inside the help folder if the bundle names one. With the folder
// "Help" the lookups are "Help/index.html" and "Help/top.html"; without a folder, "index.html" and
// "top.html".
void YJIAppController::showOnlineHelp(NSObject*) {
    NSString* folder = infoString(NS("YJIHelpBookFolder"));
    auto page = [folder](NSString* name) {
        Ref<NSString> resource = folder ? NSString::stringWithFormat(NS("%@/%@"), folder, name) : Ref<NSString>(name);
        return NSBundle::mainBundle()->pathForResource_ofType(resource.get(), NS("html"));
    };
    Ref<NSString> path = page(NS("index"));
    if (!path)
        path = page(NS("top"));
    showWebViewWithPath_title(path.get(), helpBookTitle().get());
}

void YJIAppController::showAboutPanel(NSObject*) { YJIAboutPanel::displayInSheet(); }

// The suite is reached only by class name and selector, so this code needs no link to the test
// framework. Without the class, or without a "run" method, nothing happens.
void YJIAppController::runTests(NSObject*) {
    Class* suiteClass = Class::named("SenTestSuite");
    id suite = suiteClass ? suiteClass->createInstance() : nullptr;
    if (suite && respondsToSelector(suite.get(), "run"))
        sendMessage<void>(suite.get(), "run");
}
