#pragma once
// A place in an outline: a node, a column (whatever the outline names columns with) and a text
// range inside that cell; {NSNotFound, 0} means no range. Immutable.
#include "foundation/Base/TQObject.h"

class ZWTreeNode;

class ZWSelection : public TQObject {
    VORN_DECLARE_CLASS(ZWSelection)
public:
    ZWSelection(ZWTreeNode* node, NSObject* column, NSRange range);
    ZWSelection(ZWTreeNode* node, NSObject* column);
    explicit ZWSelection(ZWTreeNode* node);
    ~ZWSelection() override;
    static Ref<ZWSelection> initWithColumn(NSObject* column);

    ZWTreeNode* node() const { return _node; }
    NSObject* column() const { return _column; }
    NSRange range() const { return _range; }
    bool hasRange() const { return _range != NSMakeRange(static_cast<NSUInteger>(NSNotFound), 0); }

    // Of exactly the same class, with the very same node and column and an equal range.
    bool isEqual(NSObject* other) override;
    NSUInteger hash() override;
    id copy() override { return this; }
    // "<ZWSelection:0x... node:... column:... range:{2, 3}>", each part only when present.
    Ref<NSString> shortDescription() override;
    Ref<NSMutableDictionary> debugDictionary() override;

private:
    Ref<ZWTreeNode> _node;
    id _column;
    NSRange _range;
};
