/*
 * Builds the strings that stand for a model object in lists and in debugging output, and finds an
 * object by its key. The display functions read the name through key-value access and fall back to
 * one shared placeholder helper when it is empty or no string. The indented form then looks at a
 * parent key to decide on the two spaces, and a project's task hands this over to its project,
 * whose parent is a folder.
 */
#include "model/TQMObject+Names.h"

#include "model/TQMEditingContext.h"
#include "model/TQMFolder.h"
#include "model/TQMModelKeys.h"
#include "model/TQMProjectInfo.h"
#include "model/TQMTask.h"
#include "model/TQMTreeObject.h"
#include "platform/Foundation/NSNull.h"

namespace {

// The placeholder for an empty name: the named object's own, a project's.
Ref<NSString> placeholderOf(NSObject* object) {
    if (auto* project = cast<TQMProjectInfo>(object))
        return project->displayStringForEmptyName();
    if (auto* named = cast<TQMNamedObject>(object))
        return named->displayStringForEmptyName();
    return NS("");
}

}  // namespace

Ref<NSString> TQMNameOrEmptyNameString(NSObject* object, bool* outIsPlaceholder) {
    // Cleared before the null check, so a caller's flag is also defined when there is no object.
    if (outIsPlaceholder)
        *outIsPlaceholder = false;
    if (!object)
        return nullptr;
    id value = object->valueForKey(TQMNameKey);
    auto* name = cast<NSString>(value.get());
    if (name && name->length() > 0)
        return name;
    if (outIsPlaceholder)
        *outIsPlaceholder = true;
    return placeholderOf(object);
}

Ref<NSString> indentedStringForNameKey_parentKey(VYVObject* self, NSString* nameKey, NSString* parentKey) {
    if (!self)
        return nullptr;
    id value = self->valueForKey(nameKey);
    auto* name = cast<NSString>(value.get());
    Ref<NSString> shown = name && name->length() > 0 ? Ref<NSString>(name) : placeholderOf(self);
    // NSNull counts as no parent, like null. The indentation is two spaces however deep the object
    // lies, since only the direct parent is looked at.
    id parent = self->valueForKey(cast<TQMFolder>(self) ? TQMParentKey : parentKey);
    if (!parent || cast<NSNull>(parent.get()))
        return shown;
    return NSString::stringWithFormat(NS("  %@"), shown);
}

Ref<NSString> TQMTreeObject::indentedName() {
    // A project's task is shown as its project, so the folder decides its indentation; other tasks
    // and objects use their own parent.
    if (auto* task = cast<TQMTask>(this))
        if (TQMProjectInfo* project = task->projectInfo())
            return indentedStringForNameKey_parentKey(project, TQMNameKey, TQMFolderKey);
    return indentedStringForNameKey_parentKey(this, TQMNameKey, TQMParentKey);
}

Ref<VYVObject> lookupObjectWithPersistentIdentifier_entityName_inContext_error(NSString* identifier,
                                                                               NSString* entityName,
                                                                               TQMEditingContext* context,
                                                                               Ref<NSError>* outError) {
    // Returns without touching the error, so a null result with no error can also mean a missing
    // argument.
    if (!identifier || !context)
        return nullptr;
    id found = context->fetchObjectWithPrimaryKey_entityName_error(identifier, entityName, outError);
    // The cast also turns a result that is no model object, such as NSNull, into null.
    return cast<VYVObject>(found);
}

Ref<NSString> TQMNamedObject::shortDescription() {
    Ref<NSString> shownName;
    // Deletion is tested first and wins over a fault; the name is read only when neither applies.
    // An object without an editing context is described as deleted too.
    if (hasBeenDeletedOrInvalidated())
        shownName = NS("DELETED OR INVALIDATED");
    else if (isFault())
        shownName = NS("FAULT");
    else {
        id value = name();
        shownName = NSString::stringWithFormat(NS("%@"), value);
    }
    NSObject* primaryKey = objectID() ? objectID()->primaryKey() : nullptr;
    return NSString::stringWithFormat(NS("<%s:%p - %@ '%@'>"), objectClass()->name().c_str(),
                                      static_cast<void*>(this), primaryKey, shownName);
}
