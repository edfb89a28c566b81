/*
 * Turns a debug link into a question with a cancelling and an invoking button, as an alert or as
 * an action sheet. Both forms parse the link with DebugURLAlertDelegate::initWithURL, whose null
 * answer travels on as a null view and makes the run function show the refusal alert instead.
 * Otherwise the parsed delegate becomes the view's own delegate, so the dismissal reaches the
 * object that holds the command.
 */
#include "app/Classes/DebugURLAlertView.h"

#include "app/Classes/AppAlertQuotedText.h"
#include "app/Classes/AppLocalizedString.h"
#include "platform/Foundation/NSArray.h"
#include "platform/UIKit/UITextField.h"

VORN_DEFINE_CLASS(DebugURLAlertView, UIAlertView)
VORN_DEFINE_CLASS(DebugURLActionSheet, RotationAwareActionSheet)

namespace {

// The link's text goes in as an argument, not as part of the format, so a percent sign such as
// those in "email-database:%2Fetc%2Fpasswd" is shown as it stands.
Ref<NSString> debugQuestion(DebugURLAlertDelegate* delegate) {
    return NSString::stringWithFormat(
        AppLocalizedString(NS("You have tapped on a Vornix debug command.\n\n\"%@\"\n\nPlease do not continue unless asked "
                              "to by Vornix support.\nVornix will quit after the command; you can launch it again."))
            .get(),
        AppAlertQuotedText(delegate->commandDescription()).get());
}

// This alert has no delegate, so dismissing it runs no command and leaves the application running.
void showUnrecognizedCommand() {
    Ref<UIAlertView> alert = make<UIAlertView>(AppLocalizedString(NS("Cannot perform debug command")).get(),
                                               AppLocalizedString(NS("Command was not recognized")).get(), nullptr,
                                               AppLocalizedString(NS("OK")).get(), nullptr);
    alert->show();
}

}  // namespace

DebugURLAlertView::DebugURLAlertView(NSString* message)
    : UIAlertView(nullptr, message, nullptr, AppLocalizedString(NS("Cancel")),
                  NSArray::arrayWithObject(AppLocalizedString(NS("Invoke")))) {}

DebugURLActionSheet::DebugURLActionSheet(NSString* title)
    : RotationAwareActionSheet(title, nullptr, AppLocalizedString(NS("Cancel")), AppLocalizedString(NS("Invoke and Quit")), nullptr) {}

Ref<DebugURLAlertView> DebugURLAlertView::initWithDebugURL(NSURL* debugURL) {
    Ref<DebugURLAlertDelegate> delegate = DebugURLAlertDelegate::initWithURL(debugURL);
    if (!delegate)
        return nullptr;
    Ref<DebugURLAlertView> alert = make<DebugURLAlertView>(debugQuestion(delegate));
    // The local reference ends with this function and setDelegate gets a bare pointer, so this
    // member keeps the delegate alive for as long as the alert exists.
    alert->_retainedDelegate = delegate;
    alert->setDelegate(delegate.get());
    return alert;
}

void DebugURLAlertView::runAlertViewWithDebugURL(NSURL* debugURL) {
    if (Ref<DebugURLAlertView> alert = initWithDebugURL(debugURL))
        alert->show();
    else
        showUnrecognizedCommand();
}

Ref<DebugURLActionSheet> DebugURLActionSheet::initWithDebugURL(NSURL* debugURL) {
    Ref<DebugURLAlertDelegate> delegate = DebugURLAlertDelegate::initWithURL(debugURL);
    if (!delegate)
        return nullptr;
    Ref<DebugURLActionSheet> sheet = make<DebugURLActionSheet>(debugQuestion(delegate));
    // As with the alert, the sheet must own the delegate that its dismissal will call.
    sheet->_retainedDelegate = delegate;
    sheet->setDelegate(delegate.get());
    return sheet;
}

void DebugURLActionSheet::runAlertSheetWithDebugURL_inView(NSURL* debugURL, UIView* view) {
    if (Ref<DebugURLActionSheet> sheet = initWithDebugURL(debugURL))
        sheet->showInView(view);
    else
        showUnrecognizedCommand();
}
