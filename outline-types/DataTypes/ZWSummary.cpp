/*
 * Keeps the process-wide table of summary kinds and computes a parent row's value through
 * whichever kind is asked. The table is built on first use and guarded by its lock; lookups work
 * on a copy of it. To summarize, the object and its children are wrapped in two callbacks, and the
 * kind decides which of them it reads. Each summary object gets its own key from a shared atomic
 * counter.
 */
#include "outline-types/DataTypes/ZWSummary.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "outline-types/DataTypes/ZWAverageSummary.h"
#include "outline-types/DataTypes/ZWHiddenSummary.h"
#include "outline-types/DataTypes/ZWMaximumSummary.h"
#include "outline-types/DataTypes/ZWMinimumSummary.h"
#include "outline-types/DataTypes/ZWStateSummary.h"
#include "outline-types/DataTypes/ZWTotalSummary.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSBundle.h"

VORN_DEFINE_CLASS(ZWSummary, TQObject)

namespace {

struct Registry {
    std::mutex lock;
    std::vector<const ZWConcreteSummary*> kinds;
};

Registry& registry() {
    static Registry* const shared = [] {
        // The table is allocated once and never deleted, so it stays usable while other static
        // objects are destroyed at exit.
        auto* made = new Registry;
        made->kinds = {ZWHiddenSummary::kind(),  ZWStateSummary::kind(),   ZWMinimumSummary::kind(),
                       ZWMaximumSummary::kind(), ZWAverageSummary::kind(), ZWTotalSummary::kind()};
        return made;
    }();
    return *shared;
}

// Keys made by every summary of the process are told apart by this number.
std::atomic<uint32_t> nextSerialNumber{0};

}  // namespace

bool ZWIsSummaryKey(NSString* key) { return key && key->hasPrefix(ZWSummaryKeyPrefix); }

Ref<NSString> ZWConcreteSummary::humanReadableName() const {
    return NSBundle::mainBundle()->localizedStringForKey_value_table(displayNameKey(), NS(""), NS("ZWDataTypes"));
}

id ZWConcreteSummary::createSummaryForObject_summaryKeyPath_modelKeyPath_childObjects(NSObject* object,
                                                                                    NSString* summaryKeyPath,
                                                                                    NSString* modelKeyPath,
                                                                                    NSArray* children) const {
    // Summary keys are single keys; reading them as such skips splitting a path.
    bool singleKey = summaryKeyPath->characters().find(u'.') == std::u16string_view::npos;
    // The callbacks hold plain pointers to the arguments, so they must not outlive this call.
    ZWSummaryCallbacks callbacks{
        [object, modelKeyPath] { return object ? object->valueForKeyPath(modelKeyPath) : id(); },
        [children, summaryKeyPath, singleKey](NSUInteger index) {
            NSObject* child = children->objectAtIndex(index);
            return singleKey ? child->valueForKey(summaryKeyPath) : child->valueForKeyPath(summaryKeyPath);
        }};
    // A null array counts as zero children, so a kind that stays below the count never reaches
    // into it.
    return createSummarizedValueWithCallbacks_objectCount(callbacks, children ? children->count() : 0);
}

// With serial 7, ZWTotalSummary on "a.b" gets "$summary_ZWTotalSummary_a_b_7". Replacing the dots
// lets the key be read as a single key instead of a path.
ZWSummary::ZWSummary(NSString* modelKeyPath, Class* kindClass)
    : _modelKeyPath(cast<NSString>(modelKeyPath->copy())),
      _key(NSString::stringWithFormat(
          NS("%@_%s_%@_%u"), ZWSummaryKeyPrefix, kindClass->name().c_str(),
          modelKeyPath->stringByReplacingOccurrencesOfString_withString(NS("."), NS("_")), nextSerialNumber++)) {}

ZWSummary::~ZWSummary() = default;

// Returns a copy, so callers walk the kinds without the lock and a registration meanwhile cannot
// invalidate their iteration.
std::vector<const ZWConcreteSummary*> ZWSummary::summaries() {
    Registry& shared = registry();
    std::lock_guard guard(shared.lock);
    return shared.kinds;
}

// The table stores the bare pointer and never frees it, so the kind must live as long as the table
// is used.
void ZWSummary::registerSummary(const ZWConcreteSummary* kind) {
    Registry& shared = registry();
    std::lock_guard guard(shared.lock);
    shared.kinds.push_back(kind);
}

std::vector<const ZWConcreteSummary*> ZWSummary::validSummariesForValueClass(Class* cls) {
    std::vector<const ZWConcreteSummary*> valid;
    for (const ZWConcreteSummary* kind : summaries()) {
        if (kind->validForValueClass(cls))
            valid.push_back(kind);
    }
    // The sort must be stable, since kinds with the same display order are to keep their
    // registration order.
    std::stable_sort(valid.begin(), valid.end(), [](const ZWConcreteSummary* a, const ZWConcreteSummary* b) {
        return a->displayOrder() < b->displayOrder();
    });
    return valid;
}

const ZWConcreteSummary* ZWSummary::summaryForXMLName(NSString* name) {
    for (const ZWConcreteSummary* kind : summaries()) {
        if (kind->xmlName()->isEqual(name))
            return kind;
    }
    return nullptr;
}

const ZWConcreteSummary* ZWSummary::summaryForScriptCode(uint32_t code) {
    for (const ZWConcreteSummary* kind : summaries()) {
        if (kind->scriptCode() == code)
            return kind;
    }
    return nullptr;
}
