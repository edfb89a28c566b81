#pragma once
// An attachment of a sound, accepted only when its file name's extension is of an audio type;
// its cells say "movie". A captured-audio attachment starts empty, named after the moment it
// was made.
#include "platform/AVFoundation/AVAudioPlayer.h"
#include "styled-text/Text/Attachments/RKTextAttachment.h"

class RKAudioTextAttachment : public RKTextAttachment {
    VORN_DECLARE_CLASS(RKAudioTextAttachment)
public:
    RKAudioTextAttachment() = default;

    // Empty with neither wrapper nor URL; otherwise null unless the URL is the file URL of an
    // existing file, or the wrapper's name, whose extension is an audio type.
    static Ref<RKAudioTextAttachment> initWithFileWrapper_externalURL_owner_name(NSFileWrapper* fileWrapper,
                                                                                 NSURL* url,
                                                                                 RKTextAttachmentOwner* owner,
                                                                                 NSString* name);
    // Whether a file of the path's extension is taken as audio.
    static bool isAudioPath(NSString* path);

    NSString* xmlCellType() const override { return NS("movie"); }
    // A player over the wrapper's bytes, or null with the reason.
    Ref<AVAudioPlayer> playerWithError(Ref<NSError>* outError);
    // Not ported to this platform: stops the program.
    [[noreturn]] void setAudioFileFromURL(NSURL* url);

protected:
    template <typename Attachment>
    static Ref<Attachment> accepting(NSFileWrapper* fileWrapper, NSURL* url, RKTextAttachmentOwner* owner,
                                     NSString* name);
};

class RKAudioCaptureTextAttachment : public RKAudioTextAttachment {
    VORN_DECLARE_CLASS(RKAudioCaptureTextAttachment)
public:
    RKAudioCaptureTextAttachment() = default;

    // No file yet; named "Captured Audio - " and the date and time (with undo).
    static Ref<RKAudioCaptureTextAttachment> initWithOwner(RKTextAttachmentOwner* owner);
};
