/*
 * Checks styles end to end on small graphs that each test builds from a StyleFixture: look-up
 * through inherited and cascade styles, the rules for linking styles, undo, bulk copying, and the
 * will and did messages that a change sends. Most tests link styles with listOf, set values, then
 * compare both what a look-up answers and what is stored locally, since the two can differ. Where
 * messages matter, a RecordingListener is attached after the setup, so that it hears only the
 * change under test, and is taken off before the test ends.
 */
#include "styled-text/Style/RKStyle.h"

#include <gtest/gtest.h>

#include "styled-text/Style/RKStandardTextStyleAttributes.h"
#include "styled-text/Style/TestSupport/StyleFixture.h"

using namespace style_test;

namespace style_values_test {

// The inherited styles' names, in list order.
std::vector<std::string> inheritedNames(RKStyle* style) {
    std::vector<std::string> names;
    for (const Ref<RKNamedStyle>& inherited : style->inheritedStyles())
        names.push_back(inherited->name()->UTF8String());
    return names;
}

// The arguments keep their order in the array. That matters to callers, because a look-up asks the
// last member of a style's list first.
Ref<NSArray> listOf(std::initializer_list<RKStyle*> styles) {
    std::vector<id> objects(styles.begin(), styles.end());
    return make<NSArray>(objects);
}

}  // namespace style_values_test
using namespace style_values_test;

// A style with no values and no associated styles answers from the registry's defaults, while a
// key the registry doesn't know raises on reading as well as on writing.
TEST(RKStyle, AnswersDefaultsAndRefusesUnregisteredKeys) {
    StyleFixture fixture;
    Ref<RKStyle> style = fixture.style();
    EXPECT_TRUE(style->isEmpty());
    EXPECT_EQ(numberValue(style->valueForAttributeKey(NS("font-size"))), 12);
    EXPECT_TRUE(style->valueForAttributeKey(NS("font-family"))->isEqual(NS("Helvetica")));
    // The effective values include the defaults, so even an empty style yields one entry for each
    // default in the registry.
    EXPECT_EQ(style->copyEffectiveAttributeValues()->count(), fixture.context->registry()->defaultValuesDictionary()->count());
    // Caught by hand because the exception's name is checked along with its reason. ADD_FAILURE
    // covers the case where nothing is raised, which would otherwise pass unnoticed.
    try {
        style->valueForAttributeKey(NS("no-such-key"));
        ADD_FAILURE();
    } catch (const NSException& exception) {
        EXPECT_EQ(exception.name()->UTF8String(), "NSInternalInconsistencyException");
        EXPECT_EQ(exception.reason()->UTF8String(),
                  "Attempted to look up the value for an unregistered style attribute 'no-such-key'");
    }
    EXPECT_EQ(reasonOf([&] { style->setValue_forAttributeKey(number(1), NS("no-such-key")); }),
              "Attempted to set value for an unregistered attribute key of 'no-such-key'");
    // Values are validated on the way in.
    EXPECT_TRUE(style->setValue_forAttributeKey(number(70000), NS("font-size")) == false);
    // Neither the unregistered key nor the refused 70000 may leave anything behind: one raises and
    // the other answers false, and the style still holds no local value.
    EXPECT_FALSE(style->hasLocallyDefinedAttributeKeys());
}

