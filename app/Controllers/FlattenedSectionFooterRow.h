#pragma once
// A row that opens (a cap row, 8 points) or closes (a footer row, 26 points) the rows of a node
// nested in a list. Its identifier is the node's followed by " [cap row]" or " [footer row]";
// object identifiers hold no blank, so no model object can have it. The row keeps its node.
#include "foundation/Base/TQObject.h"
#include "platform/Foundation/CGGeometry.h"
#include "platform/Foundation/NSString.h"

class OutlineNode;

class FlattenedSectionFooterRow : public TQObject {
    VORN_DECLARE_CLASS(FlattenedSectionFooterRow)
public:
    static constexpr CGFloat CapRowHeight = 8;
    static constexpr CGFloat FooterRowHeight = 26;

    static Ref<NSString> footerRowIdentifierForParentIdentifier(NSString* parentIdentifier);
    static Ref<FlattenedSectionFooterRow> footerRowForOutlineNode_parentIdentifier_folder_indent(
        OutlineNode* node, NSString* parentIdentifier, bool folder, NSInteger indent);
    static Ref<FlattenedSectionFooterRow> capRowForOutlineNode_parentIdentifier_folder_indent(
        OutlineNode* node, NSString* parentIdentifier, bool folder, NSInteger indent);

    NSString* persistentIdentifier() const { return _persistentIdentifier; }
    bool isFolder() const { return _isFolder; }
    bool isCap() const { return _isCap; }
    NSInteger indent() const { return _indent; }
    OutlineNode* outlineNode() const { return _outlineNode; }
    CGFloat rowHeight() const { return _isCap ? CapRowHeight : FooterRowHeight; }

private:
    static Ref<FlattenedSectionFooterRow> rowFor(OutlineNode* node, NSString* identifier, bool folder, bool cap,
                                                NSInteger indent);

    Ref<NSString> _persistentIdentifier;
    bool _isFolder = false;
    bool _isCap = false;
    NSInteger _indent = 0;
    Ref<OutlineNode> _outlineNode;
};
