// Reading a transaction's contents and merging the contents of many transactions.
#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "file-store/Zip/YJUnzipArchive.h"
#include "foundation/XML/TQXMLDocument.h"
#include "foundation/XML/TQXMLElement.h"
#include "object-database/VYVEntity.h"
#include "object-database/VYVModel.h"
#include "object-database/VYVRelationship.h"
#include "platform/Foundation/NSLog.h"
#include "sync/XMLData/XMLDataErrors.h"
#include "sync/XMLData/XMLExporter.h"
#include "sync/XMLData/XMLImporter.h"
#include "sync/XMLData/XMLTransactionContentsLoader.h"
#include "sync/XMLData/XMLTransactionGraph.h"

namespace {

NSString* const ContentsEntryName = NS("contents.xml");

// The description is the same for all failures raised here; what went wrong is in the recovery
// suggestion, which is where callers have to look for it.
void fillContentsError(Ref<NSError>* outError, NSInteger code, NSString* suggestion) {
    KZFillError(outError, XMLDataErrorDomain, code,
                {{NSLocalizedDescriptionKey, XMLDataLocalizedString(NS("Unable to read document."))},
                 {NSLocalizedRecoverySuggestionErrorKey, suggestion}});
}

// A null URL is refused with the same error as a remote one, so callers may use the URL without a
// further check once this returns true.
bool isLocal(NSURL* url, Ref<NSError>* outError) {
    if (url && url->isFileURL())
        return true;
    fillContentsError(outError, XMLDataErrorUnreadableDocument,
                      XMLDataLocalizedString(NS("Only support loading documents that are local.")));
    return false;
}

// An element without "op" counts as an insert. The merge relies on this: it turns an update or a
// reference into an insert by taking the attribute away.
int32_t operationOf(TQXMLElement* element) {
    NSString* name = element->attributeNamed(NS("op"));
    return name ? XMLOperationNameTable()->enumForName(name) : XMLOperationInsert;
}

Ref<NSString> textOf(TQXMLElement* element) {
    NSArray* children = element ? element->children() : nullptr;
    // Elements without an added date share one empty text rather than each making their own.
    if (!children)
        return NS("");
    // Mostly one run of text, which is the answer as it stands.
    if (children->count() == 1)
        if (auto* string = cast<NSString>(children->objectAtIndex(0)))
            return string;
    // Reached with several children, or with one that is not text. Only the strings directly under
    // the element are joined; text inside child elements is left out.
    Ref<NSMutableString> text = NSMutableString::string();
    for (const id& child : *children)
        if (auto* string = cast<NSString>(child.get()))
            text->appendString(string);
    return text;
}

// What deleting an object does to the objects that refer to it, as the model's delete rules
// say: for the element that holds a reference (by its name) and the name of the referring child
// element, the rule of the referred-to side.
class DeleteRules {
public:
    // Only a to-one relationship with an inverse gives a rule, since it is the side written as a
    // reference inside the owner's element. If a "task" element refers to its "project" and the
    // project's relationship back to tasks cascades, the entry is _rules["task"]["project"] =
    // cascade, and deleting the project takes the task along. Without a model the table stays
    // empty and nothing cascades.
    explicit DeleteRules(XMLConfiguration* configuration) {
        VYVModel* model = configuration->model();
        if (!model)
            return;
        for (const auto& entry : *model->entitiesByName()) {
            auto* entity = cast<VYVEntity>(entry.value.get());
            NSString* ownerName = entity ? configuration->elementNameForEntityName(entity->name()) : nullptr;
            if (!ownerName)
                continue;
            for (const id& member : *entity->relationships()) {
                auto* relationship = cast<VYVRelationship>(member.get());
                VYVRelationship* inverse = relationship ? relationship->inverseRelationship() : nullptr;
                NSString* childName =
                    inverse ? configuration->elementNameForEntityName(relationship->destinationEntityName()) : nullptr;
                if (relationship->isToMany() || !childName)
                    continue;
                auto& rules = _rules[std::u16string(ownerName->characters())];
                // emplace leaves a rule that is already there alone, so a cascade found first
                // survives a milder rule found later, and the check below covers the opposite
                // order.
                auto [position, added] = rules.emplace(std::u16string(childName->characters()), inverse->deleteRule());
                // Of two references under one element name, the one that takes the object along wins.
                if (!added && inverse->deleteRule() == VYVDeleteRuleCascade)
                    position->second = VYVDeleteRuleCascade;
            }
        }
    }

