#pragma once
// The "attachments" element of a styled-text archive: the members of a directory file wrapper,
// in case-insensitive order of their names, each under an identifier that cells refer to. The
// identifiers live in the document's identifier registry, which answers the cells' questions
// while writing; a list read back maps the identifiers to the members.
#include "platform/Foundation/NSDictionary.h"
#include "styled-text/Text/Attachments/RKAttachmentArchiveContext.h"

class TQXMLCursor;

class RKStyledTextStorageAttachments : public NSObject, public RKStyleTextStorageAttachmentContents {
    VORN_DECLARE_CLASS(RKStyledTextStorageAttachments)
public:
    RKStyledTextStorageAttachments() = default;

    static NSString* xmlElementName() { return NS("attachments"); }
    // Writes the list of the wrapper's members (nothing when it has none), member i offered the
    // identifier "att<i>".
    static Ref<RKStyledTextStorageAttachments> initByAppendingXML_forFileWrapper(TQXMLDocument* document,
                                                                               NSFileWrapper* mainFileWrapper);
    // Reads the open "attachments" element. Raises NSInvalidArgumentException for another element
    // and the cursor's load error for a foreign child.
    static Ref<RKStyledTextStorageAttachments> initFromXML_mainFileWrapper(TQXMLCursor* cursor,
                                                                         NSFileWrapper* mainFileWrapper);

    NSFileWrapper* mainFileWrapper() const { return _mainFileWrapper; }
    NSString* attachmentNameForId(NSString* identifier) const;
    NSFileWrapper* fileWrapperForIdentifier(NSString* identifier) override;
    // The document's identifier for that very wrapper; the preferred identifier is not used.
    Ref<NSString> identifierToWriteForFileWrapper_preferredIdentifier_document(NSFileWrapper* fileWrapper,
                                                                               NSString* preferredIdentifier,
                                                                               TQXMLDocument* document) override;

private:
    Ref<NSFileWrapper> _mainFileWrapper;
    Ref<NSMutableDictionary> _attachmentNameById = NSMutableDictionary::dictionary();
};
