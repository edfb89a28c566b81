#pragma once
// A dated object with a name, a note and a rank among its siblings, the transient rank path kept
// from its rank container's, and the hierarchical name made from the containers' names when
// asked. Tasks, contexts and folders are named.
#include "model/TQMDatedObject.h"

class NSData;
class TQMIndexPath;
class TQXMLElement;
class TQXMLWhitespaceBehavior;

class TQMNamedObjectClassOperations : public TQMObjectClassOperations {
public:
    // Adds the transient "rankPath" and "hierarchicalName".
    void addDerivedPropertyNames_withEntity(NSMutableSet* names, VYVEntity* entity) override;
    // Adds "rank": re-ordering siblings leaves their modification dates alone.
    void computeNonDateModifyingPropertyNameSet_withEntity(NSMutableSet* names, VYVEntity* entity) override;
    // Note data made from plain text. No class of the model makes notes this way: asking for it
    // reports the missing operation and stops.
    virtual Ref<NSData> opaqueXMLDataFromPlainText_whitespaceBehavior(NSString* text,
                                                                    TQXMLWhitespaceBehavior* whitespaceBehavior);
};

class TQMNamedObject : public TQMDatedObject {
    VORN_DECLARE_CLASS(TQMNamedObject)
public:
    // The entity's properties and "noteXMLElement".
    bool hasManagedProperty(NSString* name) override;

    id name();
    // Stores only a different value, then renews the hierarchy attributes.
    void setName(NSString* name);
    id rank();
    // Stores only a different value, then rankChanged.
    void setRank(NSNumber* rank);
    id rankPath();
    void setRankPath(TQMIndexPath* rankPath);
    // computedHierarchicalName, made at each call.
    id hierarchicalName();

    // The object among whose children this one is ranked; each named class answers its own.
    virtual NSObject* rankContainer();
    // Whether walking up the rank containers comes back to the object (two devices' moves can
    // leave such a cycle until the summary pass breaks it).
    virtual bool isOnRankContainerCycle() { return false; }
    // The placeholder shown for an empty name.
    virtual Ref<NSString> displayStringForEmptyName();
    // The names of the rank containers and the object joined by the separator setting.
    virtual Ref<NSString> computedHierarchicalName();
    Ref<NSString> name_orDisplayStringForEmptyName();
    // The ranks from the top container down, each as rank + 2^31 so that signed ranks order as
    // unsigned indexes: the container's current path extended, else walked up to the top.
    Ref<TQMIndexPath> _computeRankPath();
    // False for a fault; else renews "rankPath", or leaves it to the renewal the context has
    // pending.
    virtual bool updateLocalTransientHierarchyAttributes();
    // Renews what is below the object in memory; false when there is nothing loaded to renew.
    virtual bool updateContentsTransientHierarchyAttributes();
    virtual void rankChanged();
    NSComparisonResult compareByHierarchicalName(TQMNamedObject* other);
    // "<Class:address - key 'name'>", with "DELETED OR INVALIDATED" or "FAULT" for the name.
    Ref<NSString> shortDescription() override;

    // The chain of rank containers above the object, nearest first, ending at a repeated object
    // so that a cycle of containers left by two devices' moves cannot trap the walk.
    Ref<NSArray> rankContainerChain();

    void setDefaultAttributeValues() override;
    void awakeFromFetch() override;
    void awakeFromUnarchive() override;
    void willSave() override;
    // A fault has nothing loaded to renew: a renewal noted for the object is dropped (its next
    // fill renews it as it awakes).
    void willTurnIntoFault() override;
    // Re-ordering children counts as a change of their container.
    void willUpdate() override;

    // Notes: stored as "noteXMLData", the bytes of one "text" element of the note archive.
    static NSString* opaqueNoteXMLDataKey();
    static NSString* notePlainTextKey();
    // The element written as a fragment, or null (logged) when it cannot be written.
    static Ref<NSData> opaqueXMLDataFromTextXMLElement_whitespaceBehavior(TQXMLElement* textElement,
                                                                        TQXMLWhitespaceBehavior* whitespaceBehavior);
    // A note of the text alone with its links marked, or null for empty text. The owner's
    // attachments are not added.
    static Ref<TQXMLElement> xmlElementFromPlainText_owner_whitespaceBehavior(NSString* text, NSObject* owner,
                                                                            TQXMLWhitespaceBehavior* whitespaceBehavior);
    // The note of the text (lines, links), a paragraph per attachment and one per kept element;
    // null when all three are empty.
    static Ref<TQXMLElement> noteElementFromPlainText_attachments_otherElements_whitespaceBehavior(
        NSString* text, NSArray* attachments, NSArray* otherElements, TQXMLWhitespaceBehavior* whitespaceBehavior);

    // The note's "text" element, or null for no data; data that is not a well-formed note of at
    // most 64 levels, or that needs a document type or entities, reads as no note (logged).
    static Ref<TQXMLElement> noteXMLElementFromData_whitespaceBehavior(NSData* data,
                                                                      TQXMLWhitespaceBehavior* whitespaceBehavior);
    id noteXMLElement();
    // Deletes the attachments the new note no longer refers to, then stores the note's bytes.
    void setNoteXMLElement(TQXMLElement* element);
    void setNoteXMLData(NSData* data);
    // The note's text trimmed, or null when that leaves nothing.
    id plainTextNote();
    // Keeps the note's attachments and other attachment elements: new text never deletes files.
    void setPlainTextNote(NSString* text);
    // With either list asked for, both are filled: the attachments in the order the note refers to
    // them, then those it does not refer to; and the cells that refer to no attachment.
    Ref<NSString> plainTextNoteAndEmbeddedAttachments_otherAttachmentElements(Ref<NSArray>* outAttachments,
                                                                           Ref<NSArray>* outOtherElements);
    void setPlainTextNote_attachments_otherAttachmentElements(NSString* text, NSArray* attachments,
                                                              NSArray* otherElements);
    // Null without note data; else the start of the plain text, at least the length when the note
    // is that long, read without parsing the whole note.
    Ref<NSString> plainTextNotePrefixOfLength(NSUInteger length);
    bool noteExists();
    bool nameOrNoteMatchesSearchFilter(NSString* filter);
    virtual NSObject* noteOwner();
    // The store's readable or compact behaviour, as it writes its transactions; the readable one
    // for an object without a store.
    virtual TQXMLWhitespaceBehavior* whitespaceBehaviorForNote();

    // A change of "noteXMLData" is also a change of the keys derived from it.
    void willChangeValueForKey(NSString* key) override;
    void didChangeValueForKey(NSString* key) override;
};
