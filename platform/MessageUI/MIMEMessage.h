#pragma once
// A mail message as the composer hands it on: headers, one body (plain text or HTML) and its
// attachments, written as the bytes of an Internet message. Everything in it may come from the
// user's data, so the writer keeps each value inside its own header: text that is not plain
// printable ASCII goes into encoded words, long lines are folded, and no CR or LF of a value
// reaches the message as a line break. Attachment names keep only their last path component.
#include <string>
#include <vector>

#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSString.h"

struct MIMEAttachment {
    Ref<NSData> data;
    Ref<NSString> mimeType;
    Ref<NSString> fileName;
};

struct MIMEMessage {
    Ref<NSString> subject;
    std::vector<Ref<NSString>> toRecipients;
    std::vector<Ref<NSString>> ccRecipients;
    std::vector<Ref<NSString>> bccRecipients;
    Ref<NSString> body;
    bool bodyIsHTML = false;
    std::vector<MIMEAttachment> attachments;
    Ref<NSDate> date;
};

namespace vorn_messageui {

// The message's bytes, lines ending in CRLF. The multipart boundary is one that base64 text
// and our own header lines cannot hold.
std::string messageBytes(const MIMEMessage& message);

// The name an attachment is written under: the last component of the name given (either slash
// separates), without control characters, never empty, "." or "..".
std::string plainFileName(NSString* name);

// Base64 in lines of 76 characters, each ending in CRLF, appended to the output.
void appendBase64Lines(std::string& output, const uint8_t* bytes, size_t length);

}  // namespace vorn_messageui
