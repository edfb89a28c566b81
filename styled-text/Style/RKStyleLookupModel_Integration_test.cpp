// A model of the lookup order written in Python from the rules of styles alone reads random
// style graphs (named and cascade styles, up to eight levels, shared ancestors) and must find
// the same effective values; it also checks that a change reaches every style after the styles
// it depends on, with the did messages in reverse.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "foundation/TestSupport/PythonOracle.h"
#include "styled-text/Style/TestSupport/StyleFixture.h"

using namespace style_test;

namespace lookup_model_test {

// Reads one graph per line as JSON and prints one answer line for it: "key=value" for the styles
// in the order given, with the keys sorted, then "order ok" or "order bad". ourAnswer builds the
// same text from the library's side, so a change to the format here must be made there too. With
// inherited styles A (order 0) and B (order 1), the walk takes B, then what stands behind B, and
// only then A. The order is ok when the changed style comes first, no style repeats, and
// dependencies come before their dependents.
const char* const lookupModel = R"PY(
import functools, json, sys

def effective(styles, defaults, root, key):
    # The walk: the style itself, then each inherited style from the last to the first, each
    # followed by what stands behind it, then the cascade styles likewise. Inherited styles are
    # taken in ascending display order. The first style holding the key gives the value. What a
    # walk finds behind a style depends on that style alone, so it is remembered: the model then
    # takes a deep ladder of shared styles in its stride.
    @functools.lru_cache(maxsize=None)
    def walk(sid, include_root):
        style = styles[sid]
        if include_root and key in style["values"]:
            return style["values"][key]
        inherited = sorted(style["inherited"], key=lambda other: styles[other]["order"])
        for group in (inherited, style["cascade"]):
            for other in reversed(group):
                if key in styles[other]["values"]:
                    return styles[other]["values"][key]
                found = walk(other, False)
                if found is not None:
                    return found
        return None
    found = walk(root, True)
    return defaults[key] if found is None else found

for line in sys.stdin:
    case = json.loads(line)
    styles = {style["id"]: style for style in case["styles"]}
    answers = []
    for style in case["styles"]:
        for key in sorted(case["defaults"]):
            answers.append("%s=%s" % (key, effective(styles, case["defaults"], style["id"], key)))
    will, did = case["will"], case["did"]
    position = {sid: index for index, sid in enumerate(will)}
    ordered = len(position) == len(will) and will[:1] == [case["changed"]]
    for sid in will:
        for other in styles[sid]["inherited"] + styles[sid]["cascade"]:
            if other in position and position[other] >= position[sid]:
                ordered = False
    answers.append("order %s" % ("ok" if ordered and did == list(reversed(will)) else "bad"))
    print(" ".join(answers))
)PY";

// Adds quotes but escapes nothing, so it suits only texts without quotes, backslashes or control
// characters.
std::string jsonString(const std::string& text) { return "\"" + text + "\""; }

// Numbers are written through intValue, so a fraction would be lost; the values made here are
// whole. Local, default and effective values pass through this one function, which lets the test
// compare them as plain text.
std::string valueText(NSObject* value) {
    if (auto* number = cast<NSNumber>(value))
        return std::to_string(number->intValue());
    return cast<NSString>(value)->UTF8String();
}

// One instance listens to a whole graph at once, so the two lists give the order of messages
// across styles and not just within one. The names recorded must be those that jsonOfGraph writes
// as ids, because the model looks them up in its table of styles.
class OrderListener : public NSObject, public RKStyleListener {
public:
    std::vector<std::string> will;
    std::vector<std::string> did;
    void style_willChange(RKStyle* style, uint32_t) override { will.push_back(nameOf(style)); }
    void style_didChange(RKStyle* style, RKStyleChange*) override { did.push_back(nameOf(style)); }
    NSObject* listenerObject() override { return this; }
};

// The three vectors run in parallel: index i means the same style in each.
struct Graph {
    std::vector<Ref<RKStyle>> styles;
    std::vector<int> levels;
    // The inherited styles in the order they were handed over, before the style could arrange them
    // itself.
    std::vector<std::vector<Ref<RKStyle>>> inheritedAsGiven;
};

