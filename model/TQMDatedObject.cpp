/*
 * Builds the links that name model objects and looks after the dates and the insertion ordinal
 * that an object carries. The link for one object goes through the one for an array, which
 * collects identifiers and hands them to the general builder, where the parts are escaped and
 * joined. The insert and update hooks take their dates from the editing context and do nothing
 * unless it wants save dates set and has one. Deletion copies the added date and the ordinal
 * aside, and their getters prefer those copies.
 */
#include "model/TQMDatedObject.h"

#include <cstring>
#include <string>

#include "foundation/Base/KZProgrammerErrors.h"
#include "model/TQMEditingContext.h"
#include "model/TQMLoadedSlot.h"
#include "model/TQMModelKeys.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/KeyValueCoding.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSMutableString.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/Foundation/NSURL.h"

VORN_DEFINE_CLASS(TQMDatedObject, TQMObject)
VORN_PROPERTIES(TQMDatedObject, VORN_PROPERTY(dateModified, &TQMDatedObject::dateModified, &TQMDatedObject::setDateModified))

namespace {

// Percent-escapes the UTF-8 bytes of the text outside the unreserved characters and the extra
// characters that the part allows.
Ref<NSString> escaped(NSString* text, const char* allowed) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // The loop goes over UTF-8 bytes, not characters, so one character can give several escapes:
    // "é" is the bytes C3 A9 and becomes "%C3%A9". The bytes are unsigned so that the shift below
    // gives an index from 0 to 15.
    for (unsigned char c : std::string(text->UTF8String())) {
        // The test of c itself is needed because strchr also finds the terminating zero of the
        // allowed list.
        bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '.' || c == '_' || c == '~' || (c < 0x80 && c && std::strchr(allowed, c));
        if (keep) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return NSString::stringWithUTF8String(out.c_str());
}

}  // namespace

NSString* TQMDatedObject::urlScheme() { return NS("vornix"); }

// A class whose objects are to be named by links must override this, since urlForObjects_inFile
// asks the first object for it.
NSString* TQMDatedObject::urlType() { KZRaiseAbstract(this, "urlType"); }

Ref<NSURL> TQMDatedObject::urlForPersistentIdentifiers_type_inFile_search(NSArray* identifiers, NSString* type,
                                                                          NSString* filePath, NSString* search) {
    Ref<NSString> path = filePath ? stringByStandardizingPath(stringByExpandingTildeInPath(filePath)) : Ref<NSString>(NS(""));
    Ref<NSMutableString> text = NSMutableString::string();
    text->appendString(urlScheme());
    text->appendString(NS("://"));
    text->appendString(escaped(path, "/"));
    // The type and the identifiers go in together or not at all; if either is missing or empty,
    // the link names just the file.
    if (identifiers && identifiers->count() > 0 && type && type->length() > 0) {
        text->appendString(NS("/"));
        text->appendString(escaped(type, ""));
        text->appendString(NS("/"));
        for (NSUInteger i = 0; i < identifiers->count(); ++i) {
            // The separating comma is written as it is, while a comma inside an identifier is
            // escaped to "%2C", so the list can be split without doubt.
            if (i > 0)
                text->appendString(NS(","));
            text->appendString(escaped(identifiers->objectAtIndex(i)->description(), ""));
        }
    }
    if (search && search->length() > 0) {
        text->appendString(NS("?search="));
        text->appendString(escaped(search, ""));
    }
    return NSURL::URLWithString(text);
}

Ref<NSURL> TQMDatedObject::urlForObjects_inFile(NSArray* objects, NSString* filePath) {
    // With no objects, or a first object that is not dated, there is no type to write and the link
    // names the file alone.
    auto* first = objects && objects->count() > 0 ? cast<TQMDatedObject>(objects->objectAtIndex(0)) : nullptr;
    if (!first)
        return urlForPersistentIdentifiers_type_inFile_search(nullptr, nullptr, filePath, nullptr);
    Ref<NSMutableArray> identifiers = NSMutableArray::array();
    // The index is tested before it is lowered, so the unsigned counter stops at 0 without
    // wrapping: three objects are visited as 2, 1, 0.
    for (NSUInteger i = objects->count(); i-- > 0;) {
        NSObject* object = objects->objectAtIndex(i);
        // The class test has to come before the static cast, which relies on it; objects of other
        // classes are left out of the link.
        if (object->isKindOfClass(first->objectClass()))
            identifiers->addObject(static_cast<TQMDatedObject*>(object)->persistentIdentifier());
    }
    return urlForPersistentIdentifiers_type_inFile_search(identifiers, first->urlType(), filePath, nullptr);
}

