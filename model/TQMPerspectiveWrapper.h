#pragma once
// The perspectives of one editing context's database: lookup by identifier or name, the list in
// the user's order, and storage of changed values. A built-in perspective that the database does
// not hold yet is inserted with its registered value the first time it is asked for. Key-value
// coding and observing work on the perspective identifiers.
#include "foundation/Base/TQObject.h"

class NSPredicate;
class TQMEditingContext;
class TQMPerspective;

class TQMPerspectiveWrapper : public TQObject {
    VORN_DECLARE_CLASS(TQMPerspectiveWrapper)
public:
    static Ref<TQMPerspectiveWrapper> perspectiveWrapperForEditingContext(TQMEditingContext* editingContext);
    void _initWithEditingContext(TQMEditingContext* editingContext);

    static bool hasBuiltinPerspectiveWithId(NSString* identifier);

    // The stored perspective, else a built-in inserted now, else null.
    TQMPerspective* perspectiveForKey(NSString* identifier);
    // The context-mode perspectives that pass the predicate (all for null), in the order of the
    // setting "PerspectiveOrder", then by name, then by identifier.
    Ref<NSArray> perspectivesMatchingPredicate(NSPredicate* predicate);
    Ref<NSArray> perspectives() { return perspectivesMatchingPredicate(nullptr); }
    TQMPerspective* perspectiveNamed(NSString* name);

    id objectForKey(NSString* identifier);
    void setObject_forKey(NSObject* value, NSString* identifier);
    void removeObjectForKey(NSString* identifier) { setObject_forKey(nullptr, identifier); }
    id defaultObjectForKey(NSString* identifier);
    bool hasNonDefaultObjectForKey(NSString* identifier);

    id valueForKey(NSString* key) override { return objectForKey(key); }
    void setValue_forKey(NSObject* value, NSString* key) override { setObject_forKey(value, key); }

    TQMEditingContext* editingContext() const { return _editingContext; }
    // Whether the wrapper is announcing a change of the key already, so that the stored
    // perspective does not announce it a second time.
    bool isAnnouncingChangeForKey(NSString* key) const { return _announcedKey && _announcedKey->isEqual(key); }

private:
    TQMPerspective* storedPerspectiveForKey(NSString* identifier);

    Ref<TQMEditingContext> _editingContext;
    Ref<NSString> _announcedKey;
};