// Already in ascending text order, as the model's sorted() gives them.
const NSString* const modelKeys[] = {NS("font-family"), NS("font-size"), NS("font-weight")};

// The few choices (F0 to F3, 8 to 13, 1 to 5) make equal values in different styles common. Sizes
// stop at 13, so the test's later change to 21 or more cannot match one set here.
id randomValue(std::mt19937& random, size_t key) {
    switch (key) {
    case 0: return NSString::stringWithFormat(NS("F%d"), static_cast<int32_t>(random() % 4));
    case 1: return NSNumber::numberWithInt(static_cast<int32_t>(8 + random() % 6));
    default: return NSNumber::numberWithInt(static_cast<int32_t>(1 + random() % 5));
    }
}

// Named styles N0... and cascade styles C0..., each on a level from 0 to 7 and linked only to
// styles of lower levels; the list is then shuffled so that display orders differ from the
// order of making.
Graph randomGraph(StyleFixture& fixture, std::mt19937& random) {
    Graph graph;
    // Positions in graph.styles: 0 to 9 are the named styles and 10 to 19 the cascade styles. The
    // test i >= named.size() further down relies on the named ones being added first.
    std::vector<size_t> named, cascade;
    for (int i = 0; i < 10; ++i) {
        Ref<RKNamedStyle> style = fixture.named(("N" + std::to_string(i)).c_str());
        named.push_back(graph.styles.size());
        graph.styles.push_back(style);
        graph.levels.push_back(static_cast<int>(random() % 8));
    }
    for (int i = 0; i < 10; ++i) {
        Ref<RKStyle> style = fixture.style();
        // The names must differ from one another and from N0 to N9, since the model keys its table
        // of styles by name.
        style->setSelectionRelativeName(NSString::stringWithUTF8String("C" + std::to_string(i)));
        cascade.push_back(graph.styles.size());
        graph.styles.push_back(style);
        graph.levels.push_back(static_cast<int>(random() % 8));
    }
    for (int moves = 0; moves < 10; ++moves) {
        RKNamedStyleList* list = fixture.list();
        list->moveNamedStyle_toIndex(list->valueInNamedStylesAtIndex(random() % 10), random() % 10);
    }
    // Gives a style without inherited styles its own empty entry, which keeps the indices in step.
    graph.inheritedAsGiven.resize(graph.styles.size());
    for (size_t i = 0; i < graph.styles.size(); ++i) {
        std::vector<id> inherited, cascadeStyles;
        for (size_t candidate : named) {
            // The strict comparison keeps the graph free of cycles: a style on level 3 can link to
            // levels 0 to 2 only, and one on level 0 links to nothing.
            if (graph.levels[candidate] < graph.levels[i] && random() % 3 == 0)
                inherited.push_back(graph.styles[candidate]);
        }
        // Handed over in random order, so the expected values come out only if the style itself
        // goes by display order, as the model does when it sorts.
        std::shuffle(inherited.begin(), inherited.end(), random);
        for (const id& style : inherited)
            graph.inheritedAsGiven[i].push_back(cast<RKStyle>(style.get()));
        graph.styles[i]->setInheritedStyles(make<NSArray>(inherited));
        // Only the styles made as cascade styles get cascade links; named styles have inherited
        // styles alone.
        if (i >= named.size()) {
            for (size_t candidate : cascade) {
                if (graph.levels[candidate] < graph.levels[i] && random() % 3 == 0)
                    cascadeStyles.push_back(graph.styles[candidate]);
            }
            // This order is not shuffled and needs no sorting in the model, which takes the
            // cascade list as it stands, from last to first.
            graph.styles[i]->setCascadeStyles(make<NSArray>(cascadeStyles));
        }
    }
    // Values are set when the links are complete. About one in three pairs of style and key is
    // given a value; the others have to be found further along the walk or in the defaults.
    for (const Ref<RKStyle>& style : graph.styles) {
        for (size_t key = 0; key < 3; ++key) {
            if (random() % 3 == 0)
                style->setValue_forAttributeKey(randomValue(random, key), const_cast<NSString*>(modelKeys[key]));
        }
    }
    return graph;
}

