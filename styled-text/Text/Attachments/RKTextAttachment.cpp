/*
 * Keeps the state of one attachment in styled text and its ties to the document that owns it. A
 * new object is filled by setUp, which announces it to the owner last. The setters for undoable
 * values register their own reverse with the owner's undo manager before they change the field, so
 * undo and redo run through the same code. The owner pointer is a bare one, so the owner's
 * closing, failed load and transfer events have to reset it. Load, save and move events keep
 * _isRepresentedOnFilesystem current, and that flag decides whether fullPathToWrapper yields a
 * path.
 */
#include "styled-text/Text/Attachments/RKTextAttachment.h"

#include "foundation/Base/KZProgrammerErrors.h"
#include "foundation/Base/NSError+KZExtensions.h"
#include "foundation/Preferences/TQPreference.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "styled-text/Style/RKStyle.h"
#include "styled-text/Style/RKStyleChange.h"
#include "styled-text/Style/RKStyleStrings.h"
#include "styled-text/Text/NSAttributedString+RKExtensions.h"
#include "styled-text/Text/WJTextAttributeNames.h"

VORN_DEFINE_CLASS(RKTextAttachment, WJTextAttachment)

namespace {

// The string is one UTF-16 unit long, and replaceWithAttachment_textStorage_characterIndex relies
// on that when it replaces a range of length 1.
NSString* attachmentCharacter() {
    static NSString* const character = immortal(NSString::stringWithUTF16(u"\uFFFC"));
    return character;
}

// A file name that stays inside the folder it is joined to.
bool staysInFolder(NSString* filename) { return NSFileWrapper::isUsableChildName(filename); }

}  // namespace

RKTextAttachment::~RKTextAttachment() {
    // A null owner means it has closed, failed to load or was never given, so there is nobody to
    // tell.
    if (!_nonretained_owner)
        return;
    // The undo manager does not retain its targets, so actions aimed at this object must go before
    // its memory does. Otherwise a later undo would call into a destroyed attachment.
    if (NSUndoManager* undo = _nonretained_owner->undoManager())
        undo->removeAllActionsWithTarget(this);
    // The owner receives a pointer to an object already under destruction, so it may use it to
    // find its entry but must not keep it.
    _nonretained_owner->removeTextAttachment(this);
}

// Writes the fields directly instead of through the setters, so making an attachment leaves
// nothing on the undo stack.
void RKTextAttachment::setUp(NSFileWrapper* fileWrapper, NSURL* url, RKTextAttachmentOwner* owner, NSString* name) {
    setFileWrapper(fileWrapper);
    if (url && url->isFileURL() && (!url->path() || url->path()->length() == 0))
        _externalURL = NSURL::fileURLWithPath(NS("/"));
    else
        _externalURL = url;
    // The wrapper and URL must be in place by now, because preferredAttachmentName reads both. A
    // given name is copied, so later changes to a mutable string do not reach the attachment.
    _name = name ? Ref<NSString>(cast<NSString>(name->copy().get())) : preferredAttachmentName();
    _nonretained_owner = owner;
    // The owner is told last, so that it sees an attachment whose wrapper, URL and name are
    // already set.
    if (owner)
        owner->addTextAttachment(this);
}

Ref<RKTextAttachment> RKTextAttachment::initWithFileWrapper_externalURL_owner_name(NSFileWrapper* fileWrapper,
                                                                                   NSURL* url,
                                                                                   RKTextAttachmentOwner* owner,
                                                                                   NSString* name) {
    Ref<RKTextAttachment> attachment = make<RKTextAttachment>();
    attachment->setUp(fileWrapper, url, owner, name);
    return attachment;
}

Ref<RKTextAttachment> RKTextAttachment::initWithURL_owner_name(NSURL*, RKTextAttachmentOwner*, NSString*) {
    return nullptr;
}

Ref<RKTextAttachment> RKTextAttachment::initWithFileWrapper_pasteboard_owner(NSFileWrapper*, NSObject*,
                                                                             RKTextAttachmentOwner*) {
    KZFinishPorting();
}