    // Null when no rule is known for the name. The pointer leads into this object's own table, so
    // it must not outlive it.
    const std::map<std::u16string, int32_t>* rulesForOwner(NSString* ownerName) const {
        auto found = _rules.find(std::u16string(ownerName->characters()));
        return found == _rules.end() ? nullptr : &found->second;
    }

private:
    // Keyed by the characters, so that names match by content whichever string object carries
    // them.
    std::map<std::u16string, std::map<std::u16string, int32_t>> _rules;
};

// The elements taken so far, by identifier, with which elements refer to which identifier.
class MergeState {
public:
    // Both pointers are borrowed and must outlive this object. The dictionary may be null if the
    // caller does not want the mapping. The rules may be null only if deleteWithRules() is not
    // called, as applyRules() uses them unchecked.
    MergeState(NSMutableDictionary* elementIDToTransaction, const DeleteRules* rules)
        : _elementIDToTransaction(elementIDToTransaction), _rules(rules) {}

    TQXMLElement* elementForIdentifier(NSString* identifier) const {
        return cast<TQXMLElement>(_elements->objectForKey(identifier));
    }

    // Replaces whatever element the identifier had. References of the replaced element stay in
    // _referrers, so that index may name too many referrers; applyRules() settles the matter by
    // looking at the element as it is now.
    void take(NSString* identifier, TQXMLElement* element, XMLTransaction* transaction) {
        _elements->setObject_forKey(element, identifier);
        if (_elementIDToTransaction)
            _elementIDToTransaction->setObject_forKey(transaction, identifier);
        if (_referrers)
            recordReferences(identifier, element);
    }

    void remove(NSString* identifier) {
        _elements->removeObjectForKey(identifier);
        if (_elementIDToTransaction)
            _elementIDToTransaction->removeObjectForKey(identifier);
    }

    // Removes the object and, as deleting it from a store would, the referrers under a cascading
    // relationship too. Other references to it stay as they are written: a reader resolves a
    // reference to an object without an element as none, so that every element is read as it
    // stands, the same as a transaction applied by itself is. Referrers that come in later
    // transactions are untouched.
    void deleteWithRules(NSString* identifier) {
        // Must come before the lookups below, which need the index; from here on take() keeps it
        // up to date.
        if (!_referrers)
            indexReferences();
        // Objects can refer to each other in a circle. If a and b cascade to one another, deleting
        // a queues b, b queues a again, and the second a is skipped here, which ends the loop.
        Ref<NSMutableSet> visited = NSMutableSet::set();
        std::vector<Ref<NSString>> work{identifier};
        while (!work.empty()) {
            Ref<NSString> current = work.back();
            work.pop_back();
            if (visited->containsObject(current))
                continue;
            visited->addObject(current);
            remove(current);
            // Looked up even if the identifier had no element, so deleting an object that was only
            // referred to still takes its cascading referrers.
            auto* referrers = cast<NSMutableSet>(_referrers->objectForKey(current));
            if (!referrers)
                continue;
            // Copied out first, because the next line may destroy the set that the plain pointer
            // leads to.
            Ref<NSArray> referrerIdentifiers = referrers->allObjects();
            // Forgetting the referrers loses nothing: one that stays has no cascading reference to
            // this object, and one that is taken again is recorded anew by take().
            _referrers->removeObjectForKey(current);
            for (const id& referrer : *referrerIdentifiers) {
                auto* referrerIdentifier = cast<NSString>(referrer.get());
                // Null when the referrer was itself deleted earlier, as remove() does not clean
                // the index.
                TQXMLElement* element = elementForIdentifier(referrerIdentifier);
                if (element && applyRules(element, current))
                    work.push_back(referrerIdentifier);
            }
        }
    }

