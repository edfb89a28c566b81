/*
 * Holds the message being composed and keeps it in step with the form on screen. Setters change
 * the message and push it to the form, while the user's edits come back through the form's edited
 * callback and replace the message. Every ending passes through finishWithResult, which writes the
 * file if one is due and then reports to the mail delegate.
 */
#include "platform/MessageUI/MFMailComposeViewController.h"

#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/MessageUI/MailComposeForm.h"
#include "platform/MessageUI/MailOutbox.h"
#include "platform/UIKit/UIBarButtonItem.h"

VORN_DEFINE_CLASS(MFMailComposeViewController, UINavigationController)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] const bool composerActionsRegistered =
    registerMethod<&MFMailComposeViewController::cancelComposition>(MFMailComposeViewController::classObject(),
                                                                    "cancelComposition") &&
    registerMethod<&MFMailComposeViewController::sendComposition>(MFMailComposeViewController::classObject(),
                                                                  "sendComposition");
VORN_LOAD_TIME_REGISTRATION_END

namespace {

// Null stays null, so a value that was never given can be told from an empty one.
Ref<NSString> copied(NSString* value) { return value ? cast<NSString>(value->copy()) : nullptr; }

// Entries that are not strings are skipped, and a null array gives an empty list, which clears the
// recipients.
std::vector<Ref<NSString>> stringsOf(NSArray* values) {
    std::vector<Ref<NSString>> strings;
    if (values) {
        for (const id& value : *values) {
            if (auto* string = cast<NSString>(value))
                strings.push_back(copied(string));
        }
    }
    return strings;
}

}  // namespace

MFMailComposeViewController::MFMailComposeViewController() {
    // The composer shows in a form sheet unless its presenter says otherwise.
    setModalPresentationStyle(UIModalPresentationFormSheet);
    Ref<MailComposeFormController> form = make<MailComposeFormController>();
    // Kept as a plain view controller; the static casts in this class rely on this being the only
    // place that sets it.
    _form = form.get();
    // Stores the edit without calling messageChanged, so the form is not shown its own edit again.
    form->edited = [this](const MIMEMessage& edited) { _message = edited; };
    UINavigationItem* item = form->navigationItem();
    // The action is looked up by name, so this string and the one for Send must match the names
    // registered above.
    item->setLeftBarButtonItem(
        UIBarButtonItem::itemWithBarButtonSystemItem_target_action(UIBarButtonSystemItemCancel, this, "cancelComposition").get());
    item->setRightBarButtonItem(
        UIBarButtonItem::itemWithTitle_style_target_action(NS("Send"), UIBarButtonItemStyleDone, this, "sendComposition").get());
    setViewControllers(NSArray::arrayWithObjects({id(form)}).get());
    messageChanged();
}

// The form is reference counted and may outlive this controller if something else holds it.
MFMailComposeViewController::~MFMailComposeViewController() {
    // The bar items and the form's callback point back at this controller.
    static_cast<MailComposeFormController*>(_form.get())->edited = nullptr;
    UINavigationItem* item = _form->navigationItem();
    item->setLeftBarButtonItem(nullptr);
    item->setRightBarButtonItem(nullptr);
}

void MFMailComposeViewController::setSubject(NSString* subject) {
    _message.subject = copied(subject);
    messageChanged();
}

void MFMailComposeViewController::setToRecipients(NSArray* recipients) {
    _message.toRecipients = stringsOf(recipients);
    messageChanged();
}

void MFMailComposeViewController::setCcRecipients(NSArray* recipients) {
    _message.ccRecipients = stringsOf(recipients);
    messageChanged();
}

void MFMailComposeViewController::setBccRecipients(NSArray* recipients) {
    _message.bccRecipients = stringsOf(recipients);
    messageChanged();
}

void MFMailComposeViewController::setMessageBody_isHTML(NSString* body, bool isHTML) {
    _message.body = copied(body);
    _message.bodyIsHTML = isHTML;
    messageChanged();
}

// Adds to the attachments already there, unlike the recipient setters, which replace their lists.
void MFMailComposeViewController::addAttachmentData_mimeType_fileName(NSData* data, NSString* mimeType, NSString* fileName) {
    _message.attachments.push_back(MIMEAttachment{data, copied(mimeType), copied(fileName)});
    messageChanged();
}

void MFMailComposeViewController::messageChanged() {
    static_cast<MailComposeFormController*>(_form.get())->showMessage(_message);
}

void MFMailComposeViewController::finishWithResult(MFMailComposeResult result) {
    if (_finished)
        return;
    // Set before the write and the delegate call, so a delegate that calls back in here returns at
    // once. A failed write leaves it set too, so the same composer cannot try again.
    _finished = true;
    // The delegate usually dismisses the composer, which may drop the last other reference; this
    // one keeps it alive until the method returns.
    Ref<MFMailComposeViewController> hold = this;
    Ref<NSError> error;
    if (result == MFMailComposeResultSent || result == MFMailComposeResultSaved) {
        // A date that is already set is kept.
        if (!_message.date)
            _message.date = NSDate::date();
        Ref<NSError> writeError;
        _writtenPath = vorn_messageui::writeMessage(vorn_messageui::messageBytes(_message),
                                                    result == MFMailComposeResultSent ? MailFolder::Outbox : MailFolder::Drafts,
                                                    &writeError);
        // A null path means the write failed. The error code depends on the result asked for, so
        // it is chosen before result is overwritten.
        if (!_writtenPath) {
            error = NSError::errorWithDomain_code_userInfo(
                MFMailComposeErrorDomain,
                result == MFMailComposeResultSent ? MFMailComposeErrorCodeSendFailed : MFMailComposeErrorCodeSaveFailed,
                NSDictionary::dictionaryWithObject_forKey(writeError.get(), NSUnderlyingErrorKey).get());
            result = MFMailComposeResultFailed;
        }
    } else if (result == MFMailComposeResultFailed) {
        // Nothing was written here, so there is no underlying error to attach.
        error = NSError::errorWithDomain_code_userInfo(MFMailComposeErrorDomain, MFMailComposeErrorCodeSendFailed, nullptr);
    }
    // A cancelled or successful ending passes a null error. Without a delegate the file is still
    // written.
    if (mailComposeDelegate)
        mailComposeDelegate->mailComposeController_didFinishWithResult_error(this, result, error.get());
}