Ref<RKTextAttachment> RKTextAttachment::initWithFileWrapper_owner(NSFileWrapper* fileWrapper,
                                                                  RKTextAttachmentOwner* owner) {
    // No return statement follows because the called function is declared noreturn.
    initWithFileWrapper_pasteboard_owner(fileWrapper, nullptr, owner);
}

Ref<RKTextAttachment> RKTextAttachment::initWithPath_owner(NSString* path, RKTextAttachmentOwner* owner) {
    Ref<NSError> error;
    Ref<NSFileWrapper> wrapper = NSFileWrapper::initWithURL_options_error(NSURL::fileURLWithPath(path), 0, &error);
    if (!wrapper) {
        NSLog(NS("Error reading attachment at \"%@\": %@"), path, error ? toPropertyList(error).get() : nullptr);
        return nullptr;
    }
    wrapper->setFilename(path);
    return initWithFileWrapper_owner(wrapper, owner);
}

TQPreference* RKTextAttachment::automaticURLifyEnabled() {
    static TQPreference* const preference = TQPreference::preferenceForKey(NS("RKTextAttachmentURLifyEnabled"));
    return preference;
}

Ref<NSAttributedString> WJTextAttachment_RKExtensions::newAttributedStringWithAttachment_attributes(
    WJTextAttachment* attachment, NSDictionary* attributes) {
    if (!attachment)
        return nullptr;
    Ref<NSMutableDictionary> combined =
        attributes ? NSMutableDictionary::dictionaryWithDictionary(attributes) : NSMutableDictionary::dictionary();
    // The character stands for the attachment alone, so a link inherited from the surrounding text
    // is dropped. The work is done on a new dictionary, which leaves the caller's attributes
    // unchanged.
    combined->removeObjectForKey(WJLinkAttributeName);
    combined->setObject_forKey(attachment, WJAttachmentAttributeName);
    return make<NSAttributedString>(attachmentCharacter(), cast<NSDictionary>(combined->copy().get()));
}

Ref<NSAttributedString> RKTextAttachment::attributedStringWithAttachment_attributes(WJTextAttachment* attachment,
                                                                                    NSDictionary* attributes) {
    return WJTextAttachment_RKExtensions::newAttributedStringWithAttachment_attributes(attachment, attributes);
}

Ref<NSAttributedString> RKTextAttachment::attributedStringWithAttachment_baseStyle(WJTextAttachment* attachment,
                                                                                   RKStyle* style) {
    if (!attachment)
        return nullptr;
    return attributedStringWithAttachment_attributes(
        attachment, NSAttributedString_RKExtensions::copyTextAttributesFromStyle(style));
}

void RKTextAttachment::setName(NSString* name) {
    // An equal value returns before anything is registered, so setting the same name twice does
    // not add an empty undo step.
    if (RKStyleValuesEqual(name, _name))
        return;
    if (NSUndoManager* undo = undoManager()) {
        Ref<NSString> old = _name;
        // The handler calls the setter again, which registers the opposite change while undo runs,
        // and this becomes the redo action. The old name is captured by a counted reference, so it
        // outlives the assignment below.
        undo->registerUndoWithTarget_handler<RKTextAttachment>(this, [old](RKTextAttachment* self) { self->setName(old); });
    }
    _name = name ? cast<NSString>(name->copy().get()) : nullptr;
}

void RKTextAttachment::setExternalURL(NSURL* url) {
    if (RKStyleValuesEqual(url, _externalURL))
        return;
    if (NSUndoManager* undo = undoManager()) {
        Ref<NSURL> old = _externalURL;
        undo->registerUndoWithTarget_handler<RKTextAttachment>(this,
                                                               [old](RKTextAttachment* self) { self->setExternalURL(old); });
    }
    // The cached string and the alias belong to the old URL. If the string stayed,
    // externalURLString would go on returning the former address.
    _externalURLString = nullptr;
    _externalAlias = nullptr;
    _externalURL = url;
}

