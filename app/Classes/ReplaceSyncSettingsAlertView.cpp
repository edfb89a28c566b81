/*
 * Asks whether to take over the sync settings from a link, as an alert or as an action sheet. Each
 * form creates its own delegate holding the link's URL, and the dismissal callbacks turn the
 * button index into a cancelled flag for the shared finish(). That loads the settings if wanted
 * and then reports to the application controller.
 */
#include "app/Classes/ReplaceSyncSettingsAlertView.h"

#include "app/Classes/AppController.h"
#include "app/Classes/AppLocalizedString.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSURL.h"
#include "sync/Manager/XMLSyncManager.h"

VORN_DEFINE_CLASS(ReplaceSyncSettingsAlertDelegate, NSObject)
VORN_DEFINE_CLASS(ReplaceSyncSettingsAlertView, UIAlertView)
VORN_DEFINE_CLASS(ReplaceSyncSettingsAlertSheet, RotationAwareActionSheet)

namespace {

Ref<NSString> replaceQuestion() {
    return AppLocalizedString(
        NS("You have tapped on an Vornix settings link.  Replace your Vornix synchronization settings?"));
}

}  // namespace

// A failed load shows its error and still reports cancelled as false, since the flag carries the
// user's answer and not the outcome. The report comes last, so the settings are already loaded
// when the controller goes on.
void ReplaceSyncSettingsAlertDelegate::finish(bool cancelled) {
    if (!cancelled) {
        Ref<NSError> error;
        if (!XMLSyncManager::loadSettingsFromURL_error(_url, &error))
            AppController::presentError(error);
    }
    if (AppController* controller = AppController_Common::appController())
        controller->replaceSettingsSheetFinished(cancelled);
}

void ReplaceSyncSettingsAlertDelegate::alertView_didDismissWithButtonIndex(UIAlertView* alert, NSInteger index) {
    finish(index == alert->cancelButtonIndex());
}

void ReplaceSyncSettingsAlertDelegate::actionSheet_willDismissWithButtonIndex(UIActionSheet* sheet, NSInteger index) {
    finish(index == sheet->cancelButtonIndex());
}

ReplaceSyncSettingsAlertView::ReplaceSyncSettingsAlertView(NSURL* settingsURL)
    : UIAlertView(nullptr, replaceQuestion(), nullptr, AppLocalizedString(NS("Cancel")),
                  NSArray::arrayWithObject(AppLocalizedString(NS("Replace")))),
      _retainedDelegate(make<ReplaceSyncSettingsAlertDelegate>(settingsURL)) {
    // Set here because _retainedDelegate is constructed after the base class, which therefore
    // starts with a null delegate.
    setDelegate(_retainedDelegate.get());
}

void ReplaceSyncSettingsAlertView::runAlertViewWithSettingsURL(NSURL* settingsURL) {
    make<ReplaceSyncSettingsAlertView>(settingsURL)->show();
}

ReplaceSyncSettingsAlertSheet::ReplaceSyncSettingsAlertSheet(NSURL* settingsURL)
    : RotationAwareActionSheet(replaceQuestion(), nullptr, AppLocalizedString(NS("Cancel")), AppLocalizedString(NS("Replace")), nullptr),
      _retainedDelegate(make<ReplaceSyncSettingsAlertDelegate>(settingsURL)) {
    setDelegate(_retainedDelegate.get());
}

void ReplaceSyncSettingsAlertSheet::runAlertSheetWithSettingsURL_inView(NSURL* settingsURL, UIView* view) {
    make<ReplaceSyncSettingsAlertSheet>(settingsURL)->showInView(view);
}
