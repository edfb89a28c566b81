#pragma once
// A tree object that can be switched off ("active") and is effectively active only when it and
// all its ancestors are. Contexts and folders are active objects.
#include "model/TQMTreeObject.h"

class TQMActiveObjectClassOperations : public TQMTreeObjectClassOperations {
public:
    // Adds "effectiveActive".
    void addDerivedPropertyNames_withEntity(NSMutableSet* names, VYVEntity* entity) override;
};

class TQMActiveObject : public TQMTreeObject {
    VORN_DECLARE_CLASS(TQMActiveObject)
public:
    // The named object's keys and "status".
    bool hasManagedProperty(NSString* name) override;

    // True for none; false as soon as the object or an ancestor is switched off. The walk ends
    // at a repeated ancestor.
    static bool calculateEffectiveActive(TQMActiveObject* object);

    id active();
    // Stores a different value, then recomputes the effective value.
    void setActive(NSNumber* active);
    id effectiveActive();
    // Stores a different value, then effectiveActiveChanged.
    void setEffectiveActive(NSNumber* effectiveActive);
    // True when the effective value changed.
    bool updateEffectiveActive();
    // Every child recomputes, so a change runs down the subtree.
    virtual void effectiveActiveChanged();

    Ref<NSNumber> hidden();
    void setHidden(NSNumber* hidden);
    Ref<NSNumber> effectiveHidden();

protected:
    // A new parent can switch the object and its subtree on or off.
    void parentChanged(TQMTreeObject* oldParent, TQMTreeObject* newParent) override;
};
