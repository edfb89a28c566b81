/*
 * Finds and stores perspectives in the database of one editing context, with the table of
 * registered built-ins behind it. A lookup tries the stored object first; if there is none, a
 * registered value is inserted as a new object, so reading through this class can add unsaved
 * objects to the context. Listing runs that lookup for each registered identifier before it
 * fetches, then filters and sorts in memory. Both places that write a value set _announcedKey
 * around the write and clear it afterwards, and the stored perspective can ask for it through
 * isAnnouncingChangeForKey.
 */
#include "model/TQMPerspectiveWrapper.h"

#include "foundation/Base/NSError+KZExtensions.h"
#include "model/TQMEditingContext.h"
#include "model/TQMModelKeys.h"
#include "model/TQMPerspective.h"
#include "model/TQMSettingWrapper.h"
#include "object-database/VYVDatabase.h"
#include "object-database/VYVEntity+VYVEditingContext.h"
#include "object-database/VYVFetchRequest.h"
#include "object-database/VYVModel.h"
#include "object-database/VYVPredicateBuilding.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSNull.h"

VORN_DEFINE_CLASS(TQMPerspectiveWrapper, TQObject)

Ref<TQMPerspectiveWrapper> TQMPerspectiveWrapper::perspectiveWrapperForEditingContext(TQMEditingContext* editingContext) {
    // The context is set right after construction, because every database path returns early or
    // empty without it.
    Ref<TQMPerspectiveWrapper> wrapper = make<TQMPerspectiveWrapper>();
    wrapper->_initWithEditingContext(editingContext);
    return wrapper;
}

void TQMPerspectiveWrapper::_initWithEditingContext(TQMEditingContext* editingContext) { _editingContext = editingContext; }

bool TQMPerspectiveWrapper::hasBuiltinPerspectiveWithId(NSString* identifier) {
    return TQMPerspective::registeredValueForIdentifier(identifier) != nullptr;
}

// Looks in the database alone and inserts nothing, which makes it the right call for questions
// that must not change the context.
TQMPerspective* TQMPerspectiveWrapper::storedPerspectiveForKey(NSString* identifier) {
    if (!_editingContext || !identifier)
        return nullptr;
    Ref<NSError> error;
    id found = _editingContext->fetchObjectWithPrimaryKey_entityName_error(identifier, TQMPerspectiveEntityName, &error);
    // A plain miss leaves the error empty and is normal for a built-in not used yet, so a warning
    // is logged just for a real failure. The caller gets null in both cases.
    if (!found && error)
        NSLog(NS("TQMPerspectiveWrapper: Warning: %@: Failed to look up perspective in database: %@"), identifier,
              toPropertyList(error));
    // The context keeps its registered objects, so the borrowed pointer stays valid.
    return cast<TQMPerspective>(found.get());
}

TQMPerspective* TQMPerspectiveWrapper::perspectiveForKey(NSString* identifier) {
    if (TQMPerspective* stored = storedPerspectiveForKey(identifier))
        return stored;
    id builtin = TQMPerspective::registeredValueForIdentifier(identifier);
    if (!builtin || !_editingContext)
        return nullptr;
    Ref<VYVObject> inserted = VYVEntity_VYVEditingContext::insertNewObjectForEntityForName_inEditingContext_primaryKey(
        TQMPerspectiveEntityName, _editingContext, identifier);
    auto* perspective = cast<TQMPerspective>(inserted.get());
    if (perspective) {
        // No change notice is sent here, yet the key is marked while the registered value is
        // written, so the first read of a built-in does not look like an edit to observers of that
        // identifier.
        _announcedKey = identifier;
        perspective->setValue(builtin);
        _announcedKey = nullptr;
    }
    return perspective;
}

