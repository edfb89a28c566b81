// The application's services beyond events: the status bar, the icon's badge, URLs in and out,
// local notifications and shaking.
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSURL.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIEvent.h"
#include "platform/UIKit/UILocalNotificationScheduler.h"
#include "platform/UIKit/UIOtherApplications.h"
#include "platform/UIKit/UIWindow.h"

// Handles what passes between the application and the system outside touch delivery. Outgoing
// URLs, the badge and the scheduling of local notifications go straight to shared objects that
// hold that state, while the status bar setters store their value in the application. Incoming
// URLs and notifications are checked first, then bring the application to the foreground, and only
// then reach the delegate. A shake skips the delegate and goes to a responder.
bool UIApplication::isBundleURLScheme(NSString* scheme) {
    if (!scheme)
        return false;
    // Both sides are lowercased, so a declared "MyApp" matches a URL that begins with "myapp:".
    Ref<NSString> wanted = scheme->lowercaseString();
    auto* types = cast<NSArray>(NSBundle::mainBundle()->objectForInfoDictionaryKey(NS("CFBundleURLTypes")));
    if (!types)
        return false;
    for (NSObject* type : *types) {
        auto* entry = cast<NSDictionary>(type);
        auto* schemes = entry ? cast<NSArray>(entry->objectForKey(NS("CFBundleURLSchemes"))) : nullptr;
        // An entry of another type, or one without a list of schemes, is passed over so that later
        // entries still count.
        if (!schemes)
            continue;
        for (NSObject* declared : *schemes)
            if (auto* name = cast<NSString>(declared); name && name->lowercaseString()->isEqualToString(wanted.get()))
                return true;
    }
    return false;
}

// The animated flag is ignored here and in the two setters below: the new value holds at once.
void UIApplication::setStatusBarOrientation_animated(UIInterfaceOrientation orientation, bool) {
    _statusBarOrientation = orientation;
}

void UIApplication::setStatusBarStyle_animated(UIStatusBarStyle style, bool) { _statusBarStyle = style; }

void UIApplication::setStatusBarHidden_animated(bool hidden, bool) { _statusBarHidden = hidden; }

NSInteger UIApplication::applicationIconBadgeNumber() const {
    return UILocalNotificationScheduler::shared().badgeNumber();
}

void UIApplication::setApplicationIconBadgeNumber(NSInteger number) {
    UILocalNotificationScheduler::shared().setBadgeNumber(number);
}

bool UIApplication::openURL(NSURL* url) { return UIOtherApplications::shared().openURL(url); }

bool UIApplication::canOpenURL(NSURL* url) { return UIOtherApplications::shared().canOpenURL(url); }

bool UIApplication::openURLFromApplication_annotation(NSURL* url, NSString* sourceApplication, NSObject* annotation) {
    // A null URL is refused before its scheme is read, and a URL without a scheme is refused by
    // isBundleURLScheme.
    if (!url || !isBundleURLScheme(url->scheme())) {
        // Only the scheme: the rest of a URL may carry a password or a token.
        NSLog(NS("Refused to open a URL of the scheme \"%@\" from %@: it is not one of the application's"),
              url && url->scheme() ? url->scheme() : NS(""), sourceApplication ? sourceApplication : NS("(unknown)"));
        return false;
    }
    // A suspended application passes this test; one not yet launched or already ended does not,
    // and the delegate hears nothing.
    if (!isAlive())
        return false;
    enterForeground();
    UIApplicationDelegate* delegate = applicationDelegate();
    // Without a delegate the answer is false, although enterForeground has already been called by
    // then.
    return delegate && delegate->application_openURL_sourceApplication_annotation(this, url, sourceApplication, annotation);
}

void UIApplication::receiveLocalNotification(UILocalNotification* notification) {
    if (!isAlive())
        return;
    enterForeground();
    if (UIApplicationDelegate* delegate = applicationDelegate())
        delegate->application_didReceiveLocalNotification(this, notification);
}

void UIApplication::scheduleLocalNotification(UILocalNotification* notification) {
    UILocalNotificationScheduler::shared().schedule(notification);
}

void UIApplication::presentLocalNotificationNow(UILocalNotification* notification) {
    UILocalNotificationScheduler::shared().present(notification, this);
}

void UIApplication::cancelLocalNotification(UILocalNotification* notification) {
    UILocalNotificationScheduler::shared().cancel(notification);
}

void UIApplication::cancelAllLocalNotifications() { UILocalNotificationScheduler::shared().cancelAll(); }

Ref<NSArray> UIApplication::scheduledLocalNotifications() { return UILocalNotificationScheduler::shared().scheduled(); }

void UIApplication::setScheduledLocalNotifications(NSArray* notifications) {
    UILocalNotificationScheduler::shared().setScheduled(notifications);
}

void UIApplication::shake(NSTimeInterval timestamp) {
    // A shake while the application is inactive or in the background is dropped, not kept for
    // later.
    if (_life != UIApplicationLife::Running || _state != UIApplicationStateActive)
        return;
    UIResponder* responder = UIResponder::currentFirstResponder();
    if (!responder)
        responder = _keyWindow;
    // With neither a first responder nor a key window the application itself takes the motion, so
    // the responder is never null below.
    if (!responder)
        responder = this;
    // The handler of motionBegan may drop the last other reference to the responder; this one
    // keeps it alive for motionEnded.
    Ref<UIResponder> hold = responder;
    auto event = make<UIEvent>();
    event->setType_subtype(UIEventTypeMotion, UIEventSubtypeMotionShake);
    event->setTimestamp(timestamp);
    responder->motionBegan_withEvent(UIEventSubtypeMotionShake, event.get());
    responder->motionEnded_withEvent(UIEventSubtypeMotionShake, event.get());
}
