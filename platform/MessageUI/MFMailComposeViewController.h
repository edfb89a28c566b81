#pragma once
// The mail composer: a navigation controller, shown in a form sheet, whose one screen shows the
// message being written (recipients, subject, body and attachments) under a bar with Cancel and
// Send. The user edits the recipients, the subject and the body there (MailComposeForm.h), and
// what is sent or saved is the message as the screen shows it. The device
// "sends" by writing the message into the container's outbox (MailOutbox.h); saving writes it
// into the drafts. The composer never dismisses itself: it tells its mail delegate how it
// ended, and the delegate dismisses it. Send and Cancel end it from the bar; a driver (a test,
// the headless host's owner) ends it with any result through finishWithResult.
//
// Whether the device can send mail is a setting of the device, on by default.
#include <vector>

#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSData.h"
#include "platform/MessageUI/MIMEMessage.h"
#include "platform/UIKit/UINavigationController.h"

// The platform's numbers.
enum MFMailComposeResult : NSInteger {
    MFMailComposeResultCancelled = 0,
    MFMailComposeResultSaved = 1,
    MFMailComposeResultSent = 2,
    MFMailComposeResultFailed = 3,
};

inline constexpr NSString* MFMailComposeErrorDomain = NS("MFMailComposeErrorDomain");
enum MFMailComposeErrorCode : NSInteger {
    MFMailComposeErrorCodeSaveFailed = 0,
    MFMailComposeErrorCodeSendFailed = 1,
};

class MFMailComposeViewController;

class MFMailComposeViewControllerDelegate {
public:
    virtual ~MFMailComposeViewControllerDelegate() = default;
    virtual void mailComposeController_didFinishWithResult_error(MFMailComposeViewController*, MFMailComposeResult,
                                                                NSError*) {}
};

class MFMailComposeViewController : public UINavigationController {
    VORN_DECLARE_CLASS(MFMailComposeViewController)
public:
    MFMailComposeViewController();
    ~MFMailComposeViewController() override;

    static bool canSendMail() { return canSendMailSetting(); }
    // The device's setting; tests change it and put it back.
    static void setCanSendMail(bool canSend) { canSendMailSetting() = canSend; }

    MFMailComposeViewControllerDelegate* mailComposeDelegate = nullptr;

    void setSubject(NSString* subject);
    void setToRecipients(NSArray* recipients);
    void setCcRecipients(NSArray* recipients);
    void setBccRecipients(NSArray* recipients);
    void setMessageBody_isHTML(NSString* body, bool isHTML);
    void addAttachmentData_mimeType_fileName(NSData* data, NSString* mimeType, NSString* fileName);

    // The message as it stands, with the user's edits.
    const MIMEMessage& message() const { return _message; }
    // Ends the composition: sent and saved messages are written first (a write that fails ends
    // it as failed, with the write's error); then the mail delegate hears the result. A
    // composition ends once; later calls do nothing.
    void finishWithResult(MFMailComposeResult result);
    bool isFinished() const { return _finished; }
    // The file the message was written to, once sent or saved.
    NSString* writtenPath() const { return _writtenPath.get(); }

    // The bar's actions.
    void cancelComposition() { finishWithResult(MFMailComposeResultCancelled); }
    void sendComposition() { finishWithResult(MFMailComposeResultSent); }

private:
    static bool& canSendMailSetting() {
        static bool canSend = true;
        return canSend;
    }
    void messageChanged();

    MIMEMessage _message;
    Ref<UIViewController> _form;
    bool _finished = false;
    Ref<NSString> _writtenPath;
};
