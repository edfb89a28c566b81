#include "app/Controllers/SectionIdentifierChanges.h"

#include <algorithm>
#include <vector>

#include "app/Controllers/FlattenedSection.h"
#include "platform/Foundation/FlatHashIndex.h"

namespace {

// An identifier as the count takes it: a string, with its hash. The string belongs to the
// sections counted (or is a constant) for as long as the count runs.
struct Identifier {
    NSString* string;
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

// One list's identifiers in order, as its sections keep them read: each section's own, then its
// rows'. Values that are not strings stay as they are until the count needs them as strings.
class ListIdentifiers {
public:
    explicit ListIdentifiers(NSArray* sections) {
        size_t capacity = sections->count();
        for (const id& object : sections->objects())
            if (NSArray* rows = cast<FlattenedSection>(object.get())->children())
                capacity += rows->count();
        _values.reserve(capacity);
        _hashes.reserve(capacity);
        _sectionIdentifiers.reserve(sections->count());
        for (const id& object : sections->objects()) {
            auto* section = cast<FlattenedSection>(object.get());
            // A cap section makes its identifier when asked: the list keeps it.
            _sectionIdentifiers.push_back(section->persistentIdentifier());
            NSString* sectionIdentifier = _sectionIdentifiers.back().get();
            _values.push_back(sectionIdentifier);
            _hashes.push_back(sectionIdentifier ? uint32_t(sectionIdentifier->hash()) : 0);
            const IdentifiedItems& rows = section->identifiedRows();
            for (NSUInteger position = 0; position < rows.count(); ++position) {
                _values.push_back(rows.identifier(position));
                _hashes.push_back(rows.hash(position));
            }
        }
    }

    size_t count() const { return _values.size(); }
    NSObject* value(size_t position) const { return _values[position]; }
    uint32_t hash(size_t position) const { return _hashes[position]; }
    Identifier identifier(size_t position) const { return identifierOf(_values[position], _hashes[position]); }

    // Whether the identifiers at the two places are the same, judged by what is read already:
    // one object, or equal values with equal hashes. Values that are not strings and differ may
    // still both count as the empty string; the caller only loses a shortcut for them.
    bool sameAs(size_t position, const ListIdentifiers& other, size_t otherPosition) const {
        NSObject* mine = _values[position];
        NSObject* theirs = other._values[otherPosition];
        return mine == theirs ||
               (mine && theirs && _hashes[position] == other._hashes[otherPosition] && mine->isEqual(theirs));
    }

private:
    std::vector<NSObject*> _values;
    std::vector<uint32_t> _hashes;
    std::vector<Ref<NSString>> _sectionIdentifiers;
};

// Distinct identifiers in one flat table, matched by the hashes the strings keep.
class IdentifierSet {
    auto matching(NSObject* value) const {
        return [this, value](uint32_t position) {
            NSString* member = _members[position].string;
            return member == value || member->isEqual(value);
        };
    }

public:
    explicit IdentifierSet(size_t expected) {
        _members.reserve(expected);
        _index.reserve(expected);
    }

    size_t count() const { return _members.size(); }
    Identifier member(size_t position) const { return _members[position]; }
    // The position of the member equal to the value with that hash, or FlatHashIndex::notFound.
    uint32_t find(NSObject* value, uint32_t hash) const { return _index.find(hash, matching(value)); }
    bool contains(Identifier identifier) const { return find(identifier.string, identifier.hash) != FlatHashIndex::notFound; }
    void add(Identifier identifier) {
        if (_index.findOrInsert(identifier.hash, uint32_t(_members.size()), matching(identifier.string)).second)
            _members.push_back(identifier);
    }

private:
    std::vector<Identifier> _members;
    FlatHashIndex _index;
};

}  // namespace

size_t countChangedSectionIdentifiers(NSArray* previousSections, NSArray* currentSections, size_t limit) {
    const ListIdentifiers previous(previousSections);
    const ListIdentifiers current(currentSections);

    // A rebuild mostly leaves the lists the same at both ends: what they share there is in both.
    const size_t shorter = std::min(previous.count(), current.count());
    size_t head = 0;
    while (head < shorter && previous.sameAs(head, current, head))
        ++head;
    size_t tail = 0;
    while (tail < shorter - head &&
           previous.sameAs(previous.count() - 1 - tail, current, current.count() - 1 - tail))
        ++tail;
    const size_t previousEnd = previous.count() - tail, currentEnd = current.count() - tail;

    // Identifiers between the shared ends that the other list has nowhere between them.
    IdentifierSet previousMiddle(previousEnd - head), currentMiddle(currentEnd - head);
    for (size_t position = head; position < previousEnd; ++position)
        previousMiddle.add(previous.identifier(position));
    for (size_t position = head; position < currentEnd; ++position)
        currentMiddle.add(current.identifier(position));
    IdentifierSet unmatched(0);
    for (size_t position = 0; position < previousMiddle.count(); ++position)
        if (!currentMiddle.contains(previousMiddle.member(position)))
            unmatched.add(previousMiddle.member(position));
    for (size_t position = 0; position < currentMiddle.count(); ++position)
        if (!previousMiddle.contains(currentMiddle.member(position)))
            unmatched.add(currentMiddle.member(position));
    if (unmatched.count() == 0)
        return 0;

    // One that stands at the shared ends as well is in both lists after all. The ends are looked
    // up by the hashes read with them, so that only a match is read as a string; a value that is
    // not a string counts as the empty string, which is looked for apart.
    std::vector<bool> shared(unmatched.count(), false);
    const Identifier emptyString = identifierOf(nullptr, 0);
    const uint32_t empty = unmatched.find(emptyString.string, emptyString.hash);
    auto markShared = [&](size_t position) {
        NSObject* value = previous.value(position);
        if (const uint32_t found = unmatched.find(value, previous.hash(position)); found != FlatHashIndex::notFound)
            shared[found] = true;
        if (empty != FlatHashIndex::notFound && !cast<NSString>(value))
            shared[empty] = true;
    };
    for (size_t position = 0; position < head; ++position)
        markShared(position);
    for (size_t position = previousEnd; position < previous.count(); ++position)
        markShared(position);
    const size_t changes = size_t(std::count(shared.begin(), shared.end(), false));
    return std::min(changes, limit + 1);
}
