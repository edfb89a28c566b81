/*
 * Turns a composed message into the bytes of one mail file. The headers come first, each value
 * stripped of control characters and then folded or encoded as it needs. The body and attachments
 * follow as base64, wrapped in a multipart when there is an attachment. The helpers append to one
 * output string, so the order of calls is the order in the file. The header helpers also pass
 * along a running line length, which has to match what they have appended since the last line
 * break.
 */
#include "platform/MessageUI/MIMEMessage.h"

#include <time.h>

#include <cmath>
#include <string_view>

namespace vorn_messageui {
namespace {

constexpr char Base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t HeaderLineLength = 78;
// "=?UTF-8?B?" and "?=" around 60 characters of base64: 45 bytes, within the 75 an encoded word
// may take.
constexpr size_t EncodedWordBytes = 45;
// Base64 never holds "=_", so no part's text can end the part early.
constexpr std::string_view Boundary = "=_vornix_mixed_part";

// Three bytes make 24 bits, read as four 6-bit indexes into the alphabet: "abc" gives "YWJj". A
// tail of one or two bytes is filled with zero bits and padded with "=", so "a" gives "YQ==".
// Padding ends the base64 text, so a caller that splits its input must cut it at multiples of
// three bytes.
void appendBase64(std::string& output, const uint8_t* bytes, size_t length) {
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        const uint32_t triple = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
        output += Base64Alphabet[triple >> 18];
        output += Base64Alphabet[(triple >> 12) & 63];
        output += Base64Alphabet[(triple >> 6) & 63];
        output += Base64Alphabet[triple & 63];
    }
    if (i < length) {
        const uint32_t triple = uint32_t(bytes[i]) << 16 | (i + 1 < length ? uint32_t(bytes[i + 1]) << 8 : 0);
        output += Base64Alphabet[triple >> 18];
        output += Base64Alphabet[(triple >> 12) & 63];
        output += i + 1 < length ? Base64Alphabet[(triple >> 6) & 63] : '=';
        output += '=';
    }
}

// Space counts as printable, DEL and bytes from 0x80 do not. Empty text passes.
bool isPlainPrintable(std::string_view text) {
    for (unsigned char c : text) {
        if (c < 0x20 || c > 0x7e)
            return false;
    }
    return true;
}

// Control characters (a line break above all) become spaces, so a value stays one line.
std::string withoutControls(NSString* value) {
    std::string text = value ? value->UTF8String() : "";
    for (char& c : text) {
        // The cast matters where char is signed: UTF-8 bytes from 0x80 would be negative there and
        // be blanked as controls. Each control byte becomes one space, so CR LF leaves two.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = ' ';
    }
    return text;
}

// Starts a continuation line when the next word would pass the line length.
void appendFolded(std::string& header, size_t& lineLength, std::string_view word, bool spaceBefore) {
    if (spaceBefore) {
        // The break goes before the space, so a reader that unfolds the line gets the space back.
        // The test on lineLength keeps a line that holds just its folding space from being broken
        // again at once. A word is never split, so one longer than the limit still makes a long
        // line.
        if (lineLength + 1 + word.size() > HeaderLineLength && lineLength > 1) {
            header += "\r\n";
            lineLength = 0;
        }
        header += ' ';
        ++lineLength;
    }
    header += word;
    lineLength += word.size();
}

// The text as encoded words, each holding whole UTF-8 characters.
std::vector<std::string> encodedWords(std::string_view text) {
    std::vector<std::string> words;
    size_t start = 0;
    while (start < text.size()) {
        // Backs up while the cut would fall on a continuation byte (10xxxxxx). If a two-byte
        // letter starts at offset 44, the cut moves from 45 to 44 and the letter opens the next
        // word. Stopping at start + 1 keeps the loop moving forward on malformed text.
        size_t end = std::min(text.size(), start + EncodedWordBytes);
        while (end < text.size() && end > start + 1 && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80)
            --end;
        std::string word = "=?UTF-8?B?";
        appendBase64(word, reinterpret_cast<const uint8_t*>(text.data() + start), end - start);
        word += "?=";
        words.push_back(std::move(word));
        start = end;
    }
    return words;
}

void appendWords(std::string& header, size_t& lineLength, std::string_view text, bool spaceBefore) {
    // Plain text that looks like an encoded word would be decoded by the reader.
    if (isPlainPrintable(text) && text.find("=?") == std::string_view::npos) {
        size_t start = 0;
        // Two spaces in a row give an empty word between them, which still adds its own space, so
        // runs of spaces survive. The <= lets empty text and a trailing space pass through as an
        // empty last word.
        while (start <= text.size()) {
            size_t space = text.find(' ', start);
            if (space == std::string_view::npos)
                space = text.size();
            appendFolded(header, lineLength, text.substr(start, space - start), spaceBefore || start > 0);
            start = space + 1;
        }
        return;
    }
    bool first = true;
    // Readers drop the white space between neighbouring encoded words, so the spaces added here do
    // not show up in the decoded text.
    for (const std::string& word : encodedWords(text)) {
        appendFolded(header, lineLength, word, spaceBefore || !first);
        first = false;
    }
}

// A null value still writes the header, with nothing after the colon and space. The name counts
// towards the length of the first line.
void appendTextHeader(std::string& output, std::string_view name, NSString* value) {
    std::string header = std::string(name) + ": ";
    size_t lineLength = header.size();
    appendWords(header, lineLength, withoutControls(value), false);
    output += header;
    output += "\r\n";
}

// "Name <address>" keeps its address as written and its name in encoded words when it needs
// them; anything else is one address.
void appendAddressHeader(std::string& output, std::string_view name, const std::vector<Ref<NSString>>& recipients) {
    // With no recipients the header is left out altogether, as a header without an address would
    // not be valid.
    if (recipients.empty())
        return;
    std::string header = std::string(name) + ": ";
    size_t lineLength = header.size();
    for (size_t i = 0; i < recipients.size(); ++i) {
        std::string recipient = withoutControls(recipients[i].get());
        const size_t open = recipient.rfind('<');
        // An empty recipient counts as plain, so the test stops before back() is called on an
        // empty string. Printable recipients take the other branch whole, name and address as one
        // word that folding does not break.
        if (!isPlainPrintable(recipient) && open != std::string::npos && open > 0 && recipient.back() == '>') {
            std::string displayName = recipient.substr(0, open);
            while (!displayName.empty() && displayName.back() == ' ')
                displayName.pop_back();
            appendWords(header, lineLength, displayName, i > 0);
            appendFolded(header, lineLength, recipient.substr(open), true);
        } else {
            appendFolded(header, lineLength, recipient, i > 0);
        }
        // The comma is added straight to the recipient before it, so a fold comes after the comma
        // and never ahead of it.
        if (i + 1 < recipients.size()) {
            header += ',';
            ++lineLength;
        }
    }
    output += header;
    output += "\r\n";
}

std::string dateText(NSDate* date) {
    // Rounding down keeps times before 1970 in their own second: -0.5 becomes -1, where a plain
    // cast would give 0. A null date stands for the present moment.
    const time_t seconds = time_t(std::floor(date ? date->timeIntervalSince1970() : NSDate::date()->timeIntervalSince1970()));
    struct tm fields;
    gmtime_r(&seconds, &fields);
    char text[64];
    // The zone is a fixed +0000 because gmtime_r has already given the fields in UTC.
    strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S +0000", &fields);
    return text;
}

// A type/subtype of token characters, else the generic type.
std::string contentType(NSString* mimeType) {
    const std::string type = mimeType ? mimeType->UTF8String() : "";
    const size_t slash = type.find('/');
    // Exactly one slash, with text on both sides. A value with parameters, such as "text/plain;
    // charset=utf-8", fails on the semicolon and becomes the generic type, so a caller can add
    // neither a parameter nor a header through it.
    bool valid = slash != std::string::npos && slash > 0 && slash + 1 < type.size() && type.find('/', slash + 1) == std::string::npos;
    for (unsigned char c : type)
        valid = valid && c > 0x20 && c < 0x7f && std::string_view("()<>@,;:\\\"[]?=").find(char(c)) == std::string_view::npos;
    return valid ? type : "application/octet-stream";
}

// A parameter as a quoted string, or percent-encoded UTF-8 (name*=UTF-8''...) when quoting
// cannot hold it.
std::string parameter(std::string_view name, const std::string& value) {
    // Quotes and backslashes are percent-encoded, not escaped, so the quoted form never needs an
    // escape. A name like Café "menu".txt becomes Caf%C3%A9%20%22menu%22.txt.
    const bool quotable = isPlainPrintable(value) && value.find_first_of("\"\\") == std::string::npos;
    if (quotable)
        return std::string(name) + "=\"" + value + "\"";
    std::string encoded = std::string(name) + "*=UTF-8''";
    for (unsigned char c : value) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || std::string_view("!#$&+-.^_`|~").find(char(c)) != std::string_view::npos) {
            encoded += char(c);
        } else {
            encoded += '%';
            encoded += "0123456789ABCDEF"[c >> 4];
            encoded += "0123456789ABCDEF"[c & 15];
        }
    }
    return encoded;
}