Ref<NSArray> TQMPerspectiveWrapper::perspectivesMatchingPredicate(NSPredicate* predicate) {
    Ref<NSMutableArray> listed = NSMutableArray::array();
    if (!_editingContext)
        return listed;
    // Asking for each built-in inserts those the database lacks. This has to come before the
    // fetch, which also returns unsaved objects; otherwise an unused built-in would be absent from
    // the list.
    Ref<NSArray> builtins = TQMPerspective::registeredPerspectives()->allKeys();
    for (NSObject* identifier : *builtins)
        perspectiveForKey(cast<NSString>(identifier));

    Ref<VYVFetchRequest> request = make<VYVFetchRequest>();
    request->setEntity(_editingContext->database()->model()->entityNamed(TQMPerspectiveEntityName));
    Ref<NSError> error;
    Ref<NSMutableArray> all = _editingContext->executeFetchRequest_error(request, &error);
    if (!all) {
        NSLog(NS("TQMPerspectiveWrapper: Warning: Failed to fetch perspectives: %@"), toPropertyList(error));
        return listed;
    }
    // The cast check here is what permits the unchecked casts in the comparator and in
    // perspectiveNamed.
    for (NSObject* object : *all) {
        auto* perspective = cast<TQMPerspective>(object);
        if (perspective && perspective->inContextMode())
            listed->addObject(perspective);
    }
    Ref<NSMutableArray> kept = predicate ? VYVFilterArrayWithPredicate(listed, predicate) : listed;

    id orderSetting = nullptr;
    if (TQMSettingWrapper* settings = _editingContext->settingWrapper())
        orderSetting = settings->objectForKey(NS("PerspectiveOrder"));
    // A setting that is missing or not an array gives null, and the list is then sorted by name
    // and identifier alone.
    auto* order = cast<NSArray>(orderSetting.get());
    auto position = [&](TQMPerspective* perspective) -> NSUInteger {
        NSUInteger index = order ? order->indexOfObject(perspective->persistentIdentifier()) : NSNotFound;
        return index;
    };
    // Identifiers absent from the setting get NSNotFound, a very large index, and so follow the
    // listed ones. With the order (userB, due), userB has 0, due has 1 and the rest tie and go on
    // to the name comparison.
    kept->sortUsingComparator([&](NSObject* a, NSObject* b) {
        auto* first = static_cast<TQMPerspective*>(a);
        auto* second = static_cast<TQMPerspective*>(b);
        NSUInteger firstPosition = position(first), secondPosition = position(second);
        if (firstPosition != secondPosition)
            return firstPosition < secondPosition ? NSOrderedAscending : NSOrderedDescending;
        NSString* firstName = first->name();
        NSString* secondName = second->name();
        // A perspective with a name precedes one without. If both lack a name the pointers are
        // equal, neither branch returns, and the identifier decides.
        if (firstName && secondName) {
            NSComparisonResult byName = firstName->compare(secondName);
            if (byName != NSOrderedSame)
                return byName;
        } else if (firstName != secondName) {
            return firstName ? NSOrderedAscending : NSOrderedDescending;
        }
        // The identifier breaks ties between equal names, so the order does not depend on the
        // order of the fetch.
        return first->persistentIdentifier()->compare(second->persistentIdentifier());
    });
    return kept;
}

// Searches the sorted list, so a perspective outside context mode is not found, and of several
// with the same name the first in the user's order wins. The match is exact, and each call fetches
// and sorts anew.
TQMPerspective* TQMPerspectiveWrapper::perspectiveNamed(NSString* name) {
    if (!name)
        return nullptr;
    Ref<NSArray> all = perspectives();
    for (NSObject* object : *all) {
        auto* perspective = static_cast<TQMPerspective*>(object);
        NSString* perspectiveName = perspective->name();
        if (perspectiveName && perspectiveName->isEqualToString(name))
            return perspective;
    }
    return nullptr;
}

id TQMPerspectiveWrapper::objectForKey(NSString* identifier) {
    TQMPerspective* perspective = perspectiveForKey(identifier);
    return perspective ? perspective->value() : nullptr;
}

void TQMPerspectiveWrapper::setObject_forKey(NSObject* value, NSString* identifier) {
    if (!identifier || !_editingContext)
        return;
    // This lookup must precede the marking of the key below, since inserting a built-in clears
    // _announcedKey at its end. An equal value returns before any notice is sent.
    TQMPerspective* perspective = perspectiveForKey(identifier);
    if (perspective && VYVValuesAreEqual(perspective->value(), value))
        return;
    // The notices enclose both the insertion and the write, so observers get one change for the
    // identifier even when the object is new.
    willChangeValueForKey(identifier);
    _announcedKey = identifier;
    if (!perspective) {
        Ref<VYVObject> inserted = VYVEntity_VYVEditingContext::insertNewObjectForEntityForName_inEditingContext_primaryKey(
            TQMPerspectiveEntityName, _editingContext, identifier);
        perspective = cast<TQMPerspective>(inserted.get());
    }
    if (perspective)
        perspective->setValue(value);
    _announcedKey = nullptr;
    didChangeValueForKey(identifier);
}

id TQMPerspectiveWrapper::defaultObjectForKey(NSString* identifier) {
    return TQMPerspective::registeredValueForIdentifier(identifier);
}

// Works on the stored object without inserting a built-in. An object with no data, or with the
// null object as data, counts as default.
bool TQMPerspectiveWrapper::hasNonDefaultObjectForKey(NSString* identifier) {
    TQMPerspective* perspective = storedPerspectiveForKey(identifier);
    if (!perspective)
        return false;
    id stored = perspective->valueData();
    if (!stored || cast<NSNull>(stored.get()))
        return false;
    // Decoded values are compared, not bytes, so a built-in inserted unchanged is still default.
    // An identifier without a registered value has null as its default, so data that decodes to a
    // value counts as non-default.
    id decoded = TQMPerspective::propertyListForData(cast<NSData>(stored.get()), identifier);
    return !VYVValuesAreEqual(decoded, defaultObjectForKey(identifier));
}
