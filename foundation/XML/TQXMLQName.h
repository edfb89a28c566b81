#pragma once
// A qualified XML name: namespace name and local name. The parsers hand out one object per
// (namespace, local name) pair and table (TQXMLInternedNameTable), so names from the same table
// compare by identity.
#include "foundation/Base/TQObject.h"

class TQXMLQName : public TQObject {
    VORN_DECLARE_CLASS(TQXMLQName)
public:
    // Null parts become the empty string.
    TQXMLQName(NSString* namespaceName, NSString* name);

    NSString* namespace_() const { return _namespace; }
    NSString* name() const { return _name; }

    bool isEqualToQName(TQXMLQName* other) const;
    bool isEqual(NSObject* other) override;
    NSUInteger hash() override;
    id copy() override { return this; }
    // "<namespace -- name>"
    Ref<NSString> shortDescription() override;

private:
    Ref<NSString> _namespace;
    Ref<NSString> _name;
};
