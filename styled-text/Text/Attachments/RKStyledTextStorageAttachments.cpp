/*
 * Matches the members of a directory wrapper with the identifiers that cells use. Writing sorts
 * the member names, registers each member's wrapper with the document and emits one element for
 * it; a cell's identifier is then looked up in that document by its wrapper. Reading fills a map
 * from identifier to name, and a lookup goes from identifier to name to member wrapper. The
 * registration happens while the list is appended, so that comes before writing the cells that
 * refer to it.
 */
#include "styled-text/Text/Attachments/RKStyledTextStorageAttachments.h"

#include <algorithm>

#include "foundation/XML/TQXMLCursor.h"
#include "foundation/XML/TQXMLDocument.h"
#include "platform/Foundation/Class.h"
#include "styled-text/Style/RKStyleStrings.h"

VORN_DEFINE_CLASS(RKStyledTextStorageAttachments, NSObject)

Ref<RKStyledTextStorageAttachments> RKStyledTextStorageAttachments::initByAppendingXML_forFileWrapper(
    TQXMLDocument* document, NSFileWrapper* mainFileWrapper) {
    Ref<RKStyledTextStorageAttachments> list = make<RKStyledTextStorageAttachments>();
    list->_mainFileWrapper = mainFileWrapper;
    NSDictionary* members = mainFileWrapper ? mainFileWrapper->fileWrappers() : nullptr;
    // The caller still gets a list, just an empty one, and the document is left without even an
    // empty element.
    if (!members || members->count() == 0)
        return list;
    std::vector<Ref<NSString>> names;
    for (const auto& entry : *members)
        names.push_back(cast<NSString>(entry.key.get()));
    // Sorting keeps the numbering from following the dictionary's order: "b.png" and "A.png"
    // become att1 and att0. Names that differ only in case compare equal and stay in the order the
    // dictionary gave them.
    std::stable_sort(names.begin(), names.end(), [](const Ref<NSString>& a, const Ref<NSString>& b) {
        return a->caseInsensitiveCompare(b) == NSOrderedAscending;
    });
    document->pushElement(xmlElementName());
    for (size_t index = 0; index < names.size(); ++index) {
        NSString* name = names[index];
        document->pushElement(NS("attachment"));
        Ref<NSString> offered = NSString::stringWithFormat(NS("att%lu"), NSUIntegerFromSize(index));
        // The registry mends an invalid identifier and replaces a taken one: what it answers is
        // what the cells will refer to.
        Ref<NSString> identifier = document->registerIdentifier_forObject(offered, members->objectForKey(name));
        document->setAttribute_string(NS("id"), identifier);
        document->setAttribute_string(NS("href"), name);
        // Filled while writing too, so a list just written can answer fileWrapperForIdentifier as
        // one read back does.
        list->_attachmentNameById->setObject_forKey(name, identifier);
        document->popElement();
    }
    document->popElement();
    return list;
}

Ref<RKStyledTextStorageAttachments> RKStyledTextStorageAttachments::initFromXML_mainFileWrapper(
    TQXMLCursor* cursor, NSFileWrapper* mainFileWrapper) {
    if (!cursor->name()->isEqualToString(xmlElementName()))
        RKStyleRaise(NSInvalidArgumentException, NS("Expected a '%@' element in the cursor, but got '%@' (path = '%@')"),
                     xmlElementName(), cursor->name(), cursor->currentPath().get());
    Ref<RKStyledTextStorageAttachments> list = make<RKStyledTextStorageAttachments>();
    list->_mainFileWrapper = mainFileWrapper;
    while (NSObject* child = cursor->nextChild()) {
        auto* element = cast<TQXMLElement>(child);
        // Children that are not elements, such as white space between the entries, are passed
        // over.
        if (!element)
            continue;
        if (!element->name()->isEqualToString(NS("attachment"))) {
            // The foreign child is opened first, so the cursor stands on it when it is rejected.
            // The rejection raises, so the code below sees only "attachment" elements.
            cursor->openElement();
            TQXMLRejectElement(cursor);
        }
        NSString* identifier = element->attributeNamed(NS("id"));
        NSString* href = element->attributeNamed(NS("href"));
        // An entry without an id or href is skipped silently; when an id occurs twice, the later
        // entry wins.
        if (identifier && href)
            list->_attachmentNameById->setObject_forKey(href, identifier);
    }
    return list;
}

NSString* RKStyledTextStorageAttachments::attachmentNameForId(NSString* identifier) const {
    return identifier ? cast<NSString>(_attachmentNameById->objectForKey(identifier)) : nullptr;
}

NSFileWrapper* RKStyledTextStorageAttachments::fileWrapperForIdentifier(NSString* identifier) {
    NSString* name = attachmentNameForId(identifier);
    // An unknown identifier, a list without a main wrapper and a wrapper without members all give
    // null, which the cell reader treats as having no file.
    if (!name || !_mainFileWrapper || !_mainFileWrapper->fileWrappers())
        return nullptr;
    return cast<NSFileWrapper>(_mainFileWrapper->fileWrappers()->objectForKey(name));
}

Ref<NSString> RKStyledTextStorageAttachments::identifierToWriteForFileWrapper_preferredIdentifier_document(
    NSFileWrapper* fileWrapper, NSString*, TQXMLDocument* document) {
    // Answered from the document and not from this list's map, so it must be the document the list
    // was appended to.
    return document->identifierForObject(fileWrapper);
}
