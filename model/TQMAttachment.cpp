/*
 * Defines the attachment class and adds the containing transaction hint to the derived property
 * names, after those of the base operations.
 */
#include "model/TQMAttachment.h"

#include "model/TQMModelKeys.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSSet.h"

VORN_DEFINE_CLASS(TQMAttachment, TQMDatedObject)
VYV_CLASS_OPERATIONS(TQMAttachment, TQMAttachmentClassOperations)

void TQMAttachmentClassOperations::addDerivedPropertyNames_withEntity(NSMutableSet* names, VYVEntity* entity) {
    TQMObjectClassOperations::addDerivedPropertyNames_withEntity(names, entity);
    names->addObject(TQMContainingTransactionHintKey);
}