void appendBodyPart(std::string& output, const MIMEMessage& message) {
    output += message.bodyIsHTML ? "Content-Type: text/html; charset=utf-8\r\n" : "Content-Type: text/plain; charset=utf-8\r\n";
    // The blank line ends the headers, so nothing may add a header after this call. Without
    // attachments these lines finish the message's own headers; in a multipart they are the
    // headers of the first part.
    output += "Content-Transfer-Encoding: base64\r\n\r\n";
    const std::string body = message.body ? message.body->UTF8String() : "";
    appendBase64Lines(output, reinterpret_cast<const uint8_t*>(body.data()), body.size());
}

void appendAttachmentPart(std::string& output, const MIMEAttachment& attachment) {
    const std::string name = plainFileName(attachment.fileName.get());
    output += "Content-Type: " + contentType(attachment.mimeType.get()) + "; " + parameter("name", name) + "\r\n";
    output += "Content-Disposition: attachment; " + parameter("filename", name) + "\r\n";
    output += "Content-Transfer-Encoding: base64\r\n\r\n";
    if (attachment.data)
        appendBase64Lines(output, attachment.data->bytes(), attachment.data->length());
}

}  // namespace

void appendBase64Lines(std::string& output, const uint8_t* bytes, size_t length) {
    // 57 bytes are 19 groups of three, so each full line has 76 characters and padding can occur
    // just on the last line. Another value must stay a multiple of three.
    constexpr size_t LineBytes = 57;
    // An upper bound: 100 bytes reserve 136 characters and two line ends, 140 in all, which is
    // what is written.
    output.reserve(output.size() + (length + 2) / 3 * 4 + (length / LineBytes + 1) * 2);
    for (size_t start = 0; start < length; start += LineBytes) {
        appendBase64(output, bytes + start, std::min(LineBytes, length - start));
        output += "\r\n";
    }
}

