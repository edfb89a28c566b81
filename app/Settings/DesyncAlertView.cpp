/*
 * Asks which database to keep when the device and the sync server have drifted apart, either as an
 * alert or as an action sheet. Both forms share one delegate class, which builds the question from
 * the error and passes the chosen button on to the app controller. Each form keeps its delegate
 * alive itself.
 */
#include "app/Settings/DesyncAlertView.h"

#include "app/Classes/AppController.h"
#include "app/Classes/AppLocalizedString.h"
#include "platform/Foundation/NSArray.h"

VORN_DEFINE_CLASS(_DesyncAlertDelegate, NSObject)
VORN_DEFINE_CLASS(DesyncAlertView, UIAlertView)
VORN_DEFINE_CLASS(DesyncAlertSheet, RotationAwareActionSheet)

namespace {

// Does nothing when there is no app controller.
void correctKeepingLocal(bool keepLocal) {
    if (AppController* delegate = AppController_Common::appController())
        delegate->beginDesyncCorrectionByKeepingLocalDatabase(keepLocal);
}

// The order has to agree with the button index constants of both forms, since the answer is
// recognised by its index alone.
Ref<NSArray> keepButtonTitles() {
    return NSArray::arrayWithObjects({AppLocalizedString(NS("Keep Device Database")).get(),
                                      AppLocalizedString(NS("Keep Sync Database")).get()});
}

}  // namespace

_DesyncAlertDelegate::_DesyncAlertDelegate(NSError* error) : _error(error) {}

Ref<NSString> _DesyncAlertDelegate::questionText() const {
    Ref<NSString> description = _error ? _error->localizedDescription() : nullptr;
    NSString* suggestion = _error ? _error->localizedRecoverySuggestion() : nullptr;
    // An empty text counts as missing, so no stray blank lines appear. With both texts they are
    // joined by an empty line, with one it stands alone, and with neither, or without an error,
    // the result is null.
    const bool hasDescription = description && description->length();
    const bool hasSuggestion = suggestion && suggestion->length();
    if (hasDescription && hasSuggestion)
        return NSString::stringWithFormat(NS("%@\n\n%@"), description.get(), suggestion);
    return hasDescription ? description : hasSuggestion ? Ref<NSString>(suggestion) : nullptr;
}

void _DesyncAlertDelegate::alertView_didDismissWithButtonIndex(UIAlertView*, NSInteger index) {
    // Other indices, such as that of Cancel, leave both databases as they are.
    if (index == DesyncAlertView::KeepDeviceDatabaseButtonIndex || index == DesyncAlertView::KeepSyncDatabaseButtonIndex)
        correctKeepingLocal(index == DesyncAlertView::KeepDeviceDatabaseButtonIndex);
}

void _DesyncAlertDelegate::actionSheet_willDismissWithButtonIndex(UIActionSheet*, NSInteger index) {
    // The sheet acts when it is about to close, the alert only once it has closed.
    if (index == DesyncAlertSheet::KeepDeviceDatabaseButtonIndex || index == DesyncAlertSheet::KeepSyncDatabaseButtonIndex)
        correctKeepingLocal(index == DesyncAlertSheet::KeepDeviceDatabaseButtonIndex);
}

// The delegate is made first because the base class needs its question text and its address.
DesyncAlertView::DesyncAlertView(NSError* error) : DesyncAlertView(make<_DesyncAlertDelegate>(error)) {}

// The base class is initialised before the member, so the delegate is moved only after its last
// use in the base's arguments.
DesyncAlertView::DesyncAlertView(Ref<_DesyncAlertDelegate> delegate)
    : UIAlertView(nullptr, delegate->questionText().get(), delegate.get(), AppLocalizedString(NS("Cancel")).get(),
                  keepButtonTitles().get()),
      _retainedDelegate(std::move(delegate)) {}

void DesyncAlertView::runAlertViewWithError(NSError* error) { make<DesyncAlertView>(error)->show(); }

DesyncAlertSheet::DesyncAlertSheet(NSError* error) : DesyncAlertSheet(make<_DesyncAlertDelegate>(error)) {}

// The null argument is the destructive button's title: neither choice is marked as destructive.
DesyncAlertSheet::DesyncAlertSheet(Ref<_DesyncAlertDelegate> delegate)
    : RotationAwareActionSheet(delegate->questionText().get(), delegate.get(), AppLocalizedString(NS("Cancel")).get(),
                               nullptr, keepButtonTitles().get()),
      _retainedDelegate(std::move(delegate)) {}

void DesyncAlertSheet::runAlertSheetWithError_inView(NSError* error, UIView* view) {
    make<DesyncAlertSheet>(error)->showInView(view);
}
