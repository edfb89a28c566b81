/*
 * Opens a mail composer over a given controller and acts as its delegate until the user is done.
 * The returned object has to be kept for that time, since it receives the end of the composition.
 */
#include "app/Classes/FeedbackMailComposer.h"

#include "platform/Foundation/NSLog.h"

VORN_DEFINE_CLASS(FeedbackMailComposer, NSObject)

Ref<FeedbackMailComposer> FeedbackMailComposer::presentFrom(UIViewController* presenter, NSString* recipient,
                                                            NSString* subject) {
    if (!MFMailComposeViewController::canSendMail()) {
        NSLog(NS("Cannot send feedback: no mail account"));
        return nullptr;
    }
    Ref<FeedbackMailComposer> composer = make<FeedbackMailComposer>();
    composer->_composer = make<MFMailComposeViewController>();
    composer->_composer->mailComposeDelegate = composer.get();
    // A null or empty recipient leaves the address field untouched.
    if (recipient && recipient->length() > 0)
        composer->_composer->setToRecipients(NSArray::arrayWithObject(recipient).get());
    composer->_composer->setSubject(subject);
    presenter->presentModalViewController_animated(composer->_composer.get(), true);
    return composer;
}

void FeedbackMailComposer::mailComposeController_didFinishWithResult_error(MFMailComposeViewController* controller,
                                                                           MFMailComposeResult, NSError*) {
    // The result and error are not looked at: sent, saved, cancelled and failed mails all close
    // the composer.
    controller->mailComposeDelegate = nullptr;
    if (UIViewController* presenter = controller->presentingViewController())
        presenter->dismissModalViewControllerAnimated(true);
}
