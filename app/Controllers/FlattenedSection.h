#pragma once
// One section of an outline table: the rows of a top-level node (its flattened rows and an empty
// row), or the closing cap section that follows them. Sections are rebuilt whole each time the
// list is; nothing in them changes in place. A section's identifier is its node's, followed by
// " cap" for a cap section, so the animated update can match the sections of two builds.
#include <optional>

#include "app/Controllers/IdentifiedItems.h"
#include "foundation/Base/TQObject.h"
#include "platform/Foundation/NSArray.h"

class OutlineNode;

class FlattenedSection : public TQObject, public KeepsIdentifiedChildren {
    VORN_DECLARE_CLASS(FlattenedSection)
public:
    // Two sections per top-level node, content first: the node's childArray and an empty row,
    // then a cap section holding one empty row.
    static Ref<NSArray> sectionsForOutlineNodes(NSArray* topLevelNodes);

    NSArray* children() const { return _children; }
    void setChildren(NSArray* children);
    OutlineNode* outlineNode() const { return _outlineNode; }
    void setOutlineNode(OutlineNode* node);
    // The section closes a folder, or any other node.
    bool folderCap() const { return _folderCap; }
    void setFolderCap(bool cap) { _folderCap = cap; }
    bool sectionCap() const { return _sectionCap; }
    void setSectionCap(bool cap) { _sectionCap = cap; }

    Ref<NSString> persistentIdentifier();

    // The rows with their "persistentIdentifier"s, read the first time they are asked for: the
    // animated update compares each build's rows with the build before and the build after.
    const IdentifiedItems& identifiedRows();
    const IdentifiedItems* identifiedChildren(NSString* childKey, NSString* identifierKey) override;

private:
    Ref<NSArray> _children;
    std::optional<IdentifiedItems> _identifiedRows;
    Ref<OutlineNode> _outlineNode;
    bool _folderCap = false;
    bool _sectionCap = false;
};
