#pragma once
// The composer's screen: one row for each kind of recipient, the subject, then the body and the
// list of attachments, in a scroll view. HTML bodies show their text without markup.
#include "platform/MessageUI/MIMEMessage.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UIScrollView.h"
#include "platform/UIKit/UIViewController.h"

class MailComposeFormView : public UIScrollView {
    VORN_DECLARE_CLASS(MailComposeFormView)
public:
    MailComposeFormView();
    void showMessage(const MIMEMessage& message);
    void layoutSubviews() override;

private:
    // To, Cc, Bcc, Subject, then the body and the attachments.
    std::vector<Ref<UILabel>> _rows;
    std::vector<Ref<UIView>> _separators;
};

class MailComposeFormController : public UIViewController {
    VORN_DECLARE_CLASS(MailComposeFormController)
public:
    void loadView() override;
    void showMessage(const MIMEMessage& message);

private:
    MIMEMessage _shown;
};
