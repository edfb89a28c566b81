#pragma once
// A population: how many members of a set are on (done, ticked) out of how many there are.
// Immutable, with population <= total always. Its state is the four-valued state of a check
// box over the set:
//
//   0 empty (only the shared 0 of 0), 1 none on, 2 some on, 3 all on.
//
// ZWPopulation is a class cluster: populations are made only through its class operations,
// which pick a concrete class by the size of the counts. 0 of 0, 0 of 1 and 1 of 1 are shared
// instances that live for the whole process and cost no allocation; the others keep each count
// in the smallest width that holds the total, and a population equal to its total keeps one
// count. Counts are unsigned 64-bit in every interface.
#include <cstdint>

#include "foundation/DataStructures/TQRationalNumberStruct.h"
#include "platform/Foundation/NSObject.h"

class NSString;

enum ZWPopulationState : NSInteger {
    ZWPopulationStateEmpty = 0,
    ZWPopulationStateNone = 1,
    ZWPopulationStateSome = 2,
    ZWPopulationStateAll = 3,
};

class ZWPopulationPlaceholder;

class ZWPopulation : public NSObject {
    VORN_DECLARE_CLASS(ZWPopulation)
public:
    // The shared placeholder that stands in for a population until it is initialized.
    static ZWPopulationPlaceholder* alloc();
    // A population of the counts: one of the shared instances, or a new one of the smallest
    // class that holds them. Raises NSInvalidArgumentException when the population exceeds the
    // total or the counts fit no class (a total of 2^32 or more).
    static Ref<ZWPopulation> newPopulation_ofTotal(uint64_t population, uint64_t total);
    // 3 gives 1 of 1, 0 gives 0 of 0, 2 (some) gives nothing, every other value 0 of 1.
    static ZWPopulation* newPopulationWithState(NSInteger state);

    // The counts, which each concrete class supplies.
    virtual uint64_t population() const = 0;
    virtual uint64_t totalPopulation() const = 0;

    uint64_t missingPopulation() const { return totalPopulation() - population(); }
    virtual ZWPopulationState populationState() const;
    // The sums of the populations and of the totals, under the same class choice and checks
    // as newPopulation_ofTotal; nothing counts as 0 of 0.
    Ref<ZWPopulation> newPopulationByAddingPopulation(ZWPopulation* other) const;
    // population / total in lowest terms; raises NSInvalidArgumentException for a count above
    // 2^31 - 1, which no rational holds.
    TQRationalNumberStruct rationalValue() const;

    // Equal to any population of the same counts, whatever its class.
    bool isEqual(NSObject* other) override;
    NSUInteger hash() override;
    // -1, 0 or 1 by the counts; -1 for anything that is not a population.
    NSComparisonResult compareByPopulation(NSObject* other) const;
    NSComparisonResult compareByTotalPopulation(NSObject* other) const;
    NSComparisonResult compareByMissingPopulation(NSObject* other) const;
    // By the fractions population / total, as rationals.
    NSComparisonResult compareByFractionFull(NSObject* other) const;

    id copy() override { return this; }
    // "<ZWPopulation_uint8_t: 0x... -- 3 of 5>"
    Ref<NSString> description() override;
};

// A population whose counts are both below 2^8, 2^16 or 2^32, with population < total.
template <class Count>
class ZWSizedPopulation : public ZWPopulation {
public:
    ZWSizedPopulation(uint64_t population, uint64_t total)
        : _population(static_cast<Count>(population)), _totalPopulation(static_cast<Count>(total)) {}
    uint64_t population() const final { return _population; }
    uint64_t totalPopulation() const final { return _totalPopulation; }

private:
    Count _population;
    Count _totalPopulation;
};

// A population equal to its total (at least 2), below 2^8, 2^16 or 2^32.
template <class Count>
class ZWSizedUnityPopulation : public ZWPopulation {
public:
    explicit ZWSizedUnityPopulation(uint64_t population) : _population(static_cast<Count>(population)) {}
    uint64_t population() const final { return _population; }
    uint64_t totalPopulation() const final { return _population; }

private:
    Count _population;
};

#define ZW_SIZED_POPULATION_CLASS(Name, Base, Count)  \
    class Name final : public Base<Count> {           \
        VORN_DECLARE_CLASS(Name)                      \
    public:                                           \
        using Base<Count>::Base;                      \
    };

ZW_SIZED_POPULATION_CLASS(ZWPopulation_uint8_t, ZWSizedPopulation, uint8_t)
ZW_SIZED_POPULATION_CLASS(ZWPopulation_uint16_t, ZWSizedPopulation, uint16_t)
ZW_SIZED_POPULATION_CLASS(ZWPopulation_uint32_t, ZWSizedPopulation, uint32_t)
ZW_SIZED_POPULATION_CLASS(ZWUnityPopulation_uint8_t, ZWSizedUnityPopulation, uint8_t)
ZW_SIZED_POPULATION_CLASS(ZWUnityPopulation_uint16_t, ZWSizedUnityPopulation, uint16_t)
ZW_SIZED_POPULATION_CLASS(ZWUnityPopulation_uint32_t, ZWSizedUnityPopulation, uint32_t)

#undef ZW_SIZED_POPULATION_CLASS

// The base of the three shared populations, each made once and never freed. (Counting
// references to them costs one relaxed add, as for any object; they are never allocated again.)
class ZWSharedPopulation : public ZWPopulation {
    VORN_DECLARE_CLASS(ZWSharedPopulation)
};

class ZWZeroOfZeroPopulation final : public ZWSharedPopulation {
    VORN_DECLARE_CLASS(ZWZeroOfZeroPopulation)
public:
    static ZWZeroOfZeroPopulation* shared();
    uint64_t population() const override { return 0; }
    uint64_t totalPopulation() const override { return 0; }
    ZWPopulationState populationState() const override { return ZWPopulationStateEmpty; }

private:
    ZWZeroOfZeroPopulation() = default;
};

class ZWZeroOfOnePopulation final : public ZWSharedPopulation {
    VORN_DECLARE_CLASS(ZWZeroOfOnePopulation)
public:
    static ZWZeroOfOnePopulation* shared();
    uint64_t population() const override { return 0; }
    uint64_t totalPopulation() const override { return 1; }

private:
    ZWZeroOfOnePopulation() = default;
};

class ZWOneOfOnePopulation final : public ZWSharedPopulation {
    VORN_DECLARE_CLASS(ZWOneOfOnePopulation)
public:
    static ZWOneOfOnePopulation* shared();
    uint64_t population() const override { return 1; }
    uint64_t totalPopulation() const override { return 1; }

private:
    ZWOneOfOnePopulation() = default;
};

// What ZWPopulation::alloc hands out: one shared instance that picks the population to make.
class ZWPopulationPlaceholder final : public NSObject {
    VORN_DECLARE_CLASS(ZWPopulationPlaceholder)
public:
    static ZWPopulationPlaceholder* shared();
    Ref<ZWPopulation> initWithPopulation_ofTotal(uint64_t population, uint64_t total);

private:
    ZWPopulationPlaceholder() = default;
};
