#pragma once
// A file attached to a task, context, folder or perspective (entity "Attachment"), kept in the
// transaction zips of the document.
#include "model/TQMDatedObject.h"

class TQMAttachmentClassOperations : public TQMObjectClassOperations {
public:
    // Adds "containingTransactionHint", which each device works out for itself.
    void addDerivedPropertyNames_withEntity(NSMutableSet* names, VYVEntity* entity) override;
};

class TQMAttachment : public TQMDatedObject {
    VORN_DECLARE_CLASS(TQMAttachment)
};