    // The order is that of the dictionary and means nothing; sortedElements() puts the elements in
    // order.
    Ref<NSArray> elements() const { return _elements->allValues(); }

private:
    // Most logs delete nothing: who refers to whom is gathered at the first delete, from the
    // elements taken until then, and kept up from there on.
    void indexReferences() {
        // Setting this also switches on the recording in take(), which tests it for null.
        _referrers = NSMutableDictionary::dictionary();
        for (const auto& entry : *_elements)
            recordReferences(cast<NSString>(entry.key.get()), cast<TQXMLElement>(entry.value.get()));
    }

    // The identifier recorded is that of the outermost element, however deep the reference sits:
    // for task "t" holding a "project" that holds a child with idref "f", the set of "f" gains
    // "t". A list of work replaces recursion, so deep nesting does not use up the stack.
    void recordReferences(NSString* identifier, TQXMLElement* element) {
        std::vector<TQXMLElement*> work{element};
        while (!work.empty()) {
            TQXMLElement* current = work.back();
            work.pop_back();
            if (!current->children())
                continue;
            for (const id& child : *current->children()) {
                auto* childElement = cast<TQXMLElement>(child.get());
                if (!childElement)
                    continue;
                // A child with "idref" is a reference and is not searched further; one without it
                // may contain references and is.
                if (NSString* referred = childElement->attributeNamed(NS("idref"))) {
                    auto* referrers = cast<NSMutableSet>(_referrers->objectForKey(referred));
                    if (!referrers) {
                        Ref<NSMutableSet> created = NSMutableSet::set();
                        _referrers->setObject_forKey(created, referred);
                        referrers = created;
                    }
                    referrers->addObject(identifier);
                } else {
                    work.push_back(childElement);
                }
            }
        }
    }

    // Whether one of the element's references to the identifier cascades, so that the element
    // goes too.
    bool applyRules(TQXMLElement* element, NSString* identifier) {
        // An element paired with the rules for its name, since the same child name can follow
        // different rules under different owners.
        struct Owner {
            TQXMLElement* element;
            const std::map<std::u16string, int32_t>* rules;
        };
        // The outermost element is searched even when it has no rules of its own, because a child
        // nested in it may have some. That is why the rules are tested for null below.
        std::vector<Owner> work{{element, _rules->rulesForOwner(element->name())}};
        bool cascades = false;
        while (!work.empty()) {
            Owner owner = work.back();
            work.pop_back();
            if (!owner.element->children())
                continue;
            for (const id& child : *owner.element->children()) {
                auto* childElement = cast<TQXMLElement>(child.get());
                if (!childElement)
                    continue;
                NSString* referred = childElement->attributeNamed(NS("idref"));
                if (!referred) {
                    // A nested child whose name has no rules is not entered, so a reference below
                    // it does not cascade even though recordReferences() has indexed it.
                    if (const auto* nested = _rules->rulesForOwner(childElement->name()))
                        work.push_back({childElement, nested});
                    continue;
                }
                // The element may refer to many objects, and the index may be out of date; only a
                // reference to the deleted identifier counts.
                if (!owner.rules || !referred->isEqualToString(identifier))
                    continue;
                auto rule = owner.rules->find(std::u16string(childElement->name()->characters()));
                if (rule != owner.rules->end() && rule->second == VYVDeleteRuleCascade)
                    cascades = true;
            }
        }
        return cascades;
    }

