/*
 * Shows a message as an editable form and writes the user's edits back into it. The controller
 * keeps its own copy of the message and fills the form from it. A change in a field or the body
 * runs the form's callback, which reads the form into that copy, updates the title and then tells
 * the controller's own listener. Recipients make the round trip as text joined by commas and split
 * again, while the body is read back just after the user has edited it.
 */
#include "platform/MessageUI/MailComposeForm.h"

#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIFont.h"

VORN_DEFINE_CLASS(MailComposeFormView, UIScrollView)
VORN_DEFINE_CLASS(MailComposeFormController, UIViewController)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] const bool mailFormRegistered =
    registerMethod<&MailComposeFormView::fieldChanged_>(MailComposeFormView::classObject(), "mailFieldChanged:");
VORN_LOAD_TIME_REGISTRATION_END

namespace {

constexpr CGFloat Margin = 12;
// The last point of each row belongs to the separator line, so a field is 43 high.
constexpr CGFloat RowHeight = 44;
constexpr CGFloat NameWidth = 64;
constexpr CGFloat BodyMinimumHeight = 200;

// The entries must not be null, as each is read without a check.
std::string joined(const std::vector<Ref<NSString>>& values) {
    std::string text;
    for (const Ref<NSString>& value : values)
        text += (text.empty() ? "" : ", ") + std::string(value->UTF8String());
    return text;
}

// What a reader sees of an HTML body: its text, tags left out.
std::string textOfHTML(const std::string& html) {
    // "<p>Pack the <b>tent</b></p>" gives "Pack the tent". Nothing is put where a tag stood, so
    // the result cannot be turned back into the HTML.
    std::string text;
    bool inTag = false;
    for (char c : html) {
        if (c == '<')
            inTag = true;
        else if (c == '>')
            inTag = false;
        else if (!inTag)
            text += c;
    }
    return text;
}

Ref<NSString> string(const std::string& text) { return NSString::stringWithUTF8String(text); }

// Text of nothing but white space gives an empty string. Past that test there is a character to
// find from the end as well.
std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

namespace vorn_messageui {

std::vector<Ref<NSString>> recipientsOfText(NSString* text) {
    std::vector<Ref<NSString>> recipients;
    const std::string all = text ? text->UTF8String() : "";
    std::string current;
    bool quoted = false;
    int angle = 0;
    auto finish = [&] {
        if (std::string address = trimmed(current); !address.empty())
            recipients.push_back(string(address));
        current.clear();
    };
    for (size_t i = 0; i < all.size(); ++i) {
        const char c = all[i];
        // Inside quotes a backslash takes the next character along, so an escaped quote does not
        // end the quoted text.
        if (c == '\\' && quoted && i + 1 < all.size()) {
            current += c;
            current += all[++i];
            continue;
        }
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && c == '<')
            ++angle;
        else if (!quoted && c == '>' && angle > 0)
            --angle;
        else if (!quoted && angle == 0 && c == ',') {
            finish();
            continue;
        }
        current += c;
    }
    // The last recipient has no comma after it, so it is added here.
    finish();
    return recipients;
}

}  // namespace vorn_messageui

MailComposeFormView::MailComposeFormView() : UIScrollView(CGRectZero) {
    setBackgroundColor(UIColor::whiteColor().get());
    // These must stay in the order of the Field enum, because the fields are stored in this order
    // and looked up by its values.
    static constexpr const char* Names[FieldCount] = {"To:", "Cc:", "Bcc:", "Subject:"};
    for (const char* name : Names) {
        Ref<UILabel> label = make<UILabel>(CGRectMake(0, 0, NameWidth, RowHeight));
        label->setText(string(name).get());
        label->setFont(UIFont::systemFontOfSize(15).get());
        label->setTextColor(UIColor::grayColor().get());
        Ref<UITextField> field = make<UITextField>(CGRectZero);
        field->setFont(UIFont::systemFontOfSize(15).get());
        field->setLeftView(label.get());
        field->setLeftViewMode(UITextFieldViewModeAlways);
        // The name must match the one registered above for fieldChanged_, or the edits do not
        // arrive there.
        field->addTarget_action_forControlEvents(this, "mailFieldChanged:", UIControlEventEditingChanged);
        addSubview(field.get());
        _fields.push_back(field);
        Ref<UIView> separator = make<UIView>(CGRectZero);
        separator->setBackgroundColor(UIColor::lightGrayColor().get());
        addSubview(separator.get());
        _separators.push_back(separator);
    }
    _body = make<UITextView>(CGRectZero);
    _body->setFont(UIFont::systemFontOfSize(14).get());
    _body->setDelegate(this);
    addSubview(_body.get());
    _attachments = make<UILabel>(CGRectZero);
    _attachments->setFont(UIFont::systemFontOfSize(14).get());
    _attachments->setNumberOfLines(0);
    _attachments->setTextColor(UIColor::grayColor().get());
    addSubview(_attachments.get());
}

