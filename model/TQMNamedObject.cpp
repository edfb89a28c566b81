/*
 * Keeps the order and naming of objects that sit inside one another. Subclasses supply
 * rankContainer, and the rank path and the hierarchical name follow from it. A change of name or
 * rank, a fetch or an unarchive leads to a renewal of the path, which is computed and handed to
 * setRankPath; a path that differs from the stored one then goes on to the contents. The editing
 * context can take over or postpone a renewal, so a container's path may be out of date until that
 * is done.
 */
#include "model/TQMNamedObject.h"

#include <unordered_set>

#include "foundation/Base/KZProgrammerErrors.h"
#include "foundation/XML/TQXMLElement.h"
#include "model/TQMEditingContext.h"
#include "model/TQMErrors.h"
#include "model/TQMIndexPath.h"
#include "model/TQMLoadedSlot.h"
#include "model/TQMModelKeys.h"
#include "model/TQMVisitedSet.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/KeyValueCoding.h"
#include "platform/Foundation/NSMutableString.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSSet.h"

VORN_DEFINE_CLASS(TQMNamedObject, TQMDatedObject)
VYV_CLASS_OPERATIONS(TQMNamedObject, TQMNamedObjectClassOperations)
VORN_PROPERTIES(TQMNamedObject, VORN_PROPERTY(name, &TQMNamedObject::name, &TQMNamedObject::setName),
                VORN_PROPERTY(rank, &TQMNamedObject::rank, &TQMNamedObject::setRank),
                VORN_PROPERTY(rankPath, &TQMNamedObject::rankPath, &TQMNamedObject::setRankPath),
                VORN_READONLY_PROPERTY(hierarchicalName, &TQMNamedObject::hierarchicalName),
                VORN_PROPERTY(noteXMLElement, &TQMNamedObject::noteXMLElement, &TQMNamedObject::setNoteXMLElement),
                VORN_PROPERTY(plainTextNote, &TQMNamedObject::plainTextNote, &TQMNamedObject::setPlainTextNote),
                VORN_READONLY_PROPERTY(noteExists, &TQMNamedObject::noteExists))

void TQMNamedObjectClassOperations::addDerivedPropertyNames_withEntity(NSMutableSet* names, VYVEntity* entity) {
    TQMObjectClassOperations::addDerivedPropertyNames_withEntity(names, entity);
    names->addObject(TQMRankPathKey);
    names->addObject(TQMHierarchicalNameKey);
}

void TQMNamedObjectClassOperations::computeNonDateModifyingPropertyNameSet_withEntity(NSMutableSet* names,
                                                                                     VYVEntity* entity) {
    TQMObjectClassOperations::computeNonDateModifyingPropertyNameSet_withEntity(names, entity);
    // Reordering does not count as an edit of the object itself; willUpdate passes the date to the
    // container instead.
    names->addObject(TQMRankKey);
}

bool TQMNamedObject::hasManagedProperty(NSString* name) {
    return TQMDatedObject::hasManagedProperty(name) || (name && name->isEqualToString(TQMNoteXMLElementKey));
}

id TQMNamedObject::name() { return VYVObjectGetPrimitiveValueForKey(this, TQMNameKey); }

void TQMNamedObject::setName(NSString* name) {
    // An equal name stops here and starts no renewal.
    if (VYVObjectSetPrimitiveValueIfChanged(this, TQMNameKey, name, nullptr))
        updateLocalTransientHierarchyAttributes();
}

id TQMNamedObject::rank() { return TQMPrimitiveValue(this, TQMRankKey); }

void TQMNamedObject::setRank(NSNumber* rank) {
    if (VYVObjectSetPrimitiveValueIfChanged(this, TQMRankKey, rank, nullptr))
        rankChanged();
}

id TQMNamedObject::rankPath() { return VYVObjectGetPrimitiveValueForKey(this, TQMRankPathKey); }

void TQMNamedObject::setRankPath(TQMIndexPath* rankPath) {
    // A path equal to the stored one does not travel on to the contents, which ends the renewal
    // early where nothing moved.
    if (VYVObjectSetPrimitiveValueIfChanged(this, TQMRankPathKey, rankPath, nullptr))
        updateContentsTransientHierarchyAttributes();
}

