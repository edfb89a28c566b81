#pragma once
// An attachment of styled text: a file held as a wrapper, an external resource (a URL with
// optional alias bytes) or both, with a display name, link-back information and an owner, the
// document holding the text, which gives the undo manager and the folder beside which the file
// lies. Name, URL and link-back changes are undoable. Equality is identity.
//
// The owner is not held; it hears of the attachment when it is made and when it goes away, and
// in turn tells it of loads, saves, moves and its closing.
#include "foundation/DataStructures/TQAlias.h"
#include "platform/Foundation/NSAttributedString.h"
#include "platform/Foundation/NSURL.h"
#include "styled-text/Text/Attachments/RKAttachmentArchiveContext.h"
#include "styled-text/Text/Attachments/RKTextAttachmentOwner.h"
#include "styled-text/Text/Attachments/WJTextAttachment.h"

class NSMutableAttributedString;
class TQPreference;
class TQXMLCursor;

class RKTextAttachment : public WJTextAttachment {
    VORN_DECLARE_CLASS(RKTextAttachment)
public:
    RKTextAttachment() = default;
    ~RKTextAttachment() override;

    // The designated initialiser: a file URL with an empty path stands for "/", a missing name
    // becomes the preferred name, and the owner is told of the attachment.
    static Ref<RKTextAttachment> initWithFileWrapper_externalURL_owner_name(NSFileWrapper* fileWrapper, NSURL* url,
                                                                            RKTextAttachmentOwner* owner,
                                                                            NSString* name);
    // A bare URL makes no attachment (its text is linked instead when read): always null.
    static Ref<RKTextAttachment> initWithURL_owner_name(NSURL* url, RKTextAttachmentOwner* owner, NSString* name);
    // Not ported to this platform: they stop the program.
    [[noreturn]] static Ref<RKTextAttachment> initWithFileWrapper_pasteboard_owner(NSFileWrapper* fileWrapper,
                                                                                   NSObject* pasteboard,
                                                                                   RKTextAttachmentOwner* owner);
    [[noreturn]] static Ref<RKTextAttachment> initWithFileWrapper_owner(NSFileWrapper* fileWrapper,
                                                                        RKTextAttachmentOwner* owner);
    // Null (logged) when the path cannot be read; otherwise it stops as the two above.
    static Ref<RKTextAttachment> initWithPath_owner(NSString* path, RKTextAttachmentOwner* owner);

    // The preference that says whether typed URLs become links.
    static TQPreference* automaticURLifyEnabled();
    static Ref<NSAttributedString> attributedStringWithAttachment_attributes(WJTextAttachment* attachment,
                                                                             NSDictionary* attributes);
    static Ref<NSAttributedString> attributedStringWithAttachment_baseStyle(WJTextAttachment* attachment,
                                                                            RKStyle* style);

    virtual NSString* name() const { return _name; }
    void setName(NSString* name);
    NSURL* externalURL() const { return _externalURL; }
    void setExternalURL(NSURL* url);
    NSString* externalURLString();
    TQAlias* externalAlias() const { return _externalAlias; }
    void setExternalAlias(TQAlias* alias) { _externalAlias = alias; }
    NSString* archiveIdentifier() const { return _archiveIdentifier; }
    void setArchiveIdentifier(NSString* identifier);
    NSDictionary* linkBackDictionary() const { return _linkBackDictionary; }
    void setLinkBackDictionary(NSDictionary* dictionary) { setLinkBackDictionary_registerUndo(dictionary, true); }
    void setLinkBackDictionary_registerUndo(NSDictionary* dictionary, bool registerUndo);
    RKTextAttachmentOwner* owner() const { return _nonretained_owner; }
    virtual NSUndoManager* undoManager();
    bool isRepresentedOnFilesystem() const { return _isRepresentedOnFilesystem; }
    Ref<NSString> preferredAttachmentName();