// Describes the graph as it is at the moment of the call, so it must run after the change whose
// messages the listener holds. The text has no line break, because the model takes a line as a
// whole case.
std::string jsonOfGraph(const Graph& graph, StyleFixture& fixture, const OrderListener& listener,
                        const std::string& changed) {
    std::ostringstream json;
    json << "{\"defaults\": {";
    for (size_t key = 0; key < 3; ++key) {
        NSString* name = const_cast<NSString*>(modelKeys[key]);
        json << (key ? ", " : "") << jsonString(name->UTF8String()) << ": "
             << jsonString(valueText(fixture.context->registry()->attributeWithKey(name)->defaultValue()));
    }
    json << "}, \"styles\": [";
    for (size_t i = 0; i < graph.styles.size(); ++i) {
        RKStyle* style = graph.styles[i];
        // Cascade styles have no display order and get 0. The model sorts only inherited styles,
        // which are named ones in these graphs, so that 0 is not used.
        auto* named = cast<RKNamedStyle>(style);
        json << (i ? ", " : "") << "{\"id\": " << jsonString(nameOf(style))
             << ", \"order\": " << (named ? named->displayOrder() : 0) << ", \"values\": {";
        bool first = true;
        for (size_t key = 0; key < 3; ++key) {
            NSString* name = const_cast<NSString*>(modelKeys[key]);
            // Only the style's own values are written; a missing key is what sends the model on to
            // the next style.
            if (NSObject* local = style->localValueForAttributeKey(name)) {
                json << (first ? "" : ", ") << jsonString(name->UTF8String()) << ": " << jsonString(valueText(local));
                first = false;
            }
        }
        json << "}, \"inherited\": [";
        // Takes the order as given and not the style's own list, so that the model works out the
        // display order independently.
        for (size_t j = 0; j < graph.inheritedAsGiven[i].size(); ++j)
            json << (j ? ", " : "") << jsonString(nameOf(graph.inheritedAsGiven[i][j]));
        json << "], \"cascade\": [";
        for (size_t j = 0; j < style->cascadeStyles().size(); ++j)
            json << (j ? ", " : "") << jsonString(nameOf(style->cascadeStyles()[j]));
        json << "]}";
    }
    auto list = [](const std::vector<std::string>& names) {
        std::string text = "[";
        for (size_t i = 0; i < names.size(); ++i)
            text += (i ? ", " : "") + jsonString(names[i]);
        return text + "]";
    };
    json << "], \"changed\": " << jsonString(changed) << ", \"will\": " << list(listener.will)
         << ", \"did\": " << list(listener.did) << "}";
    return json.str();
}

// Thirty levels of two named styles that both inherit both styles of the level below, with
// values here and there.
Graph ladderGraph(StyleFixture& fixture) {
    // Makes 31 levels of two styles, 62 in all. From a top style there are 2 to the power of 30
    // paths down to the bottom level, over a billion, so a lookup or traversal that followed each
    // path separately would not finish in reasonable time.
    Graph graph;
    std::vector<Ref<RKStyle>> below;
    for (int depth = 0; depth <= 30; ++depth) {
        std::vector<Ref<RKStyle>> level;
        for (const char* side : {"a", "b"}) {
            Ref<RKNamedStyle> style = fixture.named(("L" + std::to_string(depth) + side).c_str());
            style->setInheritedStyles(make<NSArray>(std::vector<id>(below.begin(), below.end())));
            graph.inheritedAsGiven.push_back(below);
            // Depths 3, 10, 17 and 24 are given a weight equal to the depth, so a style above
            // several of them must find the nearest.
            if (depth % 7 == 3)
                style->setValue_forAttributeKey(NSNumber::numberWithInt(depth), NS("font-weight"));
            level.push_back(style);
            graph.styles.push_back(style);
            graph.levels.push_back(depth);
        }
        // Replaced only after both sides are made, so a and b of one level do not inherit each
        // other.
        below = level;
    }
    // Family and size are set on different styles at the very bottom, so the top level finds them
    // only by going down through thirty levels.
    graph.styles[0]->setValue_forAttributeKey(NS("F1"), NS("font-family"));
    graph.styles[1]->setValue_forAttributeKey(NSNumber::numberWithInt(9), NS("font-size"));
    return graph;
}

