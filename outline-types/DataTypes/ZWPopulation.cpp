/*
 * Makes, adds and compares populations. Requests for given counts go through the shared
 * placeholder, which tries the three shared instances, refuses a population above its total and
 * then picks the narrowest concrete class. Equality, hashing and the comparisons read only the
 * virtual counts, so they work across the concrete classes.
 */
#include "outline-types/DataTypes/ZWPopulation.h"

#include "platform/Foundation/Class.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSString.h"

VORN_DEFINE_CLASS(ZWPopulation, NSObject)
VORN_DEFINE_CLASS(ZWPopulation_uint8_t, ZWPopulation)
VORN_DEFINE_CLASS(ZWPopulation_uint16_t, ZWPopulation)
VORN_DEFINE_CLASS(ZWPopulation_uint32_t, ZWPopulation)
VORN_DEFINE_CLASS(ZWUnityPopulation_uint8_t, ZWPopulation)
VORN_DEFINE_CLASS(ZWUnityPopulation_uint16_t, ZWPopulation)
VORN_DEFINE_CLASS(ZWUnityPopulation_uint32_t, ZWPopulation)
VORN_DEFINE_CLASS(ZWSharedPopulation, ZWPopulation)
VORN_DEFINE_CLASS(ZWZeroOfZeroPopulation, ZWSharedPopulation)
VORN_DEFINE_CLASS(ZWZeroOfOnePopulation, ZWSharedPopulation)
VORN_DEFINE_CLASS(ZWOneOfOnePopulation, ZWSharedPopulation)
VORN_DEFINE_CLASS(ZWPopulationPlaceholder, NSObject)

namespace {

// The comparisons are sent by name, for sort descriptors.
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] const bool comparisonsRegistered = [] {
    Class* cls = ZWPopulation::classObject();
    registerMethod<&ZWPopulation::compareByPopulation>(cls, "compareByPopulation:");
    registerMethod<&ZWPopulation::compareByTotalPopulation>(cls, "compareByTotalPopulation:");
    registerMethod<&ZWPopulation::compareByMissingPopulation>(cls, "compareByMissingPopulation:");
    registerMethod<&ZWPopulation::compareByFractionFull>(cls, "compareByFractionFull:");
    return true;
}();
VORN_LOAD_TIME_REGISTRATION_END

NSComparisonResult compareCounts(uint64_t mine, uint64_t theirs) {
    // Compares instead of subtracting, because the difference of unsigned counts would wrap: 1 - 2
    // is a huge number.
    if (mine == theirs)
        return NSOrderedSame;
    return mine < theirs ? NSOrderedAscending : NSOrderedDescending;
}

[[noreturn]] void raiseTooLarge(uint64_t value) {
    NSException::raise_format(NSInvalidArgumentException,
                              NS("Value '%qu' is too large for the available population classes"), value);
}

// Picks the width by the total alone, so the caller must already have checked that the population
// is no larger. A total of 255 takes Uint8, 256 takes Uint16, 65536 takes Uint32, and 2^32 raises.
// The counts are passed on unchanged: two for a sized class, one for a unity class.
template <class Uint8, class Uint16, class Uint32, class... Counts>
Ref<ZWPopulation> makeSized(uint64_t total, Counts... counts) {
    if (total < (uint64_t(1) << 8))
        return make<Uint8>(counts...);
    if (total < (uint64_t(1) << 16))
        return make<Uint16>(counts...);
    if (total < (uint64_t(1) << 32))
        return make<Uint32>(counts...);
    raiseTooLarge(total);
}

}  // namespace

ZWPopulationPlaceholder* ZWPopulation::alloc() { return ZWPopulationPlaceholder::shared(); }

Ref<ZWPopulation> ZWPopulation::newPopulation_ofTotal(uint64_t population, uint64_t total) {
    return alloc()->initWithPopulation_ofTotal(population, total);
}

// A bare pointer is enough here, since the shared instances are never freed.
ZWPopulation* ZWPopulation::newPopulationWithState(NSInteger state) {
    switch (state) {
    case ZWPopulationStateAll: return ZWOneOfOnePopulation::shared();
    // "Some" does not say how many out of how many, so there are no counts to choose.
    case ZWPopulationStateSome: return nullptr;
    case ZWPopulationStateEmpty: return ZWZeroOfZeroPopulation::shared();
    // Takes in the none state and also values outside the enumeration, such as -1.
    default: return ZWZeroOfOnePopulation::shared();
    }
}

// Zero is tested first, so 0 of 5 is none. The shared 0 of 0 overrides this method, as it would
// otherwise answer none instead of empty.
ZWPopulationState ZWPopulation::populationState() const {
    if (population() == 0)
        return ZWPopulationStateNone;
    return population() == totalPopulation() ? ZWPopulationStateAll : ZWPopulationStateSome;
}

Ref<ZWPopulation> ZWPopulation::newPopulationByAddingPopulation(ZWPopulation* other) const {
    // Nothing adds nothing, as a message to nothing answers 0.
    if (!other)
        return newPopulation_ofTotal(population(), totalPopulation());
    // 1 of 2 and 3 of 3 give 4 of 5. The concrete classes hold at most 32 bits a count, so the
    // 64-bit sums cannot wrap; a total that reaches 2^32 raises.
    return newPopulation_ofTotal(population() + other->population(), totalPopulation() + other->totalPopulation());
}