    // Holds on to the elements themselves, as the document they were read from may be let go as
    // soon as its transaction is merged.
    Ref<NSMutableDictionary> _elements = NSMutableDictionary::dictionary();
    // Maps a referred-to identifier to the set of identifiers of the elements that refer to it;
    // null until the first delete.
    Ref<NSMutableDictionary> _referrers;
    NSMutableDictionary* _elementIDToTransaction;
    const DeleteRules* _rules;
};

// What sorting compares, fetched once per element instead of at each comparison. The plain
// pointers belong to the elements being sorted, which must stay alive meanwhile; the added text is
// held because textOf() may have made it anew.
struct SortKey {
    NSUInteger namePosition;
    bool isDelete;
    Ref<NSString> added;
    int32_t order;
    NSString* identifier;
    TQXMLElement* element;
};

// Compares deletes, name position, added text, order and identifier, in that sequence. Identifiers
// are unique among the merged elements, so no two keys tie, and the result does not depend on the
// order they arrive in, although std::sort does not keep ties in place.
bool sortsBefore(const SortKey& a, const SortKey& b) {
    if (a.isDelete != b.isDelete)
        return b.isDelete;
    if (a.namePosition != b.namePosition)
        return a.namePosition < b.namePosition;
    // Compared as characters, not as dates; an element without an added date has empty text and
    // comes before those with one.
    if (int byAdded = a.added->characters().compare(b.added->characters()))
        return byAdded < 0;
    if (a.order != b.order)
        return a.order < b.order;
    // Objects added at the same moment go by identifier, so every device writes them alike.
    return a.identifier->characters() < b.identifier->characters();
}

// The position of an element name among the configuration's; elements of one document share
// their name objects, so the last few answers are kept by address.
class NamePositions {
public:
    explicit NamePositions(NSArray* elementNames) : _elementNames(elementNames) {}

    // Matching by address is sound only while the names stay alive, which the elements being
    // sorted see to. A name that is equal but another object just costs a search and a slot.
    NSUInteger positionOf(NSString* name) {
        for (const Entry& entry : _recent)
            if (entry.name == name)
                return entry.position;
        NSUInteger position = _elementNames ? _elementNames->indexOfObject(name) : NSNotFound;
        // A name the configuration does not list goes behind all it does: with 12 names, 0 to 11,
        // it gets 12.
        if (position == static_cast<NSUInteger>(NSNotFound))
            position = _elementNames->count();
        // The slots are reused in turn, so the ninth name searched for overwrites the first.
        _recent[_next++ % _recent.size()] = {name, position};
        return position;
    }

private:
    struct Entry {
        NSString* name = nullptr;
        NSUInteger position = 0;
    };
    NSArray* _elementNames;
    std::array<Entry, 8> _recent{};
    size_t _next = 0;
};

// With deletesLast, deletes follow all other elements regardless of name; without it they are
// sorted like the rest.
Ref<NSArray> sortedElements(NSArray* elements, XMLConfiguration* configuration, bool deletesLast) {
    NamePositions positions(configuration->elementNames());
    std::vector<SortKey> keys;
    keys.reserve(elements->count());
    for (const id& member : *elements) {
        auto* element = cast<TQXMLElement>(member.get());
        auto* added = cast<TQXMLElement>(element->firstChildNamed(NS("added")));
        keys.push_back({positions.positionOf(element->name()),
                        deletesLast && operationOf(element) == XMLOperationDelete, textOf(added),
                        added ? added->integerValueForAttributeNamed_defaultValue(NS("order"), 0) : 0,
                        element->attributeNamed(NS("id")), element});
    }
    // Sorting positions moves less than sorting the keys.
    std::vector<uint32_t> order(keys.size());
    for (uint32_t index = 0; index < order.size(); ++index)
        order[index] = index;
    // Only the positions move: for keys c, a, b the order 0, 1, 2 becomes 1, 2, 0, and the
    // elements are then picked in that order.
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return sortsBefore(keys[a], keys[b]); });
    std::vector<id> sorted;
    sorted.reserve(order.size());
    for (uint32_t index : order)
        sorted.emplace_back(keys[index].element);
    return make<NSArray>(std::move(sorted));
}

