#include "app/Classes/DebugURLAlertView.h"

#include "app/Classes/AppLocalizedString.h"
#include "platform/Foundation/NSArray.h"
#include "platform/UIKit/UITextField.h"

VORN_DEFINE_CLASS(DebugURLAlertView, UIAlertView)
VORN_DEFINE_CLASS(DebugURLActionSheet, UIActionSheet)

namespace {

Ref<NSString> debugQuestion(DebugURLAlertDelegate* delegate) {
    return NSString::stringWithFormat(
        AppLocalizedString(NS("You have tapped on a Vornix debug command.\n\n\"%@\"\n\nPlease do not continue unless asked "
                              "to by Vornix support.\nVornix will quit after the command; you can launch it again."))
            .get(),
        delegate->commandDescription());
}

void showUnrecognizedCommand() {
    Ref<UIAlertView> alert = make<UIAlertView>(AppLocalizedString(NS("Cannot perform debug command")).get(),
                                               AppLocalizedString(NS("Command was not recognized")).get(), nullptr,
                                               AppLocalizedString(NS("OK")).get(), nullptr);
    alert->show();
}

}  // namespace

Ref<DebugURLAlertView> DebugURLAlertView::initWithDebugURL(NSURL* debugURL) {
    Ref<DebugURLAlertDelegate> delegate = DebugURLAlertDelegate::initWithURL(debugURL);
    if (!delegate)
        return nullptr;
    Ref<DebugURLAlertView> alert = make<DebugURLAlertView>();
    alert->_retainedDelegate = delegate;
    alert->setMessage(debugQuestion(delegate));
    alert->setCancelButtonIndex(alert->addButtonWithTitle(AppLocalizedString(NS("Cancel"))));
    alert->addButtonWithTitle(AppLocalizedString(NS("Invoke")));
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
    Ref<DebugURLActionSheet> sheet = make<DebugURLActionSheet>();
    sheet->_retainedDelegate = delegate;
    sheet->setTitle(debugQuestion(delegate));
    sheet->setDestructiveButtonIndex(sheet->addButtonWithTitle(AppLocalizedString(NS("Invoke and Quit"))));
    sheet->setCancelButtonIndex(sheet->addButtonWithTitle(AppLocalizedString(NS("Cancel"))));
    sheet->setDelegate(delegate.get());
    return sheet;
}

void DebugURLActionSheet::runAlertSheetWithDebugURL_inView(NSURL* debugURL, UIView* view) {
    if (Ref<DebugURLActionSheet> sheet = initWithDebugURL(debugURL))
        sheet->showInView(view);
    else
        showUnrecognizedCommand();
}
