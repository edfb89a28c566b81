// Mail from the application: an action sent as HTML from the "SendAction" template with a link
// that adds it to another copy of the application and its attachments (folders zipped), "mailto"
// links the application opens itself, and mail composed for feedback. Without mail on the
// device, links go to the system.
#include "app/Classes/AppController.h"

#include <stdlib.h>

#include <cctype>
#include <unistd.h>

#include "app/Classes/ProgressController.h"
#include "app/UIKit-Extensions/NSString+Extensions.h"
#include "file-store/Zip/YJZipArchive.h"
#include "file-store/Zip/YJZipMember.h"
#include "foundation/OpenStepExtensions/NSString+TQConversion.h"
#include "foundation/OpenStepExtensions/NSString+TQMultiValueDictionary.h"
#include "foundation/OpenStepExtensions/NSString+TQReplacement.h"
#include "foundation/OpenStepExtensions/NSString+TQURLEncoding.h"
#include "model/NSDate+TQMExtensions.h"
#include "model/TQMAttachment.h"
#include "model/TQMContext.h"
#include "model/TQMTask.h"
#include "platform/Foundation/ApplicationContainer.h"
#include "platform/Foundation/CFURLPercentEscapes.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSFileWrapper.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSMutableString.h"
#include "platform/Foundation/NSStringEncoding.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/Foundation/NSURL.h"
#include "platform/MobileCoreServices/UTType.h"
#include "platform/UIKit/UIApplication.h"

namespace {

// The value given to a "_HIDDEN" key of the template, so that the part of the mail with nothing to
// show is not displayed.
inline constexpr NSString* HiddenStyle = NS("display:none !important");

// Every byte but the unreserved characters escaped, so that a name holding "&", "=", "?" or "@"
// reads back whole from the add link's query.
Ref<NSString> escapedQueryValue(NSString* text) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string escaped;
    // The bytes are taken as unsigned so that the shift below gives 0 to 15, also for bytes above
    // 127. "&" is 0x26 and becomes "%26"; "é" is the two UTF-8 bytes C3 A9 and becomes "%C3%A9".
    for (unsigned char byte : text->UTF8String()) {
        if (std::isalnum(byte) || byte == '-' || byte == '.' || byte == '_' || byte == '~') {
            escaped += static_cast<char>(byte);
        } else {
            escaped += '%';
            escaped += digits[byte >> 4];
            escaped += digits[byte & 15];
        }
    }
    return NSString::stringWithUTF8String(escaped);
}

bool isEmpty(NSString* text) { return !text || text->length() == 0; }

bool holdsLineBreak(NSString* text) {
    return text && (text->rangeOfString(NS("\r")).location != NSNotFound || text->rangeOfString(NS("\n")).location != NSNotFound);
}

// The add link that recreates the action: "vornix:///add?name=...&note=...".
Ref<NSString> addLink(NSString* name, NSString* note) {
    Ref<NSMutableString> link = NSMutableString::stringWithString(NS("vornix:///add?"));
    if (!isEmpty(name))
        link->appendFormat(NS("name=%@"), escapedQueryValue(name));
    if (!isEmpty(name) && !isEmpty(note))
        link->appendString(NS("&"));
    if (!isEmpty(note))
        link->appendFormat(NS("note=%@"), escapedQueryValue(note));
    return link;
}

// Sets exactly one of the two keys: the value as HTML text under its own key, or the hiding style
// under the hidden key. With no value and no hidden key, nothing is set. The key left out is
// cleared from the page by actionBody's final replacement.
void setKey(NSMutableDictionary* keys, NSString* key, NSString* hiddenKey, NSString* value) {
    if (!isEmpty(value))
        keys->setObject_forKey(htmlString(value), key);
    else if (hiddenKey)
        keys->setObject_forKey(HiddenStyle, hiddenKey);
}

// Null for a missing date, which setKey turns into a hidden row.
Ref<NSString> dateText(NSObject* date) {
    auto* value = cast<NSDate>(date);
    return value ? humanReadableStringWithDateStyle_timeStyle(value, NSDateFormatterFullStyle, NSDateFormatterShortStyle)
                 : nullptr;
}

