/*
 * Turns the top-level nodes of a list into table sections and keeps each section's rows read with
 * their identifiers for the comparison of two builds. sectionsForOutlineNodes makes a content
 * section and a cap section that share one node. The identified rows are read on first request,
 * kept, and dropped when setChildren brings other rows.
 */
#include "app/Controllers/FlattenedSection.h"

#include "app/Controllers/FlattenedSectionEmptyRow.h"
#include "app/Controllers/OutlineNode.h"
#include "model/TQMFolder.h"
#include "platform/Foundation/KeyValueCoding.h"
#include "platform/Foundation/NSMutableArray.h"

VORN_DEFINE_CLASS(FlattenedSection, TQObject)
VORN_PROPERTIES(FlattenedSection, VORN_PROPERTY(children, &FlattenedSection::children, &FlattenedSection::setChildren),
                VORN_PROPERTY(outlineNode, &FlattenedSection::outlineNode, &FlattenedSection::setOutlineNode),
                VORN_READONLY_PROPERTY(persistentIdentifier, &FlattenedSection::persistentIdentifier))

void FlattenedSection::setOutlineNode(OutlineNode* node) { _outlineNode = node; }

void FlattenedSection::setChildren(NSArray* children) {
    _children = children;
    // The kept identifiers were read from the old array; without the reset, identifiedRows would
    // go on answering for rows the section no longer has.
    _identifiedRows.reset();
}

// The reference points into the section, so it holds only until the next setChildren or the end of
// the section.
const IdentifiedItems& FlattenedSection::identifiedRows() {
    if (!_identifiedRows)
        _identifiedRows.emplace(_children, NS("persistentIdentifier"));
    return *_identifiedRows;
}

const IdentifiedItems* FlattenedSection::identifiedChildren(NSString* childKey, NSString* identifierKey) {
    // The rows are read under this one pair of keys, so an answer for another pair would carry the
    // wrong identifiers. Null keys are turned away before isEqualToString is called on them.
    if (!childKey || !identifierKey || !childKey->isEqualToString(NS("children")) ||
        !identifierKey->isEqualToString(NS("persistentIdentifier")))
        return nullptr;
    return &identifiedRows();
}

Ref<NSString> FlattenedSection::persistentIdentifier() {
    Ref<NSString> identifier = _outlineNode ? _outlineNode->persistentIdentifier() : nullptr;
    // For a node "abc" the content section answers "abc" and the cap "abc cap"; both flags give
    // the same suffix.
    if (_folderCap || _sectionCap)
        return NSString::stringWithFormat(NS("%@ cap"), identifier.get());
    return identifier;
}

Ref<NSArray> FlattenedSection::sectionsForOutlineNodes(NSArray* topLevelNodes) {
    Ref<NSMutableArray> sections = NSMutableArray::array();
    if (!topLevelNodes)
        return sections;
    for (const id& object : topLevelNodes->objects()) {
        // An object that is not an OutlineNode gets no sections. When none is skipped, the node at
        // position n owns sections 2n and 2n + 1.
        auto* node = cast<OutlineNode>(object.get());
        if (!node)
            continue;
        Ref<FlattenedSection> content = make<FlattenedSection>();
        // The rows go into a new array, so the empty row added next does not end up in the node's
        // own childArray.
        Ref<NSMutableArray> rows = NSMutableArray::arrayWithArray(node->childArray());
        rows->addObject(FlattenedSectionEmptyRow::emptyRowForPersistentIdentifier(node->persistentIdentifier()));
        content->setChildren(rows);
        content->setOutlineNode(node);
        sections->addObject(content);

        Ref<FlattenedSection> cap = make<FlattenedSection>();
        cap->setOutlineNode(node);
        if (cast<TQMFolder>(node->representedObject()))
            cap->setFolderCap(true);
        else
            cap->setSectionCap(true);
        // Must come after the node and the cap flag are set, since persistentIdentifier reads
        // both. For a node "abc" this row is "abc cap [empty row]", distinct from the content
        // section's "abc [empty row]".
        cap->setChildren(NSArray::arrayWithObject(FlattenedSectionEmptyRow::emptyRowForPersistentIdentifier(cap->persistentIdentifier())));
        sections->addObject(cap);
    }
    return sections;
}
