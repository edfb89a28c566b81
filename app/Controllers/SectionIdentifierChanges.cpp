#include "app/Controllers/SectionIdentifierChanges.h"

#include <algorithm>
#include <vector>

#include "app/Controllers/FlattenedSection.h"
#include "platform/Foundation/FlatHashIndex.h"

namespace {

// An identifier as the count takes it: a string, with its hash.
struct Identifier {
    Ref<NSString> string;
    uint32_t hash;
};

// A string counts as itself; anything else, or nothing, as the empty string. The hash given is
// the value's own.
Identifier identifierOf(NSObject* value, uint32_t hash) {
    if (auto* string = cast<NSString>(value))
        return {string, hash};
    NSString* empty = NS("");
    return {empty, uint32_t(empty->hash())};
}

// Distinct identifiers in one flat table: a list of 10,000 rows is indexed without an allocation
// per row, and strings are matched by the hashes they keep rather than by copies of their text.
class IdentifierSet {
    auto matching(NSString* identifier) const {
        return [this, identifier](uint32_t position) {
            NSString* member = _members[position].get();
            return member == identifier || member->isEqual(identifier);
        };
    }

public:
    explicit IdentifierSet(size_t expected) {
        _members.reserve(expected);
        _index.reserve(expected);
    }

    size_t count() const { return _members.size(); }
    // The position of the member equal to the identifier, or FlatHashIndex::notFound.
    uint32_t find(const Identifier& identifier) const {
        return _index.find(identifier.hash, matching(identifier.string.get()));
    }
    void add(Identifier identifier) {
        auto [position, added] =
            _index.findOrInsert(identifier.hash, uint32_t(_members.size()), matching(identifier.string.get()));
        if (added)
            _members.push_back(std::move(identifier.string));
    }

private:
    std::vector<Ref<NSString>> _members;
    FlatHashIndex _index;
};

// Visits each section's identifier and each row's while the visitor answers true.
template <class Visit>
void visitIdentifiers(NSArray* sections, Visit&& visit) {
    for (const id& object : sections->objects()) {
        auto* section = cast<FlattenedSection>(object.get());
        Ref<NSString> sectionIdentifier = section->persistentIdentifier();
        if (!visit(identifierOf(sectionIdentifier, sectionIdentifier ? uint32_t(sectionIdentifier->hash()) : 0)))
            return;
        const IdentifiedItems& rows = section->identifiedRows();
        for (NSUInteger position = 0; position < rows.count(); ++position)
            if (!visit(identifierOf(rows.identifier(position), rows.hash(position))))
                return;
    }
}

size_t identifierCapacity(NSArray* sections) {
    size_t count = sections->count();
    for (const id& object : sections->objects())
        if (NSArray* rows = cast<FlattenedSection>(object.get())->children())
            count += rows->count();
    return count;
}

}  // namespace

size_t countChangedSectionIdentifiers(NSArray* previousSections, NSArray* currentSections, size_t limit) {
    IdentifierSet previous(identifierCapacity(previousSections));
    visitIdentifiers(previousSections, [&](Identifier identifier) {
        previous.add(std::move(identifier));
        return true;
    });
    std::vector<bool> kept(previous.count(), false);
    IdentifierSet added(0);
    visitIdentifiers(currentSections, [&](Identifier identifier) {
        const uint32_t position = previous.find(identifier);
        if (position != FlatHashIndex::notFound)
            kept[position] = true;
        else
            added.add(std::move(identifier));
        return added.count() <= limit;
    });
    size_t changes = added.count();
    for (size_t position = 0; position < kept.size() && changes <= limit; ++position)
        changes += kept[position] ? 0 : 1;
    return std::min(changes, limit + 1);
}
