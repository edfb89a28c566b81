#pragma once
// A model object with an identifier, the dates it was added and last materially modified, and
// the ordinal of its insertion among the objects inserted between two saves. Every entity but
// "ProjectInfo" is dated. Dated objects can be named by links of the form
// "vornix://<file>/<type>/<identifiers>?search=<text>".
#include "model/TQMObject.h"

class NSURL;

class TQMDatedObject : public TQMObject {
    VORN_DECLARE_CLASS(TQMDatedObject)
public:
    static NSString* urlScheme();
    // The type word of links to objects of the class.
    virtual NSString* urlType();
    // The path, the type, the identifiers and the search text are escaped, so "#", "&", "?", "%"
    // and spaces in them survive.
    static Ref<NSURL> urlForPersistentIdentifiers_type_inFile_search(NSArray* identifiers, NSString* type,
                                                                     NSString* filePath, NSString* search);
    // The identifiers of the objects of the first object's class (or its subclasses), last
    // object first.
    static Ref<NSURL> urlForObjects_inFile(NSArray* objects, NSString* filePath);
    Ref<NSURL> urlInFile(NSString* filePath);

    NSString* persistentIdentifier();
    // The copy taken at deletion when there is one, else the stored value.
    id dateAdded();
    id creationOrdinal();
    id dateModified();
    void setDateModified(NSDate* date);
    virtual void dateModifiedChanged();
    // Whether a save should stamp "dateModified": some property outside the non-date-modifying
    // set changed.
    virtual bool shouldChangeDateModified() { return VYVObject::shouldChangeDateModified(); }
    // Stamps "dateModified" with the save date unless this save has set it already.
    void takeDateModifiedFromSaveDate();

    void setDefaultAttributeValues() override;
    void willInsert() override;
    void willUpdate() override;
    void willDelete() override;
    void prepareForDeletion() override;

private:
    Ref<NSDate> _deletionDateAdded;
    id _deletionCreationOrdinal;
};
