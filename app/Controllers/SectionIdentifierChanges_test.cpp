/*
 * Checks the count of changed identifiers in three ways: against a table of hand-counted lists,
 * against a plain set-based model under random edits, and after a section's rows are replaced.
 * Lists are written as SectionSpec values, which sections() turns into real flattened sections for
 * the code under test. The model reads the same specs directly, so it shares neither the section
 * objects nor the shortcuts for equal ends.
 */
#include "app/Controllers/SectionIdentifierChanges.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/Controllers/FlattenedSection.h"
#include "app/Controllers/OutlineNode.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSNumber.h"

namespace {

// A row identified by the name; "-" for a row without an identifier, "#" for one whose
// identifier is a number.
Ref<NSObject> row(const std::string& name) {
    // An empty dictionary has nothing under "persistentIdentifier", so the count sees a null
    // value.
    if (name == "-")
        return make<NSDictionary>();
    id identifier = name == "#" ? id(NSNumber::numberWithInt(7)) : id(NSString::stringWithUTF8String(name));
    return NSDictionary::dictionaryWithObject_forKey(identifier, NS("persistentIdentifier"));
}

// One section in shorthand. Only its rows give "-" and "#" a special meaning; as the section's own
// identifier they are ordinary strings.
struct SectionSpec {
    std::string identifier;
    std::vector<std::string> rows;
};

Ref<NSArray> sections(const std::vector<SectionSpec>& specs) {
    Ref<NSMutableArray> sections = NSMutableArray::array();
    for (const SectionSpec& spec : specs) {
        // The identifier goes on the node, and the section receives it through setOutlineNode.
        Ref<OutlineNode> node = make<OutlineNode>(nullptr, NS("node"), nullptr, false, nullptr);
        node->setPersistentIdentifier(NSString::stringWithUTF8String(spec.identifier));
        Ref<FlattenedSection> section = make<FlattenedSection>();
        section->setOutlineNode(node);
        Ref<NSMutableArray> rows = NSMutableArray::array();
        for (const std::string& name : spec.rows)
            rows->addObject(row(name));
        section->setChildren(rows);
        sections->addObject(section);
    }
    return sections;
}

TEST(SectionIdentifierChanges, CountsEachIdentifierOnceWhereverItStands) {
    // A limit of 50 is beyond every count in the table, so those cases check the exact number; the
    // cases with limit 3 check the cap, where five changes give 4 and exactly three stay 3.
    const struct {
        const char* what;
        std::vector<SectionSpec> previous, current;
        size_t limit;
        size_t expected;
    } cases[] = {
        {"the same lists", {{"P", {"a", "b"}}}, {{"P", {"a", "b"}}}, 50, 0},
        {"a row moved to another section", {{"P", {"a", "b"}}, {"Q", {"c"}}}, {{"P", {"b"}}, {"Q", {"a", "c"}}}, 50, 0},
        {"a row gone and one new", {{"P", {"a", "b"}}}, {{"P", {"a", "x"}}}, 50, 2},
        {"a section gone with its rows", {{"P", {"a"}}, {"Q", {"c", "d"}}}, {{"P", {"a"}}}, 50, 3},
        // A content section's empty row has its section's identifier.
        {"an identifier twice, then once", {{"P", {"a", "P"}}, {"Q", {"a"}}}, {{"P", {"a", "P"}}}, 50, 1},
        {"new identifiers repeated", {{"P", {"a"}}}, {{"P", {"a", "x"}}, {"Q", {"x", "x"}}}, 50, 2},
        {"no identifier and a number are the empty string", {{"P", {"-", "#"}}}, {{"P", {""}}}, 50, 0},
        {"the empty string gone", {{"P", {"a", "-"}}}, {{"P", {"a"}}}, 50, 1},
        {"counting stops past the limit", {{"P", {"a", "b", "c", "d", "e"}}}, {{"P", {}}}, 3, 4},
        {"new ones past the limit", {{"P", {}}}, {{"P", {"a", "b", "c", "d", "e"}}}, 3, 4},
        {"exactly the limit", {{"P", {"a", "b"}}}, {{"P", {"c"}}}, 3, 3},
    };
    // In "an identifier twice, then once" the lists read P, a, P, Q, a and P, a, P. The first
    // three match as the shared head, leaving Q and a unmatched; a is then found in the head, so
    // only Q counts and the result is 1.
    for (const auto& c : cases)
        EXPECT_EQ(countChangedSectionIdentifiers(sections(c.previous), sections(c.current), c.limit), c.expected) << c.what;
}

// The count as the lists' sets of identifiers define it.
size_t countedBySets(const std::vector<SectionSpec>& previous, const std::vector<SectionSpec>& current, size_t limit) {
    auto identifiers = [](const std::vector<SectionSpec>& specs) {
        std::set<std::string> found;
        for (const SectionSpec& spec : specs) {
            // Taken literally, as sections() does, even when a random edit has renamed the section
            // to "-" or "#".
            found.insert(spec.identifier);
            for (const std::string& name : spec.rows)
                found.insert(name == "-" || name == "#" ? "" : name);
        }
        return found;
    };
    const std::set<std::string> before = identifiers(previous), after = identifiers(current);
    size_t changes = 0;
    for (const std::string& identifier : before)
        changes += after.count(identifier) ? 0 : 1;
    for (const std::string& identifier : after)
        changes += before.count(identifier) ? 0 : 1;
    return std::min(changes, limit + 1);
}

TEST(SectionIdentifierChanges, RandomEditsCountAsTheSetsOfIdentifiersDo) {
    // The fixed seed, with % in place of a library distribution, repeats the same rounds on each
    // run, so the round number in a failure message is enough to find the case again.
    std::mt19937 random(591);
    // Few names, so that identifiers repeat within and across sections, and rows without a
    // string identifier.
    const std::vector<std::string> names = {"a", "b", "c", "d", "e", "f", "g", "h", "P", "Q", "", "-", "#"};
    auto anyName = [&] { return names[random() % names.size()]; };
    for (int round = 0; round < 400; ++round) {
        std::vector<SectionSpec> previous;
        // Runs down to 0 inclusive, giving one to four sections. There must be at least one,
        // because the edits below take a remainder by the number of sections.
        for (int section = int(random() % 4); section >= 0; --section) {
            // Names run from P to S and may repeat; P and Q can also turn up as rows.
            previous.push_back({std::string(1, char('P' + random() % 4)), {}});
            for (int rows = int(random() % 6); rows > 0; --rows)
                previous.back().rows.push_back(anyName());
        }
        // Starting from a copy leaves long equal stretches at both ends, which exercises the
        // shared head and tail.
        std::vector<SectionSpec> current = previous;
        for (int edits = int(random() % 4); edits > 0; --edits) {
            // Fetched anew for each edit, since an earlier one may have erased a section and
            // shifted the others.
            SectionSpec& section = current[random() % current.size()];
            // For an empty section 0 is still a valid place to insert; the erasing and replacing
            // cases check for rows themselves.
            const size_t at = section.rows.empty() ? 0 : random() % section.rows.size();
            switch (random() % 4) {
            case 0: section.rows.insert(section.rows.begin() + long(at), anyName()); break;
            case 1:
                if (!section.rows.empty())
                    section.rows.erase(section.rows.begin() + long(at));
                break;
            case 2:
                if (!section.rows.empty())
                    section.rows[at] = anyName();
                break;
            default:
                // The last remaining section is renamed rather than erased, which keeps the list
                // from becoming empty.
                if (current.size() > 1)
                    current.erase(current.begin() + long(random() % current.size()));
                else
                    section.identifier = anyName();
            }
        }
        // Half the rounds use a limit out of reach of these few names; the others use 0 to 3, so
        // the cap is often met.
        const size_t limit = random() % 2 ? 50 : random() % 4;
        EXPECT_EQ(countChangedSectionIdentifiers(sections(previous), sections(current), limit),
                  countedBySets(previous, current, limit))
            << "round " << round;
    }
}

TEST(SectionIdentifierChanges, ASectionGivenNewRowsIsReadAgain) {
    Ref<NSArray> previous = sections({{"P", {"a", "b"}}});
    Ref<NSArray> current = sections({{"P", {"a", "b"}}});
    ASSERT_EQ(countChangedSectionIdentifiers(previous, current, 50), 0u);
    // The rows were read and kept by the count above; new rows replace them.
    Ref<NSMutableArray> rows = NSMutableArray::array();
    rows->addObject(row("c"));
    cast<FlattenedSection>(current->objectAtIndex(0))->setChildren(rows);
    // P still matches, a and b are gone and c is new, hence 3. Rows kept from the first count
    // would give 0.
    EXPECT_EQ(countChangedSectionIdentifiers(previous, current, 50), 3u);
}

}  // namespace