// Builds the string on first use and keeps it in the field, so the bare pointer returned has an
// owner. It stays null while there is no URL, and setExternalURL clears it.
NSString* RKTextAttachment::externalURLString() {
    if (!_externalURLString && _externalURL)
        _externalURLString = _externalURL->absoluteString();
    return _externalURLString;
}

void RKTextAttachment::setArchiveIdentifier(NSString* identifier) {
    _archiveIdentifier = identifier ? cast<NSString>(identifier->copy().get()) : nullptr;
}

void RKTextAttachment::setLinkBackDictionary_registerUndo(NSDictionary* dictionary, bool registerUndo) {
    if (RKStyleValuesEqual(dictionary, _linkBackDictionary))
        return;
    // Taken before the owner is called and the dictionary changes, so that only an attachment
    // still carrying its default name is renamed at the end. A name chosen by hand is left alone.
    const bool namedAsPreferred = RKStyleValuesEqual(name(), preferredAttachmentName());
    // The session is closed while _linkBackDictionary still holds the old value, so the owner can
    // read it from the attachment during the call.
    if (!dictionary && _nonretained_owner && _nonretained_owner->respondsToCloseLinkBack())
        _nonretained_owner->closeLinkBackForAttachment(this);
    // copyWithOwner passes false, since filling a fresh copy is not a change to be undone on its
    // own.
    if (registerUndo) {
        if (NSUndoManager* undo = undoManager()) {
            Ref<NSDictionary> old = _linkBackDictionary;
            undo->registerUndoWithTarget_handler<RKTextAttachment>(
                this, [old](RKTextAttachment* self) { self->setLinkBackDictionary(old); });
        }
    }
    _linkBackDictionary = dictionary ? cast<NSDictionary>(dictionary->copy().get()) : nullptr;
    if (namedAsPreferred)
        setName(preferredAttachmentName());
}

NSUndoManager* RKTextAttachment::undoManager() {
    return _nonretained_owner ? _nonretained_owner->undoManager() : nullptr;
}

Ref<NSString> RKTextAttachment::preferredAttachmentName() {
    if (_externalURL)
        return prettyTitle(_externalURL);
    if (NSFileWrapper* wrapper = fileWrapper())
        if (NSString* preferred = wrapper->preferredFilename())
            return stringByDeletingPathExtension(preferred);
    return nullptr;
}

Ref<NSString> RKTextAttachment::fullPathToWrapper() {
    NSFileWrapper* wrapper = fileWrapper();
    NSString* filename = wrapper ? wrapper->filename() : nullptr;
    // The flag is tested as well as the name, because a wrapper can carry a file name before its
    // file lies in the owner's folder, for example after loading from an autosave.
    if (!_isRepresentedOnFilesystem || !filename || filename->length() == 0)
        return nullptr;
    if (!staysInFolder(filename)) {
        NSLog(NS("Refusing attachment file name \"%@\", which leaves the document's folder"), filename);
        return nullptr;
    }
    Ref<NSString> folder = _nonretained_owner ? _nonretained_owner->containingPathForAttachment(this) : nullptr;
    if (!folder)
        return nullptr;
    return stringByAppendingPathComponent(folder, filename);
}

// Unlike fullPathToWrapper, this ignores _isRepresentedOnFilesystem and asks the file manager
// whether the file exists. An attachment without a wrapper answers with its external URL, but one
// that has a wrapper never falls back on it.
Ref<NSURL> RKTextAttachment::fileURLFromWrapperAndPath() {
    NSFileWrapper* wrapper = fileWrapper();
    if (!wrapper)
        return _externalURL;
    // An NSException from the owner or from building the path is logged and turned into null, so
    // callers need only handle a missing URL.
    try {
        NSString* filename = wrapper->filename();
        if (!filename || !staysInFolder(filename) || !_nonretained_owner)
            return nullptr;
        Ref<NSString> folder = _nonretained_owner->containingPathForAttachment(this);
        if (!folder)
            return nullptr;
        Ref<NSString> path = stringByAppendingPathComponent(folder, filename);
        if (!NSFileManager::defaultManager()->attributesOfItemAtPath_error(path, nullptr))
            return nullptr;
        return NSURL::fileURLWithPath(path);
    } catch (NSException& exception) {
        NSLog(NS("Ignoring exception raised while building file URL: %@"), exception.reason());
        return nullptr;
    }
}