// Setting a value equal to the inherited one stores nothing and drops a local value that is there,
// so the style goes on following Base.
TEST(RKStyle, KeepsNoValueItWouldInheritAnyway) {
    StyleFixture fixture;
    Ref<RKNamedStyle> base = fixture.named("Base");
    base->setValue_forAttributeKey(number(20), NS("font-size"));
    Ref<RKStyle> style = fixture.style();
    style->setInheritedStyles(listOf({base}));
    RecordingListener listener;
    style->addListener(&listener);
    struct Case {
        const char* what;
        double value;
        bool changed;
        bool local;
    };
    // The rows share one style and run in order, each starting from what the row before left. With
    // 20 inherited from Base, 30 is stored, 30 again changes nothing, 20 removes the local 30, and
    // 20 again finds nothing to remove. Reordering the rows would change what they expect.
    const Case cases[] = {
        {"a value of its own", 30, true, true},
        {"the same value again", 30, false, true},
        {"the inherited value removes the local one", 20, true, false},
        {"the inherited value with nothing local", 20, false, false},
    };
    for (const Case& c : cases) {
        listener.events.clear();
        EXPECT_EQ(style->setValue_forAttributeKey(number(c.value), NS("font-size")), c.changed) << c.what;
        EXPECT_EQ(style->localValueForAttributeKey(NS("font-size")) != nullptr, c.local) << c.what;
        // A change sends the listener one will and one did message, hence two events. A call that
        // changes nothing must send neither.
        EXPECT_EQ(listener.events.size(), c.changed ? 2u : 0u) << c.what;
        // The look-up gives the requested value in every row, whether it is stored locally or
        // comes from Base.
        EXPECT_EQ(numberValue(style->valueForAttributeKey(NS("font-size"))), c.value) << c.what;
    }
    // A style that allows redundant values keeps it.
    style->setAllowsRedundantValues(true);
    EXPECT_TRUE(style->setValue_forAttributeKey(number(20), NS("font-size")));
    EXPECT_TRUE(style->localValueForAttributeKey(NS("font-size")));
    // The listener is a local declared after the style and so is destroyed first; it has to leave
    // the style's list before that.
    style->removeListener(&listener);
}

// Precedence runs from the last inherited style to the first, then from the last cascade style to
// the first, and the first style that holds the key decides.
TEST(RKStyle, LaterInheritedStylesWinAndInheritedWinOverCascade) {
    StyleFixture fixture;
    Ref<RKNamedStyle> first = fixture.named("First");
    Ref<RKNamedStyle> second = fixture.named("Second");
    first->setValue_forAttributeKey(number(14), NS("font-size"));
    second->setValue_forAttributeKey(number(16), NS("font-size"));
    first->setValue_forAttributeKey(NS("Times"), NS("font-family"));
    Ref<RKStyle> lower = fixture.style();
    Ref<RKStyle> upper = fixture.style();
    lower->setValue_forAttributeKey(number(40), NS("font-size"));
    lower->setValue_forAttributeKey(number(7), NS("font-weight"));
    upper->setValue_forAttributeKey(number(9), NS("font-weight"));
    upper->setValue_forAttributeKey(NS("Courier"), NS("font-family"));
    Ref<RKStyle> style = fixture.style(listOf({lower, upper}));
    style->setInheritedStyles(listOf({first, second}));

    // Second is asked before First, so 16 wins over 14, and the 40 in the cascade style is not
    // reached.
    EXPECT_EQ(numberValue(style->valueForAttributeKey(NS("font-size"))), 16);
    EXPECT_EQ(style->styleDefiningAttributeKey(NS("font-size")), second.get());
    // Second has no family, so First's Times is taken before the walk gets to Courier in the
    // cascade list.
    EXPECT_TRUE(style->valueForAttributeKey(NS("font-family"))->isEqual(NS("Times")));
    // No inherited style sets a weight, so the cascade decides, and its last member's 9 beats the
    // 7 of the first.
    EXPECT_EQ(numberValue(style->valueForAttributeKey(NS("font-weight"))), 9);
    // The collected dictionary has to agree with the single look-ups above, key by key.
    Ref<TQMutableKnownKeyDictionary> effective = style->copyEffectiveAttributeValues();
    EXPECT_EQ(numberValue(effective->objectForKey(NS("font-size"))), 16);
    EXPECT_TRUE(effective->objectForKey(NS("font-family"))->isEqual(NS("Times")));
    EXPECT_EQ(numberValue(effective->objectForKey(NS("font-weight"))), 9);
    // Size, family and weight count once each, however many of the associated styles set them.
    EXPECT_EQ(style->nonDefaultAttributeKeys()->count(), 3u);
    EXPECT_TRUE(style->cascadesOrInheritesFromStyle(lower));
    EXPECT_FALSE(lower->cascadesOrInheritesFromStyle(style));
}

