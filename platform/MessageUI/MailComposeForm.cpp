#include "platform/MessageUI/MailComposeForm.h"

#include "platform/Foundation/NSMutableString.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIFont.h"

VORN_DEFINE_CLASS(MailComposeFormView, UIScrollView)
VORN_DEFINE_CLASS(MailComposeFormController, UIViewController)

namespace {

constexpr CGFloat Margin = 12;
constexpr CGFloat RowHeight = 44;
constexpr size_t HeaderRows = 4;
constexpr size_t BodyRow = 4;
constexpr size_t AttachmentsRow = 5;

std::string joined(const std::vector<Ref<NSString>>& values) {
    std::string text;
    for (const Ref<NSString>& value : values)
        text += (text.empty() ? "" : ", ") + std::string(value->UTF8String());
    return text;
}

// What a reader sees of an HTML body: its text, tags left out.
std::string textOfHTML(const std::string& html) {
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

}  // namespace

MailComposeFormView::MailComposeFormView() : UIScrollView(CGRectZero) {
    setBackgroundColor(UIColor::whiteColor().get());
    for (size_t i = 0; i <= AttachmentsRow; ++i) {
        Ref<UILabel> row = make<UILabel>(CGRectZero);
        row->setFont(UIFont::systemFontOfSize(i < HeaderRows ? 15 : 14).get());
        if (i >= HeaderRows)
            row->setNumberOfLines(0);
        if (i == AttachmentsRow)
            row->setTextColor(UIColor::grayColor().get());
        addSubview(row.get());
        _rows.push_back(row);
        if (i < HeaderRows) {
            Ref<UIView> separator = make<UIView>(CGRectZero);
            separator->setBackgroundColor(UIColor::lightGrayColor().get());
            addSubview(separator.get());
            _separators.push_back(separator);
        }
    }
}

void MailComposeFormView::showMessage(const MIMEMessage& message) {
    static constexpr const char* Names[HeaderRows] = {"To: ", "Cc: ", "Bcc: ", "Subject: "};
    const std::string values[HeaderRows] = {joined(message.toRecipients), joined(message.ccRecipients),
                                            joined(message.bccRecipients),
                                            message.subject ? message.subject->UTF8String() : ""};
    for (size_t i = 0; i < HeaderRows; ++i)
        _rows[i]->setText(string(Names[i] + values[i]).get());
    const std::string body = message.body ? message.body->UTF8String() : "";
    _rows[BodyRow]->setText(string(message.bodyIsHTML ? textOfHTML(body) : body).get());
    std::string attachments;
    for (const MIMEAttachment& attachment : message.attachments) {
        attachments += (attachments.empty() ? "" : "\n") + vorn_messageui::plainFileName(attachment.fileName.get()) + " (" +
                       std::to_string(attachment.data ? attachment.data->length() : 0) + " bytes)";
    }
    _rows[AttachmentsRow]->setText(string(attachments).get());
    setNeedsLayout();
}

void MailComposeFormView::layoutSubviews() {
    UIScrollView::layoutSubviews();
    const CGFloat width = bounds().size.width - 2 * Margin;
    CGFloat y = 0;
    for (size_t i = 0; i < HeaderRows; ++i) {
        _rows[i]->setFrame(CGRectMake(Margin, y, width, RowHeight));
        _separators[i]->setFrame(CGRectMake(Margin, y + RowHeight - 1, width, 1));
        y += RowHeight;
    }
    y += Margin;
    for (size_t i = BodyRow; i <= AttachmentsRow; ++i) {
        const CGSize size = _rows[i]->sizeThatFits(CGSizeMake(width, 100000));
        _rows[i]->setFrame(CGRectMake(Margin, y, width, size.height));
        y += size.height + Margin;
    }
    setContentSize(CGSizeMake(bounds().size.width, y));
}

void MailComposeFormController::loadView() {
    Ref<MailComposeFormView> form = make<MailComposeFormView>();
    form->showMessage(_shown);
    setView(form.get());
}

void MailComposeFormController::showMessage(const MIMEMessage& message) {
    _shown = message;
    setTitle(message.subject && message.subject->length() ? message.subject.get() : NS("New Message"));
    if (auto* form = isViewLoaded() ? cast<MailComposeFormView>(view()) : nullptr)
        form->showMessage(message);
}