// Made when asked: kept in every object, the names of a deep chain of containers would cost the
// square of its depth.
id TQMNamedObject::hierarchicalName() { return computedHierarchicalName(); }

// Must be overridden: the path, the chain and the hierarchical name call it. A subclass may answer
// null or an object that is not a TQMNamedObject, and the object then counts as a top one.
NSObject* TQMNamedObject::rankContainer() { KZRaiseAbstract(this, "rankContainer"); }

Ref<NSData> TQMNamedObjectClassOperations::opaqueXMLDataFromPlainText_whitespaceBehavior(NSString*,
                                                                                       TQXMLWhitespaceBehavior*) {
    KZRaiseAbstract(TQMNamedObject::classObject(), "opaqueXMLDataFromPlainText:whitespaceBehavior:");
}

Ref<NSString> TQMNamedObject::displayStringForEmptyName() { return NS("UNLOCALIZED EMPTY NAME STRING"); }

Ref<NSString> TQMNamedObject::name_orDisplayStringForEmptyName() {
    id value = name();
    auto* text = cast<NSString>(value.get());
    return text && text->length() > 0 ? Ref<NSString>(text) : displayStringForEmptyName();
}

// Nearest container first, outermost last. The walk ends at null, at a container of another class,
// or at one already seen, so a cycle still gives a finite chain.
Ref<NSArray> TQMNamedObject::rankContainerChain() {
    Ref<NSMutableArray> chain = NSMutableArray::array();
    TQMVisitedSet<NSObject> seen(this);
    NSObject* container = rankContainer();
    while (auto* named = cast<TQMNamedObject>(container)) {
        if (!seen.insert(named))
            break;
        chain->addObject(named);
        container = named->rankContainer();
    }
    return chain;
}

namespace {

// Unsigned arithmetic: the wrap is what maps the signed range onto the unsigned one.
uint32_t rankIndexOf(TQMNamedObject* object) {
    // A missing rank counts as 0. Rank -1 becomes 2147483647, 0 becomes 2147483648 and 7 becomes
    // 2147483655, so unsigned order matches signed order.
    id value = object->rank();
    auto* number = cast<NSNumber>(value.get());
    return static_cast<uint32_t>(number ? number->intValue() : 0) + (uint32_t(1) << 31);
}

}  // namespace

Ref<TQMIndexPath> TQMNamedObject::_computeRankPath() {
    auto* container = cast<TQMNamedObject>(rankContainer());
    if (!container)
        return TQMIndexPath::indexPathWithIndex(rankIndexOf(this));
    // A container whose path is current holds every rank above it: the object's path extends it
    // and shares it, so a deep chain costs one step and one index per object. Round a cycle the
    // container's path already passes through the object, and extending it would lengthen the
    // path at every renewal: the walk up ends at the repeat instead.
    auto* context = cast<TQMEditingContext>(editingContext());
    // The short way is closed when the container is a fault, when its own renewal is pending and
    // its path may be old, or when the object lies on a cycle.
    if (!container->isFault() && !(context && context->hierarchyRenewalIsPending(container)) &&
        !isOnRankContainerCycle()) {
        id above = container->rankPath();
        if (auto* path = cast<TQMIndexPath>(above.get()))
            return path->indexPathByAddingIndex(rankIndexOf(this));
    }
    // The long way collects the containers and builds the path from the outermost inwards. For
    // rank 2 in a top container of rank 1, the result is 2147483649, 2147483650.
    Ref<NSArray> chain = rankContainerChain();
    Ref<TQMIndexPath> path;
    for (NSUInteger i = chain->count(); i-- > 0;) {
        auto* above = static_cast<TQMNamedObject*>(chain->objectAtIndex(i));
        path = path ? path->indexPathByAddingIndex(rankIndexOf(above)) : TQMIndexPath::indexPathWithIndex(rankIndexOf(above));
    }
    return path ? path->indexPathByAddingIndex(rankIndexOf(this)) : TQMIndexPath::indexPathWithIndex(rankIndexOf(this));
}