// Inherited styles are stored in display order, which here is the order the fixture created them
// in. The order of the given array has no effect, so 3, 1, 2 is stored as S1, S2, S3.
TEST(RKStyle, SortsInheritedStylesByDisplayOrder) {
    StyleFixture fixture;
    std::vector<Ref<RKNamedStyle>> named;
    for (const char* name : {"S0", "S1", "S2", "S3", "S4", "S5"})
        named.push_back(fixture.named(name));
    struct Case {
        std::vector<int> given;
        std::vector<std::string> stored;
    };
    const Case cases[] = {
        {{3, 1, 2}, {"S1", "S2", "S3"}},
        {{0, 5, 3}, {"S0", "S3", "S5"}},
    };
    for (const Case& c : cases) {
        Ref<RKStyle> style = fixture.style();
        std::vector<id> given;
        for (int index : c.given)
            given.push_back(named[index]);
        style->setInheritedStyles(make<NSArray>(given));
        EXPECT_EQ(inheritedNames(style), c.stored);
    }
    // A move ends in display order too, whatever the index asked for.
    Ref<RKStyle> style = fixture.style();
    style->setInheritedStyles(listOf({named[1], named[2], named[4]}));
    // Taken literally, the move would give S2, S4, S1; sorting puts S1 back in front.
    style->moveValueInInheritedStyles_toIndex(named[1], 2);
    EXPECT_EQ(inheritedNames(style), (std::vector<std::string>{"S1", "S2", "S4"}));
    EXPECT_EQ(reasonOf([&] { style->moveValueInInheritedStyles_toIndex(named[0], 0); }),
              "Attempted to move an inherited named style that isn't present.");
    // The array is empty, so the refusal comes from the property key alone and not from an object
    // in it.
    EXPECT_EQ(reasonOf([&] { style->addObjects_toPropertyWithKey(NSArray::array(), NS("cascadeStyles")); }),
              "Unrecognized property 'cascadeStyles'");
    EXPECT_EQ(style->valueInInheritedStylesWithName(NS("S2")), named[2].get());
    EXPECT_EQ(style->valueInInheritedStylesWithUniqueID(named[4]->identifier()), named[4].get());
}

