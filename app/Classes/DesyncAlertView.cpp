/*
 * Puts an error's text to the user and lets them pick which of two databases a desync correction
 * keeps. Each keep button passes its choice as a flag to the application controller, which begins
 * the correction, while Cancel changes nothing.
 */
#include "app/Classes/DesyncAlertView.h"

#include "app/Classes/AppController.h"
#include "app/Classes/AppLocalizedString.h"
#include "ui-toolkit/Alerts/YJIAlert.h"

namespace {

// The description and the recovery suggestion, a blank line apart when both are there.
Ref<NSString> questionText(NSError* error) {
    Ref<NSString> description = error ? error->localizedDescription() : nullptr;
    NSString* suggestion = error ? error->localizedRecoverySuggestion() : nullptr;
    const bool hasDescription = description && description->length();
    const bool hasSuggestion = suggestion && suggestion->length();
    if (hasDescription && hasSuggestion)
        return NSString::stringWithFormat(NS("%@\n\n%@"), description.get(), suggestion);
    // A null error, or one whose two texts are both empty, gives null here, and the alert then has
    // neither title nor message, just its buttons.
    return hasDescription ? description : hasSuggestion ? Ref<NSString>(suggestion) : nullptr;
}

void correctKeepingLocal(bool keepLocal) {
    // Without an application controller the tap has no effect.
    if (AppController* delegate = AppController_Common::appController())
        delegate->beginDesyncCorrectionByKeepingLocalDatabase(keepLocal);
}

}  // namespace

Ref<YJIAlert> DesyncAlertView::runAlertViewWithError(NSError* error) {
    Ref<YJIAlert> alert =
        make<YJIAlert>(nullptr, questionText(error).get(), AppLocalizedString(NS("Cancel")).get(), [] {});
    alert->addButtonWithTitle_action(AppLocalizedString(NS("Keep Device Database")).get(),
                                     [] { correctKeepingLocal(true); });
    alert->addButtonWithTitle_action(AppLocalizedString(NS("Keep Sync Database")).get(),
                                     [] { correctKeepingLocal(false); });
    alert->show();
    return alert;
}
