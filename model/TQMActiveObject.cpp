/*
 * Keeps a stored effective value in step with the "active" switches of an object and its
 * ancestors. A changed switch or a new parent leads to updateEffectiveActive, which walks up the
 * parents for the answer and stores it if it differs. Storing a different value then makes the
 * children do the same, so changes travel downwards while each answer is computed upwards. The
 * hidden properties store nothing and are negations worked out on each call.
 */
#include "model/TQMActiveObject.h"

#include <vector>

#include "model/TQMEditingContext.h"
#include "model/TQMIsTrue.h"
#include "model/TQMLoadedSlot.h"
#include "model/TQMModelKeys.h"
#include "model/TQMVisitedSet.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/KeyValueCoding.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSSet.h"

VORN_DEFINE_CLASS(TQMActiveObject, TQMTreeObject)
VYV_CLASS_OPERATIONS(TQMActiveObject, TQMActiveObjectClassOperations)
VORN_PROPERTIES(TQMActiveObject, VORN_PROPERTY(active, &TQMActiveObject::active, &TQMActiveObject::setActive),
                VORN_PROPERTY(effectiveActive, &TQMActiveObject::effectiveActive,
                              &TQMActiveObject::setEffectiveActive),
                VORN_PROPERTY(hidden, &TQMActiveObject::hidden, &TQMActiveObject::setHidden),
                VORN_READONLY_PROPERTY(effectiveHidden, &TQMActiveObject::effectiveHidden))

void TQMActiveObjectClassOperations::addDerivedPropertyNames_withEntity(NSMutableSet* names, VYVEntity* entity) {
    TQMTreeObjectClassOperations::addDerivedPropertyNames_withEntity(names, entity);
    names->addObject(TQMEffectiveActiveKey);
}

bool TQMActiveObject::hasManagedProperty(NSString* name) {
    return TQMTreeObject::hasManagedProperty(name) || (name && name->isEqualToString(TQMStatusKey));
}

// With a memo from the editing context, one walk answers for the whole path. If A is off and holds
// B, which holds C, asking for C records false for C, B and A, and a later question about B ends
// at its first lookup.
bool TQMActiveObject::calculateEffectiveActive(TQMActiveObject* object) {
    auto* context = object ? cast<TQMEditingContext>(object->editingContext()) : nullptr;
    std::unordered_map<TQMTreeObject*, bool>* memo = context ? context->effectiveActiveMemo() : nullptr;
    // The objects walked over are active themselves; they share the answer the walk ends with.
    std::vector<TQMTreeObject*> walked;
    bool answer = true;
    TQMVisitedSet<TQMTreeObject> seen;
    for (TQMTreeObject* current = object; current && seen.insert(current); current = current->parent()) {
        if (memo) {
            if (auto known = memo->find(current); known != memo->end()) {
                answer = known->second;
                break;
            }
            walked.push_back(current);
        }
        // An ancestor of another class has no switch and does not stop the walk.
        auto* active = cast<TQMActiveObject>(current);
        if (active && !TQMIsTrue(active->active())) {
            answer = false;
            break;
        }
    }
    // The list is filled only when there is a memo, so the pointer is not null here. A
    // switched-off object that ended the walk is in the list too, and false is also its own
    // answer.
    for (TQMTreeObject* member : walked)
        memo->emplace(member, answer);
    return answer;
}

id TQMActiveObject::active() { return VYVObjectGetPrimitiveValueForKey(this, TQMActiveKey); }

void TQMActiveObject::setActive(NSNumber* active) {
    id current = this->active();
    if (VYVValuesAreEqual(current, active))
        return;
    // The status is computed from "active".
    willChangeValueForKey(TQMStatusKey);
    VYVObjectSetPrimitiveValueIfChanged(this, TQMActiveKey, active, nullptr);
    didChangeValueForKey(TQMStatusKey);
    // Must follow the store, because the walk reads "active" from the object itself.
    updateEffectiveActive();
}

id TQMActiveObject::effectiveActive() { return TQMPrimitiveValue(this, TQMEffectiveActiveKey); }

void TQMActiveObject::setEffectiveActive(NSNumber* effectiveActive) {
    if (VYVObjectSetPrimitiveValueIfChanged(this, TQMEffectiveActiveKey, effectiveActive, nullptr))
        effectiveActiveChanged();
}

bool TQMActiveObject::updateEffectiveActive() {
    bool computed = calculateEffectiveActive(this);
    id current = effectiveActive();
    // A missing value is stored even when the answer is false, and counts as a change.
    if (current && TQMIsTrue(current) == computed)
        return false;
    setEffectiveActive(NSNumber::numberWithBool(computed));
    return true;
}

void TQMActiveObject::effectiveActiveChanged() {
    // Each child changes at most once per change, so a cycle of parents ends too.
    Ref<NSArray> children = childrenArray();
    // A child that is itself off keeps its false value, so its subtree is not visited.
    for (NSObject* child : *children)
        if (auto* activeChild = cast<TQMActiveObject>(child))
            activeChild->updateEffectiveActive();
}

Ref<NSNumber> TQMActiveObject::hidden() { return NSNumber::numberWithBool(!TQMIsTrue(active())); }

// Null counts as not hidden and therefore switches the object on.
void TQMActiveObject::setHidden(NSNumber* hidden) { setActive(NSNumber::numberWithBool(!(hidden && hidden->boolValue()))); }

Ref<NSNumber> TQMActiveObject::effectiveHidden() { return NSNumber::numberWithBool(!TQMIsTrue(effectiveActive())); }

void TQMActiveObject::parentChanged(TQMTreeObject* oldParent, TQMTreeObject* newParent) {
    TQMTreeObject::parentChanged(oldParent, newParent);
    updateEffectiveActive();
}