// Returns false in every case, so that a function returning bool can fail with it in one
// statement.
bool failWithoutIdentifier(XMLTransaction* transaction, NSURL* documentURL, Ref<NSError>* outError) {
    fillContentsError(outError, XMLDataErrorUnreadableDocument,
                   NSString::stringWithFormat(
                       XMLDataLocalizedString(NS("Element without identifier found in transaction \"%@\" of \"%@\".")),
                       transaction->shortDescription(), documentURL));
    return false;
}

// One transaction after the root of a whole history. Within a transaction the first element of
// an identifier counts, as when the transaction is read by itself; its deletes come after its
// other elements, so that they reach what the transaction itself made refer to the deleted
// object, as reading the transaction by itself does.
bool mergeIntoWholeHistory(MergeState& state, NSArray* children, XMLTransaction* transaction, NSURL* documentURL,
                           Ref<NSError>* outError) {
    // The first mention settles an identifier whatever its operation: a delete of "t1" followed by
    // an insert of "t1" in the same transaction deletes it.
    Ref<NSMutableSet> named = NSMutableSet::set();
    // Plain pointers are enough, since the caller holds the document with these strings until the
    // merge of this transaction is over.
    std::vector<NSString*> deleted;
    for (NSUInteger index = 0, count = children ? children->count() : 0; index < count; ++index) {
        auto* element = cast<TQXMLElement>(children->objectAtIndex(index));
        if (!element)
            continue;
        NSString* identifier = element->attributeNamed(NS("id"));
        if (!identifier)
            return failWithoutIdentifier(transaction, documentURL, outError);
        if (named->containsObject(identifier))
            continue;
        named->addObject(identifier);
        int32_t operation = operationOf(element);
        // An insert or update replaces the earlier element as a whole. A reference only stands in
        // where nothing is known of the object, so it does not overwrite a fuller element.
        if (operation == XMLOperationDelete)
            deleted.push_back(identifier);
        else if (operation != XMLOperationReference || !state.elementForIdentifier(identifier))
            state.take(identifier, element, transaction);
    }
    // An earlier delete's cascade may already have removed the object; removing an absent key does
    // nothing.
    for (NSString* identifier : deleted)
        state.deleteWithRules(identifier);
    return true;
}

}  // namespace

Ref<YJUnzipArchive> XMLTransactionGraph::unzipArchiveForTransactionURL_error(NSURL* url, Ref<NSError>* outError) {
    if (!isLocal(url, outError))
        return nullptr;
    return YJUnzipArchive::initWithPath_error(url->path(), outError);
}

Ref<TQXMLDocument> XMLTransactionGraph::loadXMLDocumentForTransaction_documentURL_configuration_wasCompressed_error(
    XMLTransaction* transaction, NSURL* documentURL, XMLConfiguration* configuration, bool* outWasCompressed,
    Ref<NSError>* outError) {
    // A run of one, so that a single transaction goes through the same loading and checks, with
    // the same errors, as a long log.
    XMLTransactionContentsLoader loader(NSArray::arrayWithObject(transaction), documentURL, configuration);
    return loader.next(outWasCompressed, outError);
}

Ref<TQXMLDocument>
XMLTransactionGraph::uncheckedXMLDocumentForTransaction_documentURL_configuration_url_wasCompressed_error(
    XMLTransaction* transaction, NSURL* documentURL, XMLConfiguration* configuration, Ref<NSURL>* outURL,
    bool* outWasCompressed, Ref<NSError>* outError) {
    Ref<NSURL> url = transaction->urlRelativeToDocumentURL(documentURL);
    if (!isLocal(url, outError))
        return nullptr;
    // One opening of the archive lists it, checks it and inflates the contents.
    bool missing = false;
    Ref<NSData> data =
        YJUnzipArchive::dataForEntryNamed_inArchiveAtPath_missing_error(ContentsEntryName, url->path(), &missing, outError);
    // A missing entry gets an error naming the transaction and the entry; for other failures, the
    // null data below, the error is left to the archive call.
    if (missing) {
        fillContentsError(outError, XMLDataErrorUnreadableDocument,
                       NSString::stringWithFormat(XMLDataLocalizedString(NS("\"%@\" doesn't contain \"%@\".")),
                                                  transaction->fileName(), ContentsEntryName));
        return nullptr;
    }
    if (!data)
        return nullptr;
    *outURL = url;
    return XMLImporter::uncheckedXMLDocumentFromData_configuration_fileURL_error_wasCompressed(
        data, configuration, url, outError, outWasCompressed);
}