// Each forbidden link has to raise its own reason and leave the lists as they were. The cases
// share their styles, so a link that took hold despite the exception could disturb the later rows.
TEST(RKStyle, RefusesLinksThatBreakTheRulesAndStaysUnchanged) {
    StyleFixture fixture;
    // A second fixture brings its own style context, which is what makes the style named Foreign
    // unacceptable to the first one's styles.
    StyleFixture other;
    Ref<RKNamedStyle> a = fixture.named("A");
    Ref<RKNamedStyle> b = fixture.named("B");
    // This link is what turns the second case, A inheriting B, into a cycle.
    b->setInheritedStyles(listOf({a}));
    Ref<RKStyle> plain = fixture.style();
    Ref<RKStyle> withUndo = fixture.style();
    withUndo->enableUndo();
    Ref<RKNamedStyle> foreign = other.named("Foreign");
    struct Case {
        const char* what;
        std::function<void()> link;
        std::string reason;
    };
    const Case cases[] = {
        {"itself", [&] { a->setInheritedStyles(listOf({a})); },
         "The named style \"A\" can't inherit the named style \"A\", because \"A\" already inherits \"A\"."},
        {"a cycle between named styles", [&] { a->setInheritedStyles(listOf({b})); },
         "The named style \"A\" can't inherit the named style \"B\", because \"B\" already inherits \"A\"."},
        {"another context", [&] { plain->setInheritedStyles(listOf({foreign})); },
         "Attempted to connect two styles with different style contexts."},
        {"undo onto a style without", [&] { withUndo->setCascadeStyle(plain); },
         "Attempted to cause a style with undo enabled to depend on a style without an undo enabled."},
        {"a named cascade style", [&] { plain->setCascadeStyle(a); }, "Cascade styles must not be named."},
        {"an unnamed inherited style", [&] { plain->setInheritedStyles(listOf({withUndo})); },
         "Inherited styles must be named."},
        {"the same style twice", [&] { plain->setInheritedStyles(listOf({a, a})); },
         "Attempted to directly inherit from the same style twice."},
        {"an object that is no style", [&] { plain->addObjects_toPropertyWithKey(NSArray::arrayWithObject(NS("x")), NS("inheritedStyles")); },
         "Inherited styles must be styles."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reasonOf(c.link), c.reason) << c.what;
    EXPECT_TRUE(a->inheritedStyles().empty());
    EXPECT_TRUE(plain->inheritedStyles().empty());
    EXPECT_TRUE(plain->cascadeStyles().empty());
    // The answer depends on direction: B already inherits A, so A can't take B, while B may still
    // be associated with A.
    EXPECT_FALSE(a->canAssociateStyle(b));
    EXPECT_TRUE(b->canAssociateStyle(a));
    // Unnamed styles can form a cycle through their cascade lists too. This comes after the checks
    // for empty lists because it gives plain a cascade style.
    Ref<RKStyle> cyclic = fixture.style();
    plain->setCascadeStyle(cyclic);
    // Only part of the reason is compared here, unlike the full texts in the table.
    EXPECT_NE(reasonOf([&] { cyclic->setCascadeStyle(plain); }).find("would create a self-referential style graph"),
              std::string::npos);
}

// The order of a cascade list is part of its value: the same two styles in the same order send
// nothing, while swapping them counts as a change.
TEST(RKStyle, CascadeListsChangeOnlyWhenTheyDiffer) {
    StyleFixture fixture;
    Ref<RKStyle> one = fixture.style();
    Ref<RKStyle> two = fixture.style();
    Ref<RKStyle> style = fixture.style();
    // This name is what the recorded events show for the style, as in "will run 2".
    style->setSelectionRelativeName(NS("run"));
    style->setCascadeStyles(listOf({one, two}));
    RecordingListener listener;
    style->addListener(&listener);
    style->setCascadeStyles(listOf({one, two}));
    EXPECT_TRUE(listener.events.empty());
    style->setCascadeStyles(listOf({two, one}));
    // The change begins at this very style, so the will message carries the bare kind, without
    // RKStyleChangeThroughDependency.
    EXPECT_EQ(listener.events, (std::vector<std::string>{"will run 2", "did run"}));
    style->removeListener(&listener);
    style->setCascadeStyle(nullptr);
    // A style listens to those it depends on. Clearing the cascade must therefore also take it off
    // the list of the style it used before.
    EXPECT_EQ(one->listeners().size(), 0u);
}

// Each step is undone by itself, latest first: the inherited style goes, then 24 returns to 18,
// then the local size disappears altogether.
TEST(RKStyle, UndoRestoresValuesAndInheritedStyles) {
    StyleFixture fixture;
    Ref<RKNamedStyle> heading = fixture.named("Heading");
    Ref<RKStyle> style = fixture.style();
    style->enableUndo();
    fixture.step([&] { style->setValue_forAttributeKey(number(18), NS("font-size")); });
    fixture.step([&] { style->setValue_forAttributeKey(number(24), NS("font-size")); });
    fixture.step([&] { style->setInheritedStyles(listOf({heading})); });
    fixture.undoLast();
    EXPECT_TRUE(style->inheritedStyles().empty());
    // Undoing the inheritance must also end the listening, or later changes of Heading would still
    // reach this style.
    EXPECT_EQ(heading->listeners().size(), 0u);
    fixture.undoLast();
    EXPECT_EQ(numberValue(style->valueForAttributeKey(NS("font-size"))), 18);
    fixture.undoLast();
    EXPECT_FALSE(style->localValueForAttributeKey(NS("font-size")));
    // A style that goes away takes its undo actions with it, so the next undo reaches the step
    // before (the named style's insertion) and touches nothing that is gone.
    fixture.step([&] { style->setValue_forAttributeKey(number(30), NS("font-size")); });
    style = nullptr;
    fixture.undoLast();
    EXPECT_EQ(fixture.list()->countOfNamedStyles(), 0u);
}

// Copying replaces what the target held, merging adds to it, and the removals differ in whether
// they spare internal attributes such as text-attachment and the inherited named styles.
TEST(RKStyle, BulkOperationsCopyMergeAndClear) {
    StyleFixture fixture;
    Ref<RKNamedStyle> body = fixture.named("Body");
    body->setValue_forAttributeKey(number(13), NS("font-size"));
    Ref<RKStyle> source = fixture.style();
    source->setInheritedStyles(listOf({body}));
    source->setValue_forAttributeKey(NSNumber::numberWithBool(true), NS("font-italic"));
    source->setValue_forAttributeKey(NS("attachment"), NS("text-attachment"));

    Ref<RKStyle> copy = fixture.style();
    copy->setValue_forAttributeKey(number(3), NS("font-weight"));
    EXPECT_TRUE(copy->setStyle_ignoringInternalAttributes(source, true));
    // The first copy leaves out the attachment because it is internal, so the two styles can't be
    // equal yet.
    EXPECT_TRUE(copy->hasLocalAttributesValuesEqualToStyle(source) == false);
    // The size of 13 belongs to Body and is only inherited by the source, so the copy gets the
    // link and no local size.
    EXPECT_FALSE(copy->localValueForAttributeKey(NS("font-size")));
    // The copy's own weight of 3 is gone, which shows that setStyle replaces and does not merge.
    EXPECT_FALSE(copy->localValueForAttributeKey(NS("font-weight")));
    EXPECT_FALSE(copy->localValueForAttributeKey(NS("text-attachment")));
    // Without the exception for internal attributes the attachment comes along, so this second
    // call still changes something and answers true.
    EXPECT_TRUE(copy->setStyle(source));
    EXPECT_TRUE(copy->hasLocalAttributesValuesEqualToStyle(source));

    Ref<RKStyle> merged = fixture.style();
    merged->setValue_forAttributeKey(NSNumber::numberWithBool(false), NS("font-condensed"));
    EXPECT_TRUE(merged->mergeStyle(source));
    EXPECT_EQ(inheritedNames(merged), std::vector<std::string>{"Body"});
    EXPECT_TRUE(merged->localValueForAttributeKey(NS("font-italic")));

    copy->removeLocallyDefinedAttributes();
    // The general removal keeps internal values. Emptying the copy takes the two further calls
    // below, one for the attachment and one for Body.
    EXPECT_TRUE(copy->localValueForAttributeKey(NS("text-attachment")));
    EXPECT_FALSE(copy->localValueForAttributeKey(NS("font-italic")));
    copy->removeLocalInternalValues();
    copy->removeLocallyDefinedAttributesAndInheritedNamedStyles();
    EXPECT_TRUE(copy->isEmpty());

    // Keeping what two styles share leaves equal values; another context is refused.
    Ref<RKStyle> same = fixture.style();
    same->setInheritedStyles(listOf({body}));
    same->setValue_forAttributeKey(NSNumber::numberWithBool(true), NS("font-italic"));
    // Source is compared first, while the other style still holds the matching italic and Body;
    // the opposite comparison below empties that style.
    source->removeAttributesBasedOnStyle_comparison(same, RKStyleKeepShared);
    EXPECT_TRUE(source->localValueForAttributeKey(NS("font-italic")));
    // Everything this style holds, the italic value and the link to Body, is also in source, so
    // removing what they share leaves nothing.
    same->removeAttributesBasedOnStyle_comparison(source, RKStyleRemoveShared);
    EXPECT_TRUE(same->isEmpty());
    StyleFixture other;
    EXPECT_EQ(reasonOf([&] { source->removeAttributesBasedOnStyle_comparison(other.style(), RKStyleKeepShared); }),
              "Style must be in the same context");
}

// The results list each distinct value once, in the order the styles first show it, and an empty
// list of styles gives null instead of an empty array.
TEST(RKStyle, ClassOperationsOverListsOfStyles) {
    StyleFixture fixture;
    Ref<RKStyle> a = fixture.style();
    Ref<RKStyle> b = fixture.style();
    Ref<RKStyle> c = fixture.style();
    Ref<NSArray> styles = listOf({a, b, c});
    EXPECT_FALSE(RKStyle::valuesForAttribute_inStyles(RKUnderlineStyleStyleAttribute, NSArray::array()));
    EXPECT_TRUE(RKStyle::setEnumValue_forAttribute_inStyles(9, RKUnderlineStyleStyleAttribute, listOf({a, b})));
    // Three styles give two entries: a and b share 9, and c, which was not set, answers 0.
    EXPECT_EQ(RKStyle::enumValuesForAttribute_inStyles(RKUnderlineStyleStyleAttribute, styles),
              (std::vector<int32_t>{9, 0}));
    EXPECT_TRUE(RKStyle::valuesForAttribute_inStyles(RKUnderlineStyleStyleAttribute, styles)
                    ->isEqual(NSArray::arrayWithObjects({NS("double"), NS("none")})));
}

// Each level holds two named styles that both inherit both styles of the level below: a walk
// that took every path would meet the bottom 2^30 times.
TEST(RKStyle, ADiamondLadderOfThirtyLevelsAnswersAtOnce) {
    StyleFixture fixture;
    Ref<RKNamedStyle> bottom = fixture.named("Bottom");
    bottom->setValue_forAttributeKey(number(9), NS("font-size"));
    // The second bottom style has no values. It is there so that the first level already has two
    // parents to inherit.
    std::vector<Ref<RKNamedStyle>> level = {bottom, fixture.named("Bottom'")};
    for (int depth = 1; depth <= 30; ++depth) {
        std::string name = "L" + std::to_string(depth);
        Ref<RKNamedStyle> left = fixture.named((name + "a").c_str());
        Ref<RKNamedStyle> right = fixture.named((name + "b").c_str());
        left->setInheritedStyles(listOf({level[0], level[1]}));
        right->setInheritedStyles(listOf({level[0], level[1]}));
        level = {left, right};
    }
    Ref<RKStyle> top = fixture.style();
    top->setInheritedStyles(listOf({level[0], level[1]}));
    RecordingListener listener;
    top->addListener(&listener);
    EXPECT_EQ(numberValue(top->valueForAttributeKey(NS("font-size"))), 9);
    EXPECT_EQ(numberValue(top->copyEffectiveAttributeValues()->objectForKey(NS("font-size"))), 9);
    // The question whether a distant style has influence has to pass over styles it has met as
    // well, or it would take as long as the full set of paths.
    EXPECT_TRUE(top->isInfluencedByStyle(bottom));
    int visits = 0;
    top->iterateStyles([&](RKStyle*) {
        ++visits;
        return RKStyleWalkContinue;
    });
    // Two bottom styles, two on each of 30 levels and the starting style itself make 2 + 60 + 1 =
    // 63, so each style is visited once.
    EXPECT_EQ(visits, 63);
    bottom->setValue_forAttributeKey(number(11), NS("font-size"));
    // One will and one did arrive despite the many paths, since a style already marked as in the
    // change isn't prepared again and is placed only after both styles it inherits.
    // RKStyleChangeThroughDependency is part of the number because the change began at the bottom.
    EXPECT_EQ(listener.events, (std::vector<std::string>{"will ? 256", "did ?"}));
    EXPECT_EQ(changedKeys(listener.changes[0]), std::vector<std::string>{"font-size"});
    top->removeListener(&listener);
}
