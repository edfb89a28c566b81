#pragma once
// The composer's screen: a field for each kind of recipient and one for the subject, then the
// body and the list of attachments, in a scroll view. Every field and the body are edited as
// text; recipients are written one after another, separated by commas. What the user changes
// is read back into the message at once, so the message always holds what the screen shows.
// An HTML body shows its text without markup; once the user edits it, the edited text is the
// body, as plain text.
#include <functional>

#include "platform/MessageUI/MIMEMessage.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UIScrollView.h"
#include "platform/UIKit/UITextField.h"
#include "platform/UIKit/UITextView.h"
#include "platform/UIKit/UIViewController.h"

namespace vorn_messageui {

// The addresses of a recipient field: split at the commas that stand outside quotes and angle
// brackets, trimmed, the empty ones left out.
std::vector<Ref<NSString>> recipientsOfText(NSString* text);

}  // namespace vorn_messageui

class MailComposeFormView : public UIScrollView, private UITextViewDelegate {
    VORN_DECLARE_CLASS(MailComposeFormView)
public:
    enum Field : size_t { To, Cc, Bcc, Subject };
    static constexpr size_t FieldCount = 4;

    MailComposeFormView();
    ~MailComposeFormView() override;
    void showMessage(const MIMEMessage& message);
    // Puts what the user changed into the message.
    void readInto(MIMEMessage& message) const;
    // Called after each change the user makes.
    std::function<void()> edited;

    UITextField* field(Field which) const { return _fields[which].get(); }
    UITextView* bodyView() const { return _body.get(); }

    void layoutSubviews() override;
    // The fields' action.
    void fieldChanged_(NSObject* sender);

private:
    void textViewDidChange(UITextView*) override;

    std::vector<Ref<UITextField>> _fields;
    std::vector<Ref<UIView>> _separators;
    Ref<UITextView> _body;
    Ref<UILabel> _attachments;
    // Whether the user changed the body since it was last shown.
    bool _bodyEdited = false;
};

class MailComposeFormController : public UIViewController {
    VORN_DECLARE_CLASS(MailComposeFormController)
public:
    void loadView() override;
    void showMessage(const MIMEMessage& message);
    // Called with the message as it stands after each change the user makes on the screen.
    std::function<void(const MIMEMessage&)> edited;

private:
    void showTitle();

    MIMEMessage _shown;
};
