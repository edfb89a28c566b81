#pragma once
// How whitespace is treated per element name, both when parsing (drop or keep text runs that are
// only whitespace) and when writing (pretty-print element children or write them as they are).
// An element without a behaviour of its own takes its enclosing element's.
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/Foundation/NSString.h"

enum TQXMLWhitespaceBehaviorType : int32_t {
    TQXMLWhitespaceBehaviorTypeAuto = 0,
    TQXMLWhitespaceBehaviorTypeIgnore = 1,
    TQXMLWhitespaceBehaviorTypePreserve = 2,
};

class TQXMLWhitespaceBehavior : public NSObject {
    VORN_DECLARE_CLASS(TQXMLWhitespaceBehavior)
public:
    TQXMLWhitespaceBehavior() = default;
    explicit TQXMLWhitespaceBehavior(TQXMLWhitespaceBehaviorType defaultBehavior) : _defaultBehavior(defaultBehavior) {}

    // Shared instances, made on first use and never released.
    static TQXMLWhitespaceBehavior* autoWhitespaceBehavior();
    static TQXMLWhitespaceBehavior* ignoreWhitespaceBehavior();

    TQXMLWhitespaceBehaviorType defaultBehavior() const { return _defaultBehavior; }
    // Auto removes the name's entry.
    void setBehavior_forElementName(TQXMLWhitespaceBehaviorType behavior, NSString* name);
    // The name's own behaviour, else the default.
    TQXMLWhitespaceBehaviorType behaviorForElementName(NSString* name) const;

private:
    // Looked up once per element written or parsed, so without making a key string.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::u16string_view name) const { return std::hash<std::u16string_view>()(name); }
    };

    TQXMLWhitespaceBehaviorType _defaultBehavior = TQXMLWhitespaceBehaviorTypeAuto;
    std::unordered_map<std::u16string, TQXMLWhitespaceBehaviorType, NameHash, std::equal_to<>> _nameToBehavior;
};