// Read by key rather than through a typed method, so one helper serves both the project info and
// the context.
Ref<NSString> hierarchicalNameOf(NSObject* object) {
    return object ? cast<NSString>(object->valueForKey(NS("hierarchicalName"))) : nullptr;
}

// The HTML body of the action, or null when the template cannot be read.
Ref<NSString> actionBody(TQMTask* action, NSString* note) {
    Ref<NSString> path = NSBundle::mainBundle()->pathForResource_ofType(NS("SendAction"), NS("html"));
    Ref<NSData> data = path ? NSData::dataWithContentsOfFile(path) : nullptr;
    Ref<NSString> html = data ? NSString_TQConversion::stringWithData_encoding(data, NSUTF8StringEncoding) : nullptr;
    // One test covers a missing file, an unreadable one and text that does not decode. mailAction
    // then still offers the mail, without a body.
    if (!html) {
        NSLog(NS("Error loading %@: %@"), path ? path.get() : NS("SendAction.html"), NS("the template cannot be read"));
        return nullptr;
    }
    Ref<NSMutableDictionary> keys = NSMutableDictionary::dictionary();
    Ref<NSString> name = cast<NSString>(action->name());
    setKey(keys, NS("ACTION_TITLE"), nullptr, name);
    setKey(keys, NS("PROJECT_NAME"), NS("PROJECT_NAME_HIDDEN"),
           hierarchicalNameOf(action->valueForKey(NS("containingProjectInfo"))));
    setKey(keys, NS("START_DATE"), NS("START_DATE_HIDDEN"), dateText(action->dateToStart()));
    setKey(keys, NS("DUE_DATE"), NS("DUE_DATE_HIDDEN"), dateText(action->dateDue()));
    setKey(keys, NS("CONTEXT_NAME"), NS("CONTEXT_NAME_HIDDEN"), hierarchicalNameOf(action->context()));
    setKey(keys, NS("NOTE"), NS("NOTE_HIDDEN"), note);
    // Set directly and not through setKey, so the page has its link even when the action has
    // neither name nor note.
    keys->setObject_forKey(addLink(name, note), NS("ADD_MESSAGE_LINK"));
    // Removing the undefined keys matters here: for an action with a due date, "[DUE_DATE_HIDDEN]"
    // was never set and must vanish for the row to show.
    return stringByReplacingKeysInDictionary_startingDelimiter_endingDelimiter_removeUndefinedKeys(html, keys, NS("["),
                                                                                                   NS("]"), true);
}

Ref<NSString> mimeTypeForExtension(NSString* extension) {
    // Goes from extension to type identifier to MIME type: "png" gives "public.png" and then
    // "image/png". If either step finds nothing, the general binary type is used.
    Ref<NSString> type = UTTypeCreatePreferredIdentifierForTag(kUTTagClassFilenameExtension, extension, nullptr);
    Ref<NSString> mime = type ? UTTypeCopyPreferredTagWithClass(type, kUTTagClassMIMEType) : nullptr;
    return mime ? mime : Ref<NSString>(NS("application/octet-stream"));
}

// The folder zipped through a file of a new name in the private temporary folder, which is gone
// again afterwards; null when it cannot be zipped.
Ref<NSData> zippedFolder(NSFileWrapper* wrapper) {
    Ref<NSString> folder = NSTemporaryDirectory();
    if (!folder)
        return nullptr;
    std::string pattern = std::string(folder->UTF8String()) + "/VornixAttachment-XXXXXX.zip";
    // The 4 is the length of ".zip", which mkstemps leaves alone while it replaces the X's in
    // place. The call also creates the file, which reserves the name; the descriptor is not
    // needed, as the archive is opened by path.
    const int descriptor = mkstemps(pattern.data(), 4);
    if (descriptor < 0)
        return nullptr;
    ::close(descriptor);
    Ref<NSString> path = NSString::stringWithUTF8String(pattern);
    // Stays null unless each step below succeeds. The file is read only after the archive has
    // closed without error, since a zip's directory is written at its end, and before the file is
    // unlinked.
    Ref<NSData> data;
    try {
        Ref<NSError> error;
        if (Ref<YJZipArchive> archive = YJZipArchive::initWithPath_error(path, &error)) {
            Ref<YJZipMember> member = YJZipMember::initWithFileWrapper(wrapper);
            if (!member || !member->appendToZipArchive_fileNamePrefix_error(archive, NS(""), &error))
                NSLog(NS("Unable to add file wrapper to zip archive: %@"), error);
            else if (archive->close(&error))
                data = NSData::dataWithContentsOfFile(path);
        }
    } catch (...) {
        ::unlink(pattern.c_str());
        // Passed on after the temporary file is removed, so that neither way out of the function
        // leaves it behind.
        throw;
    }
    ::unlink(pattern.c_str());
    return data;
}