Ref<NSString> TQMNamedObject::computedHierarchicalName() {
    Ref<NSString> own = name_orDisplayStringForEmptyName();
    if (!cast<TQMNamedObject>(rankContainer()))
        return own;
    // Walk the chain without recursion so that a cycle of containers ends.
    Ref<NSArray> chain = rankContainerChain();
    // For containers Home, then Garden, around an object named Roses, and a slash as separator,
    // the result is Home/Garden/Roses. A setting that is not text adds nothing between the names.
    id separator = valueForSetting(TQMNamedObjectHierarchicalNameSeparatorSetting);
    auto* separatorText = cast<NSString>(separator.get());
    Ref<NSMutableString> result = NSMutableString::string();
    for (NSUInteger i = chain->count(); i-- > 0;) {
        auto* ancestor = static_cast<TQMNamedObject*>(chain->objectAtIndex(i));
        result->appendString(ancestor->name_orDisplayStringForEmptyName());
        if (separatorText)
            result->appendString(separatorText);
    }
    result->appendString(own);
    return result;
}

bool TQMNamedObject::updateLocalTransientHierarchyAttributes() {
    // False tells the caller that a fault was left untouched; the other exits answer true, even
    // when the context takes the renewal over.
    if (isFault())
        return false;
    auto* context = cast<TQMEditingContext>(editingContext());
    if (context && (context->awakesWithObjectBeingRenewed(this) || context->deferHierarchyRenewal(this)))
        return true;
    // A path extends its container's, so a cycle of containers would bring the renewal round to
    // an object whose renewal is under way, with a longer path each time: it ends there.
    static thread_local std::unordered_set<TQMNamedObject*> renewing;
    // A failed insert means that this object is already being renewed further up the call stack of
    // this thread.
    if (!renewing.insert(this).second)
        return true;
    // Takes the object out of the set on every way out, an exception included; one left behind
    // would be refused renewal on this thread from then on.
    struct Leave {
        TQMNamedObject* object;
        ~Leave() { renewing.erase(object); }
    } leave{this};
    setRankPath(_computeRankPath());
    return true;
}

// This class passes nothing on to contents; it just reports whether the object is loaded.
bool TQMNamedObject::updateContentsTransientHierarchyAttributes() { return !isFault(); }

void TQMNamedObject::rankChanged() { updateLocalTransientHierarchyAttributes(); }

NSComparisonResult TQMNamedObject::compareByHierarchicalName(TQMNamedObject* other) {
    id mine = hierarchicalName();
    id theirs = other ? other->hierarchicalName() : nullptr;
    auto* a = cast<NSString>(mine.get());
    auto* b = cast<NSString>(theirs.get());
    // Null sorts before text, and two nulls are equal.
    if (!a || !b)
        return a == b ? NSOrderedSame : (a ? NSOrderedDescending : NSOrderedAscending);
    return a->compare(b);
}

void TQMNamedObject::setDefaultAttributeValues() {
    TQMDatedObject::setDefaultAttributeValues();
    auto* context = cast<TQMEditingContext>(editingContext());
    // While a document is being read the defaults start no renewal; awakeFromUnarchive hands the
    // object to the context instead.
    if (!context || !context->isReadingDocument())
        updateLocalTransientHierarchyAttributes();
}

void TQMNamedObject::awakeFromFetch() {
    TQMDatedObject::awakeFromFetch();
    updateLocalTransientHierarchyAttributes();
}

void TQMNamedObject::awakeFromUnarchive() {
    TQMDatedObject::awakeFromUnarchive();
    if (auto* context = cast<TQMEditingContext>(editingContext()))
        context->renewHierarchyAttributesOfAwakingObject(this);
    else
        updateLocalTransientHierarchyAttributes();
}

void TQMNamedObject::willTurnIntoFault() {
    // Done before the object becomes a fault, so that the context is not left with a pending
    // renewal for it.
    if (auto* context = cast<TQMEditingContext>(editingContext()))
        context->dropHierarchyRenewal(this);
    TQMDatedObject::willTurnIntoFault();
}

void TQMNamedObject::willSave() {
    // An object that is saved gets at least an empty name; a deleted one is left as it is.
    if (!isDeleted() && !name())
        setName(NS(""));
    TQMDatedObject::willSave();
}

void TQMNamedObject::willUpdate() {
    TQMDatedObject::willUpdate();
    // rank does not move the object's own date, so the container records the reordering. Without a
    // rank change since the last save nothing is passed up.
    if (!hasChangedKeySinceLastSave(TQMRankKey))
        return;
    if (auto* container = cast<TQMDatedObject>(rankContainer()))
        container->takeDateModifiedFromSaveDate();
}
