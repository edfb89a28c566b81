#pragma once
// What the styled-text writer and reader hand through to the attachments: where the attachment
// files are, and, when writing, whether links become link cells and cells name their type.
#include "platform/Foundation/NSFileWrapper.h"

class RKTextAttachmentOwner;
class TQXMLDocument;

// Answers the identifier questions of cells about the files of one archive.
class RKStyleTextStorageAttachmentContents {
public:
    virtual NSFileWrapper* fileWrapperForIdentifier(NSString* identifier) = 0;
    virtual Ref<NSString> identifierToWriteForFileWrapper_preferredIdentifier_document(NSFileWrapper* fileWrapper,
                                                                                       NSString* preferredIdentifier,
                                                                                       TQXMLDocument* document) = 0;

protected:
    ~RKStyleTextStorageAttachmentContents() = default;
};

struct RKAttachmentArchiveWritingContext {
    RKStyleTextStorageAttachmentContents* attachmentContents = nullptr;
    bool writeLinksAsLinkCells = false;
    bool writeCellTypes = false;
};

struct RKAttachmentArchiveReadingContext {
    RKStyleTextStorageAttachmentContents* attachmentContents = nullptr;
    RKTextAttachmentOwner* owner = nullptr;
};