Ref<TQXMLDocument> XMLTransactionGraph::xmlDocumentForTransaction_configuration_wasCompressed_appendingWarningsToArray_error(
    XMLTransaction* transaction, XMLConfiguration* configuration, bool* outWasCompressed, NSMutableArray*,
    Ref<NSError>* outError) {
    // Looks for the very object, not an equal one, so a transaction that belongs to another graph
    // is refused even if it looks the same.
    if (_orderedTransactions->indexOfObjectIdenticalTo(transaction) == static_cast<NSUInteger>(NSNotFound)) {
        Ref<NSString> suggestion = NSString::stringWithFormat(
            XMLDataLocalizedString(NS("The transaction \"%@\" is not in the ordered traversal of %@.")),
            transaction ? transaction->shortDescription() : nullptr, _documentURL);
        NSLog(NS("%@"), suggestion);
        fillContentsError(outError, XMLDataErrorTransactionNotInTraversal, suggestion);
        return nullptr;
    }
    return loadXMLDocumentForTransaction_documentURL_configuration_wasCompressed_error(transaction, _documentURL,
                                                                                     configuration, outWasCompressed,
                                                                                     outError);
}

Ref<TQXMLDocument>
XMLTransactionGraph::mergedDocumentForTransactions_documentURL_configuration_wasCompressed_elementOrder_elementIDToTransaction_status_appendingWarningsToArray_error(
    NSArray* transactions, NSURL* documentURL, XMLConfiguration* configuration, bool* outWasCompressed, NSArray*,
    NSMutableDictionary* elementIDToTransaction, XMLDataStoreStatus* status, NSMutableArray*, Ref<NSError>* outError) {
    // The loader lives only for this call. The merged document must therefore hold all it needs
    // when the merge returns, which it does by taking the elements as its own children.
    XMLTransactionContentsLoader loader(transactions, documentURL, configuration);
    return mergedDocumentFromLoader_transactions_documentURL_configuration_wasCompressed_elementIDToTransaction_status_error(
        loader, transactions, documentURL, configuration, outWasCompressed, elementIDToTransaction, status, outError);
}