std::string plainFileName(NSString* name) {
    std::string text = withoutControls(name);
    const size_t separator = text.find_last_of("/\\");
    // The path is cut before the spaces are trimmed, and the special names are tested last. So
    // "Notes/" ends up empty and "../.. " ends up as "..", and both become "attachment".
    if (separator != std::string::npos)
        text.erase(0, separator + 1);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    while (!text.empty() && text.front() == ' ')
        text.erase(0, 1);
    if (text.empty() || text == "." || text == "..")
        return "attachment";
    return text;
}

std::string messageBytes(const MIMEMessage& message) {
    std::string output;
    output += "Date: " + dateText(message.date.get()) + "\r\n";
    appendTextHeader(output, "Subject", message.subject.get());
    appendAddressHeader(output, "To", message.toRecipients);
    appendAddressHeader(output, "Cc", message.ccRecipients);
    // Bcc is written into the file like the other recipients, so whoever opens the message there
    // can still see them.
    appendAddressHeader(output, "Bcc", message.bccRecipients);
    output += "MIME-Version: 1.0\r\n";
    // Mail programs open such a file as a message still to be sent.
    output += "X-Unsent: 1\r\n";
    if (message.attachments.empty()) {
        appendBodyPart(output, message);
        return output;
    }
    // The boundary holds "=", which a parameter may contain just inside quotes. Each part ends in
    // CRLF, even an empty one, so the next delimiter starts a line of its own.
    output += "Content-Type: multipart/mixed; boundary=\"" + std::string(Boundary) + "\"\r\n\r\n";
    const std::string delimiter = "--" + std::string(Boundary) + "\r\n";
    output += delimiter;
    appendBodyPart(output, message);
    for (const MIMEAttachment& attachment : message.attachments) {
        output += delimiter;
        appendAttachmentPart(output, attachment);
    }
    output += "--" + std::string(Boundary) + "--\r\n";
    return output;
}

}  // namespace vorn_messageui