Ref<NSString> RKTextAttachment::nameOrUnnamed(NSString* name) {
    if (!name || name->length() == 0)
        return RKStyleLocalizedString(NS("Unnamed Attachment"));
    return name;
}

Ref<NSString> RKTextAttachment::copyPlainTextRepresentation() {
    Ref<NSString> shown = nameOrUnnamed(name());
    NSString* urlText = externalURLString();
    if (urlText && urlText->length() > 0)
        return NSString::stringWithFormat(NS("%@ <%@>"), shown.get(), urlText);
    return shown;
}

// The reverse of newAttributedStringWithAttachment_attributes: the attachment attribute is removed
// and the link set, so the result is ordinary linked text showing the name. This needs an external
// URL. With neither URL nor file the result is null, and with a file alone the program stops.
Ref<NSAttributedString> RKTextAttachment::copyCustomRTFRepresentationWithAttributes(NSDictionary* attributes) {
    if (!_externalURL) {
        if (!fileWrapper())
            return nullptr;
        KZFinishPorting();
    }
    Ref<NSMutableDictionary> linked =
        attributes ? NSMutableDictionary::dictionaryWithDictionary(attributes) : NSMutableDictionary::dictionary();
    linked->removeObjectForKey(WJAttachmentAttributeName);
    linked->setObject_forKey(_externalURL, WJLinkAttributeName);
    return make<NSAttributedString>(nameOrUnnamed(name()), linked);
}

Class* RKTextAttachment::attachmentCellClass() { KZRaiseAbstract(this, "attachmentCellClass"); }

void RKTextAttachment::replaceWithAttachment_textStorage_characterIndex(RKTextAttachment* other,
                                                                       NSMutableAttributedString* storage,
                                                                       NSUInteger index) {
    // The storage may hold the last reference to this attachment through its attributes. Without
    // this one, the replacement below could destroy the object while its method is still running.
    Ref<RKTextAttachment> kept = this;
    // The new character takes over the attributes at the index, such as its font, while the old
    // attachment entry is overwritten by the other one.
    Ref<NSAttributedString> replacement =
        attributedStringWithAttachment_attributes(other, storage->attributesAtIndex_effectiveRange(index, nullptr));
    storage->beginEditing();
    // One character replaces one character, so the text keeps its length. Replacing range {4, 1}
    // leaves index 4 valid, and the undo handler can use the same index.
    storage->replaceCharactersInRange_withAttributedString(NSMakeRange(index, 1), replacement);
    storage->endEditing();
    if (NSUndoManager* undo = undoManager()) {
        Ref<NSMutableAttributedString> heldStorage = storage;
        // The target is the other attachment, since it is the one in the text when undo runs. The
        // handler holds this attachment and the storage alive until then. The redo step is
        // registered through the other attachment's own undo manager, so it needs an owner for
        // redo to work.
        undo->registerUndoWithTarget_handler<RKTextAttachment>(
            other, [kept, heldStorage, index](RKTextAttachment* self) {
                self->replaceWithAttachment_textStorage_characterIndex(kept, heldStorage, index);
            });
    }
}

Ref<RKTextAttachment> RKTextAttachment::copyWithOwner(RKTextAttachmentOwner* owner) {
    // Creates an instance of the object's runtime class, so copying a subclass gives that subclass
    // and not a plain RKTextAttachment.
    Ref<RKTextAttachment> copy = cast<RKTextAttachment>(objectClass()->createInstance().get());
    // The copy shares the file wrapper with the original. It starts with
    // _isRepresentedOnFilesystem false, because its file has not yet been saved beside the new
    // owner.
    copy->setUp(fileWrapper(), _externalURL, owner, _name);
    copy->setLinkBackDictionary_registerUndo(_linkBackDictionary, false);
    return copy;
}

