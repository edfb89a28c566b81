/*
 * Makes attachments for sounds, and players over their bytes. Both factories go through accepting,
 * which checks the file's name if a wrapper or URL is given, then makes and sets up an attachment
 * of the requested class. The capture factory gives neither, so it gets an empty attachment and
 * names it afterwards.
 */
#include "styled-text/Text/Attachments/RKAudioTextAttachment.h"

#include "foundation/Base/KZProgrammerErrors.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSDateFormatter.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/MobileCoreServices/UTType.h"
#include "styled-text/Style/RKStyleStrings.h"

VORN_DEFINE_CLASS(RKAudioTextAttachment, RKTextAttachment)
VORN_DEFINE_CLASS(RKAudioCaptureTextAttachment, RKAudioTextAttachment)

bool RKAudioTextAttachment::isAudioPath(NSString* path) {
    if (!path)
        return false;
    // The extension alone decides; the file's content is not looked at.
    Ref<NSString> type =
        UTTypeCreatePreferredIdentifierForTag(kUTTagClassFilenameExtension, pathExtension(path), nullptr);
    return type && UTTypeConformsTo(type, kUTTypeAudio);
}

// A template, so that each factory gets an object of its own class out of the same checks.
template <typename Attachment>
Ref<Attachment> RKAudioTextAttachment::accepting(NSFileWrapper* fileWrapper, NSURL* url, RKTextAttachmentOwner* owner,
                                                 NSString* name) {
    // When both are given, the URL is the one checked and the wrapper's name is not consulted.
    if (fileWrapper || url) {
        Ref<NSString> path;
        if (url) {
            if (!url->isFileURL())
                return nullptr;
            path = url->path();
            // The attributes are fetched just to learn whether the file exists; the error is not
            // asked for.
            if (!path || !NSFileManager::defaultManager()->attributesOfItemAtPath_error(path, nullptr))
                return nullptr;
        } else {
            // The preferred name comes first, the actual filename stands in when it is null or
            // empty. If both are null, isAudioPath answers false and the wrapper is refused.
            path = fileWrapper->preferredFilename();
            if (!path || path->length() == 0)
                path = fileWrapper->filename();
        }
        if (!isAudioPath(path))
            return nullptr;
    }
    Ref<Attachment> attachment = make<Attachment>();
    attachment->setUp(fileWrapper, url, owner, name);
    return attachment;
}

Ref<RKAudioTextAttachment> RKAudioTextAttachment::initWithFileWrapper_externalURL_owner_name(NSFileWrapper* fileWrapper,
                                                                                             NSURL* url,
                                                                                             RKTextAttachmentOwner* owner,
                                                                                             NSString* name) {
    return accepting<RKAudioTextAttachment>(fileWrapper, url, owner, name);
}

Ref<AVAudioPlayer> RKAudioTextAttachment::playerWithError(Ref<NSError>* outError) {
    NSFileWrapper* wrapper = fileWrapper();
    Ref<AVAudioPlayer> player = make<AVAudioPlayer>();
    // An attachment without a wrapper passes null data, so the outcome rests with the player's
    // init.
    if (!player->initWithData_error(wrapper ? wrapper->regularFileContents() : nullptr, outError))
        return nullptr;
    return player;
}

void RKAudioTextAttachment::setAudioFileFromURL(NSURL*) { KZFinishPorting(); }

Ref<RKAudioCaptureTextAttachment> RKAudioCaptureTextAttachment::initWithOwner(RKTextAttachmentOwner* owner) {
    // With no wrapper and no URL, accepting skips every check that could return null, so the
    // result is used below without a test.
    Ref<RKAudioCaptureTextAttachment> attachment = accepting<RKAudioCaptureTextAttachment>(nullptr, nullptr, owner, nullptr);
    Ref<NSDateFormatter> formatter = make<NSDateFormatter>();
    formatter->setDateStyle(NSDateFormatterMediumStyle);
    formatter->setTimeStyle(NSDateFormatterShortStyle);
    attachment->setName(NSString::stringWithFormat(RKStyleLocalizedString(NS("Captured Audio - %@")),
                                                   formatter->stringFromDate(NSDate::date()).get()));
    return attachment;
}