Ref<TQXMLDocument>
XMLTransactionGraph::mergedDocumentFromLoader_transactions_documentURL_configuration_wasCompressed_elementIDToTransaction_status_error(
    XMLTransactionContentsLoader& loader, NSArray* transactions, NSURL* documentURL, XMLConfiguration* configuration,
    bool* outWasCompressed, NSMutableDictionary* elementIDToTransaction, XMLDataStoreStatus* status,
    Ref<NSError>* outError) {
    XMLDataStoreReportProgress(status, 0.05);
    // The list must not be empty, and it must be the one the loader was made with, in the same
    // order: documents come from next() without a name and are matched to transactions by position
    // alone.
    auto* first = cast<XMLTransaction>(transactions->objectAtIndex(0));
    Ref<TQXMLDocument> merged = loader.next(outWasCompressed, outError);
    if (!merged)
        return nullptr;
    XMLDataStoreReportProgress(status, 0.25);

    // A run from the root tells the whole story, so deletes can be carried out and leave no
    // element. Any other run is a set of changes to objects the reader may already have, so its
    // deletes must stay in the result as elements.
    bool wholeHistory = first->isRoot();
    DeleteRules rules(configuration);
    MergeState state(elementIDToTransaction, wholeHistory ? &rules : nullptr);
    // The first document becomes the result: its root is kept and only the children are replaced
    // at the end.
    TQXMLElement* root = merged->rootElement();
    if (root->children()) {
        for (const id& child : *root->children()) {
            auto* element = cast<TQXMLElement>(child.get());
            if (!element)
                continue;
            NSString* identifier = element->attributeNamed(NS("id"));
            if (!identifier) {
                failWithoutIdentifier(first, documentURL, outError);
                return nullptr;
            }
            state.take(identifier, element, first);
        }
    }

    NSUInteger count = transactions->count();
    for (NSUInteger i = 1; i < count; ++i) {
        // Runs from 0.25 towards 0.75 without reaching it: with 80 transactions, 40 gives 0.5 and
        // 79 gives 0.74375.
        XMLDataStoreReportProgress(status, static_cast<double>(i) * 0.5 / count + 0.25);
        auto* transaction = cast<XMLTransaction>(transactions->objectAtIndex(i));
        Ref<TQXMLDocument> document = loader.next(nullptr, outError);
        if (!document)
            return nullptr;
        NSArray* children = document->rootElement()->children();
        if (wholeHistory) {
            if (!mergeIntoWholeHistory(state, children, transaction, documentURL, outError))
                return nullptr;
            continue;
        }
        // Goes backwards so that the first element of an identifier is taken last and wins: of two
        // inserts of "t1", the second is taken and then replaced by the first. The test comes
        // before the decrement, so a count of 3 visits 2, 1, 0, and a count of 0 visits nothing.
        for (NSUInteger j = children ? children->count() : 0; j-- > 0;) {
            auto* element = cast<TQXMLElement>(children->objectAtIndex(j));
            if (!element)
                continue;
            NSString* identifier = element->attributeNamed(NS("id"));
            if (!identifier) {
                failWithoutIdentifier(transaction, documentURL, outError);
                return nullptr;
            }
            int32_t operation = operationOf(element);
            TQXMLElement* existing = state.elementForIdentifier(identifier);
            // Taken with its operation as written, a delete or reference included, since the
            // object may exist from before this run.
            if (!existing) {
                state.take(identifier, element, transaction);
                continue;
            }
            int32_t existingOperation = operationOf(existing);
            // A reference adds nothing to an object already present in the run, but after a delete
            // it brings the object back.
            if (operation == XMLOperationReference) {
                if (existingOperation != XMLOperationDelete)
                    continue;
                // Without "op" it reads as an insert, which is what an object deleted earlier in
                // the run needs in order to exist again.
                element->removeAttributeNamed(NS("op"));
            } else if (operation == XMLOperationUpdate && existingOperation == XMLOperationInsert) {
                // The insert is about to be replaced, so the update has to act as one: insert "t1"
                // then update "t1" comes out as a single insert with the update's content. An
                // update of an object not inserted in this run stays an update.
                element->removeAttributeNamed(NS("op"));
            }
            state.take(identifier, element, transaction);
        }
    }

    // In a set of changes the deletes go last, behind the inserts and updates.
    root->setChildren(sortedElements(state.elements(), configuration, !wholeHistory));
    return merged;
}

Ref<TQXMLDocument>
XMLTransactionGraph::mergedXMLDocument_configuration_wasCompressed_elementOrder_elementIDToTransaction_status_appendingWarningsToArray(
    Ref<NSError>* outError, XMLConfiguration* configuration, bool* outWasCompressed, NSArray* elementOrder,
    NSMutableDictionary* elementIDToTransaction, XMLDataStoreStatus* status, NSMutableArray* warnings) {
    // Merges all of the graph's transactions in their traversal order, so whether deletes are
    // carried out or kept depends on whether the first of them is the root.
    return mergedDocumentForTransactions_documentURL_configuration_wasCompressed_elementOrder_elementIDToTransaction_status_appendingWarningsToArray_error(
        _orderedTransactions, _documentURL, configuration, outWasCompressed, elementOrder, elementIDToTransaction,
        status, warnings, outError);
}