void attach(MFMailComposeViewController* composer, TQMAttachment* attachment) {
    Ref<NSFileWrapper> wrapper = attachment->readUnzipEntriesIntoFileWrapper(nullptr);
    if (!wrapper)
        return;
    // The name is looked for in three places: the wrapper's own file name, its preferred one, then
    // the attachment's name. An attachment with none of them is left out of the mail.
    Ref<NSString> fileName = wrapper->filename();
    if (isEmpty(fileName))
        fileName = wrapper->preferredFilename();
    if (isEmpty(fileName))
        fileName = cast<NSString>(attachment->valueForKey(NS("name")));
    if (isEmpty(fileName))
        return;
    // A file goes as it is, with a type from its extension. A folder "Plans" goes as "Plans.zip",
    // or not at all when the zipping fails. A wrapper that is neither, such as a symbolic link, is
    // skipped.
    if (wrapper->isRegularFile()) {
        composer->addAttachmentData_mimeType_fileName(wrapper->regularFileContents(),
                                                      mimeTypeForExtension(pathExtension(fileName)), fileName);
    } else if (wrapper->isDirectory()) {
        if (Ref<NSData> zip = zippedFolder(wrapper))
            composer->addAttachmentData_mimeType_fileName(zip, NS("application/zip"),
                                                          NSString::stringWithFormat(NS("%@.zip"), fileName));
    }
}

// The percent-decoded text, or the text itself when an escape does not decode.
Ref<NSString> decoded(NSString* text) {
    Ref<NSString> result = CFURLCreateStringByReplacingPercentEscapes(text, NS(""));
    return result ? result : Ref<NSString>(text);
}

}  // namespace

void AppController::mailAction(TQMTask* action) {
    if (!action || !MFMailComposeViewController::canSendMail())
        return;
    Ref<NSArray> attachments;
    // One call gives both parts: it returns the note's text and fills the array with the
    // attachments. The text serves the page and the add link, the array the loop below.
    Ref<NSString> note = action->plainTextNoteAndEmbeddedAttachments_otherAttachmentElements(&attachments, nullptr);
    Ref<NSString> body = actionBody(action, note);
    Ref<MFMailComposeViewController> composer = make<MFMailComposeViewController>();
    // As the delegate, this object hears of the end of the mail and dismisses the composer in
    // mailComposeController_didFinishWithResult_error.
    composer->mailComposeDelegate = this;
    if (Ref<NSString> subject = cast<NSString>(action->name()))
        composer->setSubject(subject);
    if (body)
        composer->setMessageBody_isHTML(body, true);
    // A null array is replaced by an empty list, and entries that are not attachments are passed
    // over.
    for (const id& item : attachments ? attachments->objects() : std::vector<id>())
        if (auto* attachment = cast<TQMAttachment>(item.get()))
            attach(composer, attachment);
    presentModalViewController_animated(composer, true);
}

void AppController::mailComposeController_didFinishWithResult_error(MFMailComposeViewController* composer,
                                                                    MFMailComposeResult result, NSError* error) {
    // The composer goes away whatever the result, sent, saved, cancelled or failed. Only a failure
    // is then reported, after the dismissal has been asked for.
    composer->dismissModalViewControllerAnimated(true);
    if (result == MFMailComposeResultFailed)
        presentError(error);
}