    // The file's path beside the owner's document while it is there; null otherwise, and for a
    // file name that would reach outside the owner's folder.
    Ref<NSString> fullPathToWrapper();
    Ref<NSURL> fileURLFromWrapperAndPath();
    Ref<NSString> copyPlainTextRepresentation() override;
    Ref<NSAttributedString> copyCustomRTFRepresentationWithAttributes(NSDictionary* attributes) override;
    [[noreturn]] virtual Class* attachmentCellClass();
    virtual NSString* xmlCellType() const { return nullptr; }
    virtual void appendXMLForNonDefaultCellInformation(TQXMLDocument*) {}
    // In one edit of the storage the character at the index becomes the other attachment; undo
    // puts this one back.
    void replaceWithAttachment_textStorage_characterIndex(RKTextAttachment* other, NSMutableAttributedString* storage,
                                                          NSUInteger index);
    virtual Ref<RKTextAttachment> copyWithOwner(RKTextAttachmentOwner* owner);
    [[noreturn]] NSString* fileType();

    // Owner events.
    void attachmentOwnerClosing(RKTextAttachmentOwner* owner);
    void attachmentOwnerFailedToLoad(RKTextAttachmentOwner* owner);
    void attachmentOwnerDidLoad_fromAutosave(RKTextAttachmentOwner* owner, bool fromAutosave);
    bool attachmentOwner_didMoveToURL_error(RKTextAttachmentOwner* owner, NSURL* url, Ref<NSError>* outError);
    void attachmentOwnerDidSave_saveType_isAutosave_mainFileWrapper(RKTextAttachmentOwner* owner, NSUInteger saveType,
                                                                   bool isAutosave, NSFileWrapper* mainFileWrapper);
    void owner_transferredOwnershipToOwner(RKTextAttachmentOwner* oldOwner, RKTextAttachmentOwner* newOwner);

    // The "cell" of the attachment in styled-text XML, and a cell read back into an attachment,
    // a variable attachment or linked text (RKTextAttachment+XML.cpp).
    virtual void appendXML_attachmentArchiveContext(TQXMLDocument* document,
                                                    const RKAttachmentArchiveWritingContext* context);
    static bool readAndAppendAttachmentToAttributedString_fromXMLCursor_currentAttributes_attachmentArchiveContext(
        NSMutableAttributedString* string, TQXMLCursor* cursor, NSDictionary* currentAttributes,
        const RKAttachmentArchiveReadingContext* context);
    // An RKTextAttachment, an NSAttributedString, or null.
    static id _readAttachmentFromXMLCursor_currentAttributes_attachmentArchiveContext(
        TQXMLCursor* cursor, NSDictionary* currentAttributes, const RKAttachmentArchiveReadingContext* context);

protected:
    // The designated initialiser's work on a new attachment.
    void setUp(NSFileWrapper* fileWrapper, NSURL* url, RKTextAttachmentOwner* owner, NSString* name);

private:
    static Ref<NSString> nameOrUnnamed(NSString* name);

    Ref<NSString> _name;
    Ref<NSURL> _externalURL;
    Ref<NSString> _externalURLString;
    Ref<TQAlias> _externalAlias;
    RKTextAttachmentOwner* _nonretained_owner = nullptr;
    Ref<NSString> _archiveIdentifier;
    bool _isRepresentedOnFilesystem = false;
    Ref<NSDictionary> _linkBackDictionary;
};

// WJTextAttachment(RKExtensions): the one-character string that stands for an attachment.
struct WJTextAttachment_RKExtensions {
    // U+FFFC with the attributes (the link dropped) and the attachment; null for no attachment.
    static Ref<NSAttributedString> newAttributedStringWithAttachment_attributes(WJTextAttachment* attachment,
                                                                                NSDictionary* attributes);
};

// NSURL(RKTextAttachmentExtensions): the host and the last path component, joined by an em dash;
// a mail URL's address.
Ref<NSString> prettyTitle(NSURL* url);