// The text view is reference counted and may outlive this view, so it must not be left with a
// pointer to it.
MailComposeFormView::~MailComposeFormView() { _body->setDelegate(nullptr); }

void MailComposeFormView::showMessage(const MIMEMessage& message) {
    const std::string values[FieldCount] = {joined(message.toRecipients), joined(message.ccRecipients),
                                            joined(message.bccRecipients),
                                            message.subject ? message.subject->UTF8String() : ""};
    for (size_t i = 0; i < FieldCount; ++i)
        _fields[i]->setText(string(values[i]).get());
    const std::string body = message.body ? message.body->UTF8String() : "";
    _body->setText(string(message.bodyIsHTML ? textOfHTML(body) : body).get());
    // Cleared after the text is set, so the flag ends up false however the text view reacts to
    // setText.
    _bodyEdited = false;
    std::string attachments;
    for (const MIMEAttachment& attachment : message.attachments) {
        attachments += (attachments.empty() ? "" : "\n") + vorn_messageui::plainFileName(attachment.fileName.get()) + " (" +
                       std::to_string(attachment.data ? attachment.data->length() : 0) + " bytes)";
    }
    _attachments->setText(string(attachments).get());
    setNeedsLayout();
}

void MailComposeFormView::readInto(MIMEMessage& message) const {
    message.toRecipients = vorn_messageui::recipientsOfText(_fields[To]->text());
    message.ccRecipients = vorn_messageui::recipientsOfText(_fields[Cc]->text());
    message.bccRecipients = vorn_messageui::recipientsOfText(_fields[Bcc]->text());
    message.subject = _fields[Subject]->text();
    // An HTML body is shown without its tags, so reading it back unedited would lose the markup.
    // The flag stays set after a read, and later edits to other fields go on taking the body from
    // the screen. Attachments and date are left as they are.
    if (_bodyEdited) {
        message.body = _body->text();
        message.bodyIsHTML = false;
    }
}

void MailComposeFormView::fieldChanged_(NSObject*) {
    // The callback may be unset, and calling an empty std::function throws.
    if (edited)
        edited();
}

void MailComposeFormView::textViewDidChange(UITextView*) {
    // Set before the callback runs, since the controller's callback calls readInto, which would
    // otherwise skip the new body.
    _bodyEdited = true;
    if (edited)
        edited();
}

void MailComposeFormView::layoutSubviews() {
    UIScrollView::layoutSubviews();
    const CGFloat width = bounds().size.width - 2 * Margin;
    CGFloat y = 0;
    for (size_t i = 0; i < FieldCount; ++i) {
        _fields[i]->setFrame(CGRectMake(Margin, y, width, RowHeight - 1));
        _separators[i]->setFrame(CGRectMake(Margin, y + RowHeight - 1, width, 1));
        y += RowHeight;
    }
    // The height is in effect unlimited, so the list takes as many lines as its text needs at this
    // width.
    const CGSize attachments = _attachments->sizeThatFits(CGSizeMake(width, 100000));
    // The body fills what is left over, down to its minimum. With bounds 480 high and a list 20
    // high it gets 480 - 176 - 20 - 24 = 260, and the content ends at 468. At a height of 300 just
    // 80 would be left, so it gets 200 and the content, 408 high, scrolls.
    const CGFloat bodyHeight =
        std::max(BodyMinimumHeight, bounds().size.height - y - attachments.height - 2 * Margin);
    // The frame reaches TextInset past the margin on both sides, so that text set in by that much
    // lines up with the fields.
    _body->setFrame(CGRectMake(Margin - UITextView::TextInset, y, width + 2 * UITextView::TextInset, bodyHeight));
    y += bodyHeight;
    _attachments->setFrame(CGRectMake(Margin, y, width, attachments.height));
    y += attachments.height + Margin;
    setContentSize(CGSizeMake(bounds().size.width, y));
}

void MailComposeFormController::loadView() {
    Ref<MailComposeFormView> form = make<MailComposeFormView>();
    // Filled before the callback is set, so the first showing is not reported as an edit.
    form->showMessage(_shown);
    MailComposeFormView* shown = form.get();
    // The form is captured as a plain pointer: a Ref held in the form's own callback would be a
    // cycle that keeps the form alive.
    form->edited = [this, shown] {
        shown->readInto(_shown);
        showTitle();
        if (edited)
            edited(_shown);
    };
    setView(form.get());
}

void MailComposeFormController::showMessage(const MIMEMessage& message) {
    _shown = message;
    showTitle();
    // Before the view is loaded the message is just stored, and loadView shows it later. Asking
    // isViewLoaded first avoids loading the view merely to fill it.
    if (auto* form = isViewLoaded() ? cast<MailComposeFormView>(view()) : nullptr)
        form->showMessage(message);
}

void MailComposeFormController::showTitle() {
    setTitle(_shown.subject && _shown.subject->length() ? _shown.subject.get() : NS("New Message"));
}
