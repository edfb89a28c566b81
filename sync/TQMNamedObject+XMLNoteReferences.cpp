// After an import that gave some objects new identifiers, a note's attachment cells are made to
// name the attachments under their new identifiers.
#include "model/RKXMLText.h"
#include "model/TQMAttachment.h"
#include "model/TQMModelKeys.h"
#include "model/TQMNamedObject.h"
#include "platform/Foundation/NSLog.h"
#include "sync/TQMModel+XMLArchiving.h"
#include "sync/XMLData/XMLImporter.h"

namespace {

struct CellRewrite {
    XMLImporter* importer;
    bool changed = false;
};

Ref<NSString> newAttachmentIdentifier(NSString* reference, void* context) {
    auto* rewrite = static_cast<CellRewrite*>(context);
    // Only objects of this document are asked for: an identifier it never used would otherwise
    // make an empty attachment for the reference to point to.
    Ref<NSError> error;
    VYVObject* found = rewrite->importer->objectMetForIdentifier(reference)
                           ? rewrite->importer->objectForIdentifier_entityName_topLevel_error(
                                 reference, TQMAttachmentEntityName, false, &error)
                           : nullptr;
    auto* attachment = cast<TQMAttachment>(found);
    if (!attachment) {
        NSLog(NS("No attachment found for identifier '%@' -- found '%@': %@"), reference, found, error);
        return nullptr;
    }
    NSString* identifier = attachment->persistentIdentifier();
    if (!identifier || identifier->isEqualToString(reference))
        return nullptr;
    rewrite->changed = true;
    return identifier;
}

}  // namespace

void TQMNamedObjectXMLArchiving::awakeFromUnarchiveInXMLImporter(VYVObject* object, XMLImporter* importer) {
    auto* named = cast<TQMNamedObject>(object);
    if (named && importer->didResetSomeIdentifiers()) {
        id note = named->noteXMLElement();
        if (auto* text = cast<TQXMLElement>(note)) {
            CellRewrite rewrite{importer};
            RKXMLRewriteCellReferences(text, newAttachmentIdentifier, &rewrite);
            if (rewrite.changed)
                named->setNoteXMLData(TQMNamedObject::opaqueXMLDataFromTextXMLElement_whitespaceBehavior(
                    text, named->whitespaceBehaviorForNote()));
        }
    }
    TQMDatedObjectXMLArchiving::awakeFromUnarchiveInXMLImporter(object, importer);
}
