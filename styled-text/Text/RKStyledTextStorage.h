#pragma once
// A text storage whose runs carry the text attributes of styles: a base style under the whole
// text, refined run by run by local values and inherited named styles. When the base style, a
// named style the text uses or a selection style standing for ranges of the text changes, the
// storage rewrites the runs that followed the old value and registers the inverse edits with the
// undo manager of the style that changed.
//
// Each named style the text uses gets a stub, a selection style over the runs that inherit it, so
// that the named style's changes reach the storage as changes of those ranges; the stubs are
// rebuilt after every processed edit. Observers (RKStyledTextStorageProcessEditingObserver) hear
// of every processed edit, in address order, and of the storage's end.
#include <functional>
#include <memory>
#include <vector>

#include "styled-text/Style/RKStyleListener.h"
#include "platform/Foundation/NSFileWrapper.h"
#include "styled-text/Text/WJTextStorage_.h"

class NSCharacterSet;
class RKStyle;
class RKStyleAttribute;
class RKStyleContext;
class RKStyledTextStorage;
class RKTextAttachment;
class WJTextAttachment;
class RKTextAttachmentOwner;
class RKTextSelectionStyle;
class TQXMLCursor;
class TQXMLDocument;
class WJFontDescriptor;
struct RKAttachmentArchiveReadingContext;
struct RKAttachmentArchiveWritingContext;

// A storage's delegate that also answers this gives the owner of the text's attachments.
class RKStyledTextStorageAttachmentOwnerSource {
public:
    virtual RKTextAttachmentOwner* textStorageAttachmentOwner(RKStyledTextStorage* storage) = 0;

protected:
    ~RKStyledTextStorageAttachmentOwnerSource() = default;
};

class RKStyledTextStorageProcessEditingObserver {
public:
    virtual void styledTextStorageDidProcessEditing(RKStyledTextStorage* storage) = 0;
    // The storage is going away: the observer must not call its observer operations from here.
    virtual void styledTextStorageDestroyed(RKStyledTextStorage* storage) = 0;

protected:
    ~RKStyledTextStorageProcessEditingObserver() = default;
};

class RKStyledTextStorage : public WJTextStorage_, public RKStyleListener {
    VORN_DECLARE_CLASS(RKStyledTextStorage)
    struct Construction {
        explicit Construction() = default;
    };

public:
    // The text (none counts as empty) with the base style's text attributes.
    static Ref<RKStyledTextStorage> initWithString_baseStyle(NSString* string, RKStyle* baseStyle);
    // A copy of the text without the style bookkeeping keys, whose named styles get their stubs.
    static Ref<RKStyledTextStorage> initWithAttributedString_baseStyle(NSAttributedString* string, RKStyle* baseStyle);
    // Another storage's text, bookkeeping keys and all, over the same base style.
    static Ref<RKStyledTextStorage> initWithStyledTextStorage(RKStyledTextStorage* other);

    RKStyledTextStorage(Construction, RKStyle* baseStyle, Ref<NSMutableAttributedString> contents);
    ~RKStyledTextStorage() override;

    // Primitives.
    Ref<NSString> string() const override;
    std::u16string_view characters() const override;
    NSUInteger length() const override;
    // Null, with the range (NSNotFound, 0), at or past the end.
    NSDictionary* attributesAtIndex_effectiveRange(NSUInteger index, NSRange* effectiveRange) const override;
    // Text typed into an empty storage takes the base style's attributes.
    void replaceCharactersInRange_withString(NSRange range, NSString* string) override;
    // One edit of characters and attributes.
    void replaceCharactersInRange_withAttributedString(NSRange range, NSAttributedString* string);
    void setAttributes_range(NSDictionary* attributes, NSRange range) override;
    void beginEditing() override;
    void endEditing() override;
    void processEditing() override;
    void fixFontAttributeInRange(NSRange range) override;
    void fixAttachmentAttributeInRange(NSRange range);
    // The base style's context's.
    NSUndoManager* undoManager() override;
    RKStyle* baseStyle() const { return _baseStyle; }
    bool isInfluencedByAnyOfStyles(NSSet* styles);

    // Observers, kept in address order and not owned. Adding one twice, or removing one that was
    // not added, raises NSInvalidArgumentException.
    void addProcessEditingObserver(NSObject* observer);
    void removeProcessEditingObserver(NSObject* observer);

    // Selection styles and styling (RKStyledTextStorage+Selections.cpp).
    //
    // One selection style per run the range touches, over the run's part of the range; each
    // change of one rewrites that part with undo.
    Ref<NSArray> stylesForRange(NSRange range);
    Ref<NSArray> styles();
    // A style of the typing attributes over the range, named "Text insertion".
    Ref<RKTextSelectionStyle> styleForInspectingTypingAttributes_range(NSDictionary* typingAttributes, NSRange range);
    // Hands the style's text attributes to the callback when the style stands for the current
    // selection (a style without ranges does).
    void styleForInspectingTextAttributesChanged_currentSelectionRange_setTypingAttributes(
        RKStyle* style, NSRange currentSelectionRange, const std::function<void(NSDictionary*)>& setTypingAttributes);
    // What every run without an attachment shares, over the base style.
    Ref<RKStyle> newFullRangeStyle();
    // Answers whether any run changed.
    bool setValue_forAttribute_range(NSObject* value, RKStyleAttribute* attribute, NSRange range);
    bool setValue_forAttribute(NSObject* value, RKStyleAttribute* attribute);
    // The runs fall back to the base style.
    void deleteLocalStyles(NSRange range);
    void deleteLocalStyles();
    // The text without the style bookkeeping keys.
    Ref<NSMutableAttributedString> copyNormalMutableAttributedString();
    // The storage itself for the whole text, else a new storage of the part.
    Ref<RKStyledTextStorage> styledTextStorageFromSubrange(NSRange range);
    // Replaces each character of the set by the replacement, one edit each.
    void replaceAllOccurrencesOfCharactersInSet_withString(NSCharacterSet* characterSet, NSString* replacement);
    // A new storage of the text (bookkeeping keys dropped) over a copy of the base style.
    id mutableCopy() override;