// Must match the model's line character for character: pairs in the order of graph.styles, one
// space after each, then the order word. The keys are listed in sorted order for the same reason.
std::string ourAnswer(const Graph& graph, const std::string& order) {
    std::string answer;
    for (const Ref<RKStyle>& style : graph.styles) {
        for (NSString* key : {NS("font-family"), NS("font-size"), NS("font-weight")})
            answer += key->UTF8String() + std::string("=") + valueText(style->valueForAttributeKey(key)) + " ";
    }
    return answer + "order " + order;
}

}  // namespace lookup_model_test
using namespace lookup_model_test;

TEST(RKStyleLookupModel_Integration, PythonModelFindsTheSameValuesAndOrder) {
    std::vector<std::string> cases, expected;
    // Declared outside the loop, so a fixture outlives the graph made from it. The unique_ptr
    // keeps the fixture reference valid when the vector grows.
    std::vector<std::unique_ptr<StyleFixture>> fixtures;
    size_t reached = 0;
    for (unsigned seed = 1; seed <= 25; ++seed) {
        // The seed is the number in a failure message: "graph 7" is seed 7, and graph 26 is the
        // ladder.
        std::mt19937 random(seed);
        fixtures.push_back(std::make_unique<StyleFixture>());
        StyleFixture& fixture = *fixtures.back();
        Graph graph = randomGraph(fixture, random);
        // Attached only after the graph is complete, so the lists hold the messages of the one
        // change below.
        OrderListener listener;
        for (const Ref<RKStyle>& style : graph.styles)
            style->addListener(&listener);
        RKStyle* changed = graph.styles[random() % graph.styles.size()];
        changed->setValue_forAttributeKey(NSNumber::numberWithInt(static_cast<int32_t>(20 + seed)), NS("font-size"));
        // The listener lives on the stack and must leave the styles before it goes out of scope.
        for (const Ref<RKStyle>& style : graph.styles)
            style->removeListener(&listener);
        // The ladder's messages are not added, so the 25 random graphs alone must bring more than
        // 3 * 26 = 78.
        reached += listener.will.size();
        cases.push_back(jsonOfGraph(graph, fixture, listener, nameOf(changed)));
        expected.push_back(ourAnswer(graph, "ok"));
    }
    {
        fixtures.push_back(std::make_unique<StyleFixture>());
        StyleFixture& fixture = *fixtures.back();
        Graph ladder = ladderGraph(fixture);
        OrderListener listener;
        for (const Ref<RKStyle>& style : ladder.styles)
            style->addListener(&listener);
        ladder.styles[0]->setValue_forAttributeKey(NSNumber::numberWithInt(10), NS("font-size"));
        for (const Ref<RKStyle>& style : ladder.styles)
            style->removeListener(&listener);
        // The change at the first bottom style reaches itself and the 60 styles above, once each
        // despite the many paths. Only its neighbour on the bottom level, which does not depend on
        // it, hears nothing: 62 - 1 = 61.
        EXPECT_EQ(listener.will.size(), ladder.styles.size() - 1);
        cases.push_back(jsonOfGraph(ladder, fixture, listener, nameOf(ladder.styles[0])));
        expected.push_back(ourAnswer(ladder, "ok"));
    }
    // The graphs are deep enough that changes travel: on average past a few styles.
    EXPECT_GT(reached, 3 * cases.size());
    int status = -1;
    std::vector<std::string> answers = vorn_test::runPython(lookupModel, cases, &status);
    ASSERT_EQ(status, 0);
    // Stops the test before the loop could read past the end of a shorter list of answers.
    ASSERT_EQ(answers.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(answers[i], expected[i]) << "graph " << i + 1 << ": " << cases[i];
}
