// Special URLs: links in the application's own schemes that change preferences or run a debugging
// command, each only after the user confirms it on a sheet.
#include "ui-library/iPad/YJIAppController.h"
#include "ui-toolkit/Alerts/YJIChangePreferenceURLHandler.h"
#include "ui-toolkit/YJILocalizedString.h"

// Only the scheme is judged here; handleSpecialURL() looks at the path.
bool YJIAppController::isSpecialURL(NSURL* url) { return url && canHandleURLScheme(url->scheme()); }

// True means there was a view, not that a command ran: an unknown path also returns true, without
// a sheet. The handler runs only after the user accepts, so its outcome is not in this result.
bool YJIAppController::handleSpecialURL(NSURL* url) {
    UIViewController* active = activeController();
    UIView* view = active ? active->view() : nullptr;
    if (!view)
        return false;
    NSString* path = url ? url->path() : nullptr;
    Ref<UIActionSheet> sheet;
    if (path && path->isEqualToString(NS("/change-preference"))) {
        sheet = make<YJISpecialURLActionSheet>(
            url,
            YJILocalizedString(NS("You have tapped on a link which will change the following preferences:\n\n\"%@\"\n\n"
                                  "Do you wish to accept these changes?"))
                .get(),
            &YJIChangePreferenceURLHandler)
                    .get();
    } else if (path && path->isEqualToString(NS("/debug"))) {
        sheet = make<YJISpecialURLActionSheet>(
            url,
            YJILocalizedString(NS("You have tapped on a link which will run the following debugging command:\n\n\"%@\"\n\n"
                                  "Please do not run it unless our support staff asked you to.\n"
                                  "Do you wish to run this command?"))
                .get(),
            debugURLHandler())
                    .get();
    }
    // The sheet stays null for any other path.
    if (sheet)
        sheet->showInView(view);
    return true;
}

// Returning false makes an accepted command end in a failure alert. A subclass overrides this to
// run real commands.
YJISpecialURLHandler YJIAppController::debugURLHandler() {
    return [](NSURL*) { return false; };
}
