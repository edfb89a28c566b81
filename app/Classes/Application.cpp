/*
 * Tries up to three handlers in turn and stops at the first that takes the URL.
 */
#include "app/Classes/Application.h"

#include "app/Classes/AppController.h"
#include "platform/Foundation/NSURL.h"

VORN_DEFINE_CLASS(Application, UIApplication)

bool Application::openURL(NSURL* url) {
    AppController* controller = cast<AppController>(delegate());
    if (controller && controller->shouldOpenURLInLocalWebBrowser(url)) {
        controller->openURLInLocalWebBrowser(url);
        return true;
    }
    // The scheme is lowercased first, so "MAILTO:" matches too; a refused mail URL falls through
    // to the system.
    if (controller && url && url->scheme() && url->scheme()->lowercaseString()->isEqual(NS("mailto")) &&
        controller->openMailtoURL(url))
        return true;
    return UIApplication::openURL(url);
}