    // Attachments (RKStyledTextStorage+Attachments.cpp).
    bool containsLinks();
    // The delegate's answer when it is an RKStyledTextStorageAttachmentOwnerSource.
    RKTextAttachmentOwner* attachmentOwnerAllowingNil();
    RKTextAttachmentOwner* attachmentOwner() { return attachmentOwnerAllowingNil(); }
    // The start of the first run holding that very attachment; NSNotFound when none does.
    NSUInteger characterIndexForAttachment(WJTextAttachment* attachment);
    // The start of the first attachment run whose archive identifier equals the identifier
    // (a run without an attachment never matches); NSNotFound when none does.
    NSUInteger characterIndexForAttachmentWithArchiveIdentifier(NSString* identifier);
    void attachmentChangedAtCharacterIndex(NSUInteger) {}
    // One edit each, undone through the attachment owner's undo manager. Removal and the undo
    // and redo of an insertion act on the character holding that attachment: the one at the
    // index, else wherever the attachment now is; when it is gone nothing changes.
    void insertTextAttachment_characterIndex(RKTextAttachment* attachment, NSUInteger index);
    void removeTextAttachment_characterIndex(RKTextAttachment* attachment, NSUInteger index);
    // The text with each attachment character replaced by the attachment's plain text.
    Ref<NSString> stringByFlatteningAttachments();
    // A copy where attachments that have an RTF form are replaced by it and every run's font is
    // its descriptor's.
    Ref<NSMutableAttributedString> attributedStringSuitableForRTFExport();

    // Archive and pasteboard (RKStyledTextStorage+Archive.cpp).
    //
    // Reads the open "text" element (behaviour 0 counting as 2); raises NSInvalidArgumentException
    // when it gives no text.
    static Ref<RKStyledTextStorage> initFromXML_baseStyle_attachmentArchiveContext_styleUnarchiveBehavior(
        TQXMLCursor* cursor, RKStyle* baseStyle, const RKAttachmentArchiveReadingContext* context, int behavior);
    void appendXML_attachmentArchiveContext(TQXMLDocument* document, const RKAttachmentArchiveWritingContext* context);
    void gatherAttachmentsIntoFileWrapper(NSFileWrapper* directory);
    // Null when the document cannot be written (logged).
    Ref<NSData> xmlPasteboardData();
    // Null for data that is missing, lacks its contents or does not parse.
    static Ref<RKStyledTextStorage> initFromXMLPasteboardData_baseStyle_attachmentOwner(NSData* data,
                                                                                       RKStyle* baseStyle,
                                                                                       RKTextAttachmentOwner* owner);
    // Resolution of variable attachments: 0 refreshes their names, 1 puts in the formatted
    // values, 2 the variables' display names (RKVariableTextAttachment.cpp).
    void resolveVariableAttachments(int mode);

    Ref<NSString> shortDescription();

    // Listener of the base style and of the selection styles.
    void style_willChange(RKStyle*, uint32_t) override {}
    void style_didChange(RKStyle* style, RKStyleChange* change) override;
    NSObject* listenerObject() override { return this; }

    // The style change applied to a range, and the steps it takes.
    void _applyChange_range_undoManager_isEditing(RKStyleChange* change, NSRange range, NSUndoManager* undoManager,
                                                 bool* isEditing);
    Ref<NSDictionary> _newTextAttributesFromAttributes_byApplyingChange_context(NSDictionary* attributes,
                                                                               RKStyleChange* change,
                                                                               RKStyleContext* context);
    void _setAttributes_oldAttributes_range_undoManager_isEditing(NSDictionary* attributes, NSDictionary* oldAttributes,
                                                                 NSRange range, NSUndoManager* undoManager,
                                                                 bool* isEditing);
    void _setupNamedStyleRanges();
    // The named style stubs, in the order they were made.
    const std::vector<Ref<RKTextSelectionStyle>>& namedStyleNotificationStubs() const { return _namedStyleNotificationStubs; }

private:
    struct ObserverEntry {
        NSObject* object;
        RKStyledTextStorageProcessEditingObserver* observer;
    };

    // Notes when attributes that name inherited styles enter the text, so that rebuilding the
    // stubs can skip walking a text that has none.
    void noteIncomingAttributes(NSDictionary* attributes);
    void noteIncomingText(NSAttributedString* string);
    void releaseNamedStyleStubs();

    Ref<RKStyle> _baseStyle;
    Ref<NSMutableAttributedString> _contents;
    std::vector<Ref<RKTextSelectionStyle>> _namedStyleNotificationStubs;
    std::unique_ptr<std::vector<ObserverEntry>> _didProcessEditingObservers;
    bool _mayHoldInheritedStyles = false;
    // Where the attachment insertions and removals registered their inverses, when that is not
    // the base style's undo manager.
    Ref<NSUndoManager> _attachmentUndoManager;
    void noteAttachmentUndoManager(NSUndoManager* undoManager);
};

// The run's font descriptor: the one it names, else one of its font, else one of the system font.
Ref<WJFontDescriptor> RKCreateDesiredFontDescriptor(NSDictionary* attributes);
