#pragma once
// Column summaries: the value a parent row shows in a column, computed from its children's
// values (a check-box state, a total, a minimum, a maximum, an average over all leaves, or
// nothing). Each kind is a subclass of ZWSummary with class operations (ZWConcreteSummary),
// registered in one table in a fixed order with a name used in XML files, a localized display
// name, a four-character script code and a display order.
//
// A summary object ties a kind to one model key path under a generated summary key
// "$summary_<class>_<key path with . as _>_<serial>"; tree nodes answer that key with the
// kind's value over their visible children. Every key that begins with "$summary" is a summary
// key.
#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/Base/TQObject.h"
#include "platform/Foundation/NSNull.h"

class NSArray;
class ZWSummary;

inline constexpr NSString* ZWSummaryKeyPrefix = NS("$summary");

// Whether the key names a summary rather than a model property.
bool ZWIsSummaryKey(NSString* key);

// A four-character code: the first character in the highest byte.
constexpr uint32_t ZWFourCharCode(const char (&code)[5]) {
    return uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16 | uint32_t(uint8_t(code[2])) << 8 |
           uint32_t(uint8_t(code[3]));
}

// What a kind reads while it summarizes one object: the object's own value at the model key
// path, and child i's value at the summary key.
struct ZWSummaryCallbacks {
    std::function<id()> ownValue;
    std::function<id(NSUInteger index)> childValue;
};

// Calls visit with each child value that is a T, from the last child to the first; nothing,
// the null object and values of other classes are left out.
template <class T, class Visit>
void ZWEachChildValue(const ZWSummaryCallbacks& callbacks, NSUInteger count, Visit visit) {
    for (NSUInteger index = count; index > 0; --index) {
        id value = callbacks.childValue(index - 1);
        if (auto* typed = cast<T>(value.get()); typed && !value->isKindOfClass(NSNull::classObject()))
            visit(typed);
    }
}

// The class operations of a kind of summary.
class ZWConcreteSummary {
public:
    ZWConcreteSummary(NSString* xmlName, NSString* displayNameKey, uint32_t scriptCode, NSInteger displayOrder)
        : _xmlName(xmlName), _displayNameKey(displayNameKey), _scriptCode(scriptCode), _displayOrder(displayOrder) {}
    virtual ~ZWConcreteSummary() = default;

    // The kind's class, a subclass of ZWSummary.
    virtual Class* summaryClass() const = 0;
    // A summary of the kind on the model key path (initWithModelKeyPath).
    virtual Ref<ZWSummary> newSummaryWithModelKeyPath(NSString* modelKeyPath) const = 0;

    NSString* xmlName() const { return _xmlName; }
    // The untranslated display name, the key of the strings table "ZWDataTypes".
    NSString* displayNameKey() const { return _displayNameKey; }
    // The main bundle's translation of the display name key.
    Ref<NSString> humanReadableName() const;
    virtual bool validForValueClass(Class* cls) const = 0;
    uint32_t scriptCode() const { return _scriptCode; }
    // The base's order is 0.
    NSInteger displayOrder() const { return _displayOrder; }
    // The summarized value over count children; nothing when there is none.
    virtual id createSummarizedValueWithCallbacks_objectCount(const ZWSummaryCallbacks& callbacks,
                                                              NSUInteger count) const = 0;

    // The value for the object over its children: the object's own value is read at the model
    // key path, each child's at the summary key path.
    id createSummaryForObject_summaryKeyPath_modelKeyPath_childObjects(NSObject* object, NSString* summaryKeyPath,
                                                                       NSString* modelKeyPath, NSArray* children) const;

private:
    NSString* _xmlName;
    NSString* _displayNameKey;
    uint32_t _scriptCode;
    NSInteger _displayOrder;
};

// A kind whose class is T: makes summaries of T.
template <class T>
class ZWSummaryKind : public ZWConcreteSummary {
public:
    using ZWConcreteSummary::ZWConcreteSummary;
    Class* summaryClass() const final { return T::classObject(); }
    Ref<ZWSummary> newSummaryWithModelKeyPath(NSString* modelKeyPath) const final { return make<T>(modelKeyPath); }
};

class ZWSummary : public TQObject {
    VORN_DECLARE_CLASS(ZWSummary)
public:
    ~ZWSummary() override;

    // The kinds in registration order: hidden, state, minimum, maximum, average, total.
    static std::vector<const ZWConcreteSummary*> summaries();
    // Adds a kind at the end of the table; the table never shrinks.
    static void registerSummary(const ZWConcreteSummary* kind);
    // The kinds valid for values of the class, by display order (registration order on a tie).
    static std::vector<const ZWConcreteSummary*> validSummariesForValueClass(Class* cls);
    static const ZWConcreteSummary* summaryForXMLName(NSString* name);
    // The first kind in registration order with the code.
    static const ZWConcreteSummary* summaryForScriptCode(uint32_t code);

    // The kind of this summary.
    virtual const ZWConcreteSummary* summaryKind() const = 0;
    NSString* modelKeyPath() const { return _modelKeyPath; }
    NSString* key() const { return _key; }

protected:
    // The key is made from the kind's class name and the next serial number of the process.
    ZWSummary(NSString* modelKeyPath, Class* kindClass);

private:
    Ref<NSString> _modelKeyPath;
    Ref<NSString> _key;
};

#define ZW_SUMMARY_KIND_CLASS(Name)                                                         \
    class Name final : public ZWSummary {                                                   \
        VORN_DECLARE_CLASS(Name)                                                            \
    public:                                                                                 \
        explicit Name(NSString* modelKeyPath) : ZWSummary(modelKeyPath, classObject()) {}   \
        static const ZWConcreteSummary* kind();                                             \
        const ZWConcreteSummary* summaryKind() const override { return kind(); }            \
    };