bool AppController::openMailtoURL(NSURL* url) {
    // The scheme is compared in lower case, so "MAILTO:" is accepted too. False tells the caller
    // that the link was not handled here.
    if (!url || !url->scheme() || !url->scheme()->lowercaseString()->isEqual(NS("mailto")))
        return false;
    // No composer is opened while the bezel is showing or a debug URL is being handled.
    if ((_progressController && _progressController->isShowingProgress()) || _isHandlingDebugURL ||
        !MFMailComposeViewController::canSendMail())
        return false;
    NSString* text = url->absoluteString();
    // The scheme test above ensures that there is a colon. From
    // "mailto:someone?subject=Hi&body=Yo" this leaves "someone?subject=Hi&body=Yo", which is split
    // below at the first "?".
    Ref<NSString> specifier = text->substringFromIndex(text->rangeOfString(NS(":")).location + 1);
    Ref<NSString> address = specifier;
    Ref<NSString> subject, body;
    const NSRange question = specifier->rangeOfString(NS("?"));
    if (question.location != NSNotFound) {
        address = specifier->substringToIndex(question.location);
        Ref<TQMultiValueDictionary> query = parametersFromQueryString(specifier->substringFromIndex(question.location + 1));
        // When the link repeats a field, its first value counts. A field that is absent stays null
        // and is not set on the composer.
        subject = cast<NSString>(query->firstObjectForKey(NS("subject")));
        body = cast<NSString>(query->firstObjectForKey(NS("body")));
    }
    // Decoded before the test for line breaks, because an escaped break such as "%0A" is only
    // visible as one afterwards. The body is not tested, being no header and free to hold several
    // lines.
    address = decoded(address);
    // A line break in a header field would start a header of the link's choosing.
    if (holdsLineBreak(address) || holdsLineBreak(subject))
        return false;
    Ref<MFMailComposeViewController> composer = make<MFMailComposeViewController>();
    composer->mailComposeDelegate = this;
    if (!isEmpty(address))
        composer->setToRecipients(NSArray::arrayWithObject(address));
    if (subject)
        composer->setSubject(subject);
    // Set as plain text, so that markup in the link's body is shown as characters and not
    // rendered.
    if (body)
        composer->setMessageBody_isHTML(body, false);
    presentModalViewController_animated(composer, true);
    return true;
}

void AppController::composeMailWithRecipient_subject_body_isHTML(NSString* recipient, NSString* subject, NSString* body,
                                                                 bool isHTML) {
    // With mail on the device, fields that are null are left for the user to fill in. Without it,
    // the same fields are packed into a "mailto:" link below.
    if (MFMailComposeViewController::canSendMail()) {
        Ref<MFMailComposeViewController> composer = make<MFMailComposeViewController>();
        composer->mailComposeDelegate = this;
        if (recipient)
            composer->setToRecipients(NSArray::arrayWithObject(recipient));
        if (subject)
            composer->setSubject(subject);
        if (body)
            composer->setMessageBody_isHTML(body, isHTML);
        presentModalViewController_animated(composer, true);
        return;
    }
    Ref<NSMutableString> link = NSMutableString::stringWithString(NS("mailto:"));
    // The recipient is escaped like a query value, so its "@" goes out as "%40" and a "?" in it
    // cannot start the query early.
    if (!isEmpty(recipient))
        link->appendString(escapedQueryValue(recipient));
    // Records whether the "?" has been used. The subject "Hi" and the body "Yo" give
    // "?subject=Hi&body=Yo"; the body alone gives "?body=Yo".
    bool hasQuery = false;
    if (!isEmpty(subject)) {
        link->appendFormat(NS("?subject=%@"), escapedQueryValue(subject));
        hasQuery = true;
    }
    // An HTML body is left out, as the body of a "mailto:" link is plain text and the tags would
    // show. The recipient and the subject still go through.
    if (!isEmpty(body) && !isHTML)
        link->appendFormat(NS("%@body=%@"), hasQuery ? NS("&") : NS("?"), escapedQueryValue(body));
    UIApplication::sharedApplication()->openURL(NSURL::URLWithString(link));
}