Ref<NSURL> TQMDatedObject::urlInFile(NSString* filePath) {
    return urlForObjects_inFile(NSArray::arrayWithObjects({this}), filePath);
}

NSString* TQMDatedObject::persistentIdentifier() { return cast<NSString>(objectID()->primaryKey()); }

id TQMDatedObject::dateAdded() {
    if (_deletionDateAdded)
        return _deletionDateAdded;
    return VYVObjectGetPrimitiveValueForKey(this, TQMDateAddedKey);
}

id TQMDatedObject::creationOrdinal() {
    if (_deletionCreationOrdinal)
        return _deletionCreationOrdinal;
    return VYVObjectGetPrimitiveValueForKey(this, TQMCreationOrdinalKey);
}

id TQMDatedObject::dateModified() { return TQMPrimitiveValue(this, TQMDateModifiedKey); }

void TQMDatedObject::setDateModified(NSDate* date) {
    // Setting an equal date changes nothing and does not call the hook, so subclasses hear of real
    // changes only.
    if (VYVObjectSetPrimitiveValueIfChanged(this, TQMDateModifiedKey, date, nullptr))
        dateModifiedChanged();
}

void TQMDatedObject::dateModifiedChanged() {}

void TQMDatedObject::takeDateModifiedFromSaveDate() {
    VYVEditingContext* context = editingContext();
    if (!context || !context->shouldSetSaveDates() || !context->saveDate())
        return;
    // A new object keeps whatever date it has, while an updated one keeps its date only if the
    // date was changed since the last save.
    if (isInserted() && dateModified())
        return;
    if (isUpdated() && hasChangedKeySinceLastSave(TQMDateModifiedKey))
        return;
    setDateModified(context->saveDate());
}

void TQMDatedObject::setDefaultAttributeValues() {
    TQMObject::setDefaultAttributeValues();
    // The ordinal comes from a counter in the editing context, so an object in another kind of
    // context, or in none, gets none here.
    if (auto* context = cast<TQMEditingContext>(editingContext()))
        setPrimitiveValue_forKey(NSNumber::numberWithUnsignedInt(context->nextCreationOrdinal()), TQMCreationOrdinalKey);
}

void TQMDatedObject::willInsert() {
    TQMObject::willInsert();
    VYVEditingContext* context = editingContext();
    if (!context || !context->shouldSetSaveDates() || !context->saveDate())
        return;
    // Dates that were set before the insertion are kept; the save date just fills the gaps.
    if (!VYVObjectGetPrimitiveValueForKey(this, TQMDateAddedKey))
        setValue_forKey(context->saveDate(), TQMDateAddedKey);
    if (!dateModified())
        setDateModified(context->saveDate());
}

void TQMDatedObject::willUpdate() {
    TQMObject::willUpdate();
    VYVEditingContext* context = editingContext();
    if (!context || !context->shouldSetSaveDates() || !context->saveDate())
        return;
    // A date set by hand since the last save wins over the stamp, and a change that does not count
    // as a modification leaves the date alone.
    if (hasChangedKeySinceLastSave(TQMDateModifiedKey) || !shouldChangeDateModified())
        return;
    setDateModified(context->saveDate());
}

void TQMDatedObject::willDelete() {
    // The copies are taken before the superclass goes on with the deletion, while the stored
    // values can still be read.
    _deletionDateAdded = cast<NSDate>(VYVObjectGetPrimitiveValueForKey(this, TQMDateAddedKey));
    _deletionCreationOrdinal = VYVObjectGetPrimitiveValueForKey(this, TQMCreationOrdinalKey);
    TQMObject::willDelete();
}

void TQMDatedObject::prepareForDeletion() {
    // The value is thrown away: the read is there to make a fault load before its deletion is
    // prepared, so that willDelete has values to copy.
    if (isFault())
        (void)VYVObjectGetPrimitiveValueForKey(this, TQMDateAddedKey);
    TQMObject::prepareForDeletion();
}
