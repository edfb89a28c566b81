#pragma once
// The mail composer of the gear menu's Contact row: a message with the subject, to the feedback
// address when the application names one (with none, the composer opens without a recipient for
// the user to fill in), presented by the controller and dismissed when the composition ends.
#include "platform/MessageUI/MFMailComposeViewController.h"

class FeedbackMailComposer : public NSObject, public MFMailComposeViewControllerDelegate {
    VORN_DECLARE_CLASS(FeedbackMailComposer)
public:
    // Null, presenting nothing, when the device cannot send mail. The presenter keeps the answer
    // while the composer shows.
    static Ref<FeedbackMailComposer> presentFrom(UIViewController* presenter, NSString* recipient, NSString* subject);

    MFMailComposeViewController* composer() const { return _composer.get(); }

    void mailComposeController_didFinishWithResult_error(MFMailComposeViewController* controller,
                                                         MFMailComposeResult result, NSError* error) override;

private:
    Ref<MFMailComposeViewController> _composer;
};