NSString* RKTextAttachment::fileType() { KZFinishPorting(); }

// Clearing the pointer keeps the destructor from calling an owner that is gone. From here on
// undoManager gives null, so changes still apply but are not undoable.
void RKTextAttachment::attachmentOwnerClosing(RKTextAttachmentOwner*) { _nonretained_owner = nullptr; }

void RKTextAttachment::attachmentOwnerFailedToLoad(RKTextAttachmentOwner*) { _nonretained_owner = nullptr; }

// A file loaded from an autosave does not count as lying beside the document, so fullPathToWrapper
// returns null until a regular save sets the flag.
void RKTextAttachment::attachmentOwnerDidLoad_fromAutosave(RKTextAttachmentOwner*, bool fromAutosave) {
    _isRepresentedOnFilesystem = fileWrapper() && !fromAutosave;
}

// Reads the file again from the folder the owner moved to: with the URL path /Docs/Plan and the
// file name a.png it opens /Docs/Plan/a.png. An attachment without a file on disk has nothing to
// read and reports success. On failure the old wrapper stays, but the flag is cleared, so no path
// is offered for a file that could not be found there.
bool RKTextAttachment::attachmentOwner_didMoveToURL_error(RKTextAttachmentOwner*, NSURL* url, Ref<NSError>* outError) {
    NSFileWrapper* wrapper = fileWrapper();
    if (!wrapper || !_isRepresentedOnFilesystem)
        return true;
    NSString* filename = wrapper->filename();
    if (!filename || !staysInFolder(filename)) {
        NSLog(NS("Refusing attachment file name \"%@\", which leaves the document's folder"), filename);
        _isRepresentedOnFilesystem = false;
        if (outError)
            *outError = NSError::errorWithDomain_code_userInfo(NSCocoaErrorDomain, NSFileReadInvalidFileNameError, nullptr);
        return false;
    }
    Ref<NSURL> fileURL = NSURL::fileURLWithPath(stringByAppendingPathComponent(url->path(), filename));
    Ref<NSFileWrapper> reread = NSFileWrapper::initWithURL_options_error(fileURL, 0, outError);
    if (!reread) {
        _isRepresentedOnFilesystem = false;
        return false;
    }
    reread->setFilename(filename);
    // The preferred name is carried over from the old wrapper, so that preferredAttachmentName
    // gives the same result after the move.
    reread->setPreferredFilename(wrapper->preferredFilename());
    setFileWrapper(reread);
    return true;
}

void RKTextAttachment::attachmentOwnerDidSave_saveType_isAutosave_mainFileWrapper(RKTextAttachmentOwner*,
                                                                                 NSUInteger saveType, bool isAutosave,
                                                                                 NSFileWrapper* mainFileWrapper) {
    // Autosaves and save types from 2 up leave the flag as it was. Only types 0 and 1 go on to
    // recompute it.
    if (isAutosave || saveType > 1)
        return;
    // The file counts as saved only if this very wrapper object is a direct child of the saved
    // folder. A different wrapper with the same name does not count, nor does one nested deeper,
    // and a document saved as a single file gives false.
    bool held = false;
    if (NSFileWrapper* wrapper = fileWrapper(); wrapper && mainFileWrapper && mainFileWrapper->isDirectory())
        for (const auto& entry : *mainFileWrapper->fileWrappers())
            held = held || entry.value.get() == wrapper;
    _isRepresentedOnFilesystem = held;
}

// Leaves the owner currently stored, not the one passed in, so the removal matches the earlier
// registration. The field changes between the two calls, so the new owner already finds itself as
// the attachment's owner. A null new owner leaves the attachment without one.
void RKTextAttachment::owner_transferredOwnershipToOwner(RKTextAttachmentOwner*, RKTextAttachmentOwner* newOwner) {
    if (_nonretained_owner)
        _nonretained_owner->removeTextAttachment(this);
    _nonretained_owner = newOwner;
    if (newOwner)
        newOwner->addTextAttachment(this);
}