bool ZWPopulation::isEqual(NSObject* other) {
    auto* population = cast<ZWPopulation>(other);
    return population && population->population() == this->population() &&
           population->totalPopulation() == totalPopulation();
}

// Uses just the two counts that isEqual compares, so equal populations of different classes hash
// alike. The last step folds the high half into the low one, so those bits still count where
// NSUInteger is narrower than 64 bits.
NSUInteger ZWPopulation::hash() {
    uint64_t mixed = population() * 0x9e3779b97f4a7c15ull ^ totalPopulation();
    return static_cast<NSUInteger>(mixed ^ (mixed >> 32));
}

// Orders by the raw count, whatever the totals: 3 of 100 comes after 2 of 2.
NSComparisonResult ZWPopulation::compareByPopulation(NSObject* other) const {
    auto* population = cast<ZWPopulation>(other);
    return population ? compareCounts(this->population(), population->population()) : NSOrderedAscending;
}

NSComparisonResult ZWPopulation::compareByTotalPopulation(NSObject* other) const {
    auto* population = cast<ZWPopulation>(other);
    return population ? compareCounts(totalPopulation(), population->totalPopulation()) : NSOrderedAscending;
}

// Orders by the members that are not on: 3 of 5 lacks 2 and 9 of 10 lacks 1, so 3 of 5 comes
// after.
NSComparisonResult ZWPopulation::compareByMissingPopulation(NSObject* other) const {
    auto* population = cast<ZWPopulation>(other);
    return population ? compareCounts(missingPopulation(), population->missingPopulation()) : NSOrderedAscending;
}

// Both counts are checked before they are narrowed to 32-bit signed integers. The limit is lower
// than that of the classes: a total of 2^31 can be stored but raises here.
TQRationalNumberStruct ZWPopulation::rationalValue() const {
    constexpr uint64_t largest = 2147483647;
    if (population() > largest) {
        NSException::raise_format(NSInvalidArgumentException,
                                  NS("Cannot convert population of %qu (which is greater than %d) to a rational"),
                                  population(), static_cast<int32_t>(largest));
    }
    if (totalPopulation() > largest) {
        NSException::raise_format(NSInvalidArgumentException,
                                  NS("Cannot convert population total of %qu (which is greater than %d) to a rational"),
                                  totalPopulation(), static_cast<int32_t>(largest));
    }
    return TQRationalFromRatio(static_cast<int32_t>(population()), static_cast<int32_t>(totalPopulation()));
}

// 1 of 2 and 50 of 100 compare as the same here, though isEqual tells them apart. Either side's
// conversion can raise for large counts, so sorting by this operation can raise too.
NSComparisonResult ZWPopulation::compareByFractionFull(NSObject* other) const {
    auto* population = cast<ZWPopulation>(other);
    if (!population)
        return NSOrderedAscending;
    return static_cast<NSComparisonResult>(TQRationalCompare(rationalValue(), population->rationalValue()));
}

Ref<NSString> ZWPopulation::description() {
    return NSString::stringWithFormat(NS("<%s: %p -- %qu of %qu>"), objectClass()->name().c_str(),
                                      static_cast<void*>(this), population(), totalPopulation());
}

// Made on first use under the language's guard for function-local statics, so threads that race
// get the same instance. Only the pointer is static, so no destructor runs at exit. The other
// shared instances below work alike.
ZWZeroOfZeroPopulation* ZWZeroOfZeroPopulation::shared() {
    static ZWZeroOfZeroPopulation* const instance = new ZWZeroOfZeroPopulation();
    return instance;
}

ZWZeroOfOnePopulation* ZWZeroOfOnePopulation::shared() {
    static ZWZeroOfOnePopulation* const instance = new ZWZeroOfOnePopulation();
    return instance;
}

ZWOneOfOnePopulation* ZWOneOfOnePopulation::shared() {
    static ZWOneOfOnePopulation* const instance = new ZWOneOfOnePopulation();
    return instance;
}

ZWPopulationPlaceholder* ZWPopulationPlaceholder::shared() {
    static ZWPopulationPlaceholder* const instance = new ZWPopulationPlaceholder();
    return instance;
}

// The shared cases come first, which keeps 0 of 0 and 1 of 1 out of the unity classes. The check
// against the total must precede the class choice, which looks at the total alone. So 3 of 5 gets
// two 8-bit counts, 300 of 300 gets one 16-bit count, and 5 of 3 raises.
Ref<ZWPopulation> ZWPopulationPlaceholder::initWithPopulation_ofTotal(uint64_t population, uint64_t total) {
    if (total == 0 && population == 0)
        return ZWZeroOfZeroPopulation::shared();
    if (total == 1 && population == 1)
        return ZWOneOfOnePopulation::shared();
    if (total == 1 && population == 0)
        return ZWZeroOfOnePopulation::shared();
    if (population > total) {
        NSException::raise_format(NSInvalidArgumentException,
                                  NS("Population '%qu' is greater than total population '%qu'"), population, total);
    }
    if (population == total)
        return makeSized<ZWUnityPopulation_uint8_t, ZWUnityPopulation_uint16_t, ZWUnityPopulation_uint32_t>(total, total);
    return makeSized<ZWPopulation_uint8_t, ZWPopulation_uint16_t, ZWPopulation_uint32_t>(total, population, total);
}
