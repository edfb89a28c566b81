// A model of the styled storage written in Python from the rules of styles alone, over
// per-character values: random edits and restyles (insertions, deletions, base and named style
// changes, values set over ranges, named styles applied and local styles deleted, undo and redo)
// run on the storage, and after every step the values read back from its runs must be the
// model's.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "foundation/TestSupport/PythonOracle.h"
#include "platform/Foundation/NSUndoManager.h"
#include "styled-text/Text/TestSupport/StyledStorageFixture.h"

using namespace style_test;

namespace storage_model_test {

// The script reads one JSON operation a line and prints the resulting runs after each. Every
// character holds its four values and the name of its named style, or None. Undo keeps pairs of
// whole snapshots, taken before and after, so undo restores the first and redo the second. A step
// whose snapshots agree is not recorded and leaves the redo stack alone, while an insertion or
// deletion empties both stacks. Three characters in the default style print as
// "3:12,0,natural,none,-".
const char* const storageModel = R"PY(
import json, sys

KEYS = ["font-size", "font-italic", "paragraph-alignment", "underline-style"]
DEFAULTS = {"font-size": "12", "font-italic": "0", "paragraph-alignment": "natural", "underline-style": "none"}

base, named, chars = {}, {"N0": {}, "N1": {}}, []
undo, redo = [], []

def base_value(key):
    return base.get(key, DEFAULTS[key])

def named_value(name, key):
    # A named style stands on nothing: what it does not hold is the default.
    return named[name].get(key, DEFAULTS[key])

def base_char():
    return {"values": {key: base_value(key) for key in KEYS}, "inherited": None}

def snapshot():
    return json.dumps([base, named, chars], sort_keys=True)

def restore(text):
    global base, named, chars
    base, named, chars = json.loads(text)

def follow(selected, key, old, new):
    # A character follows a change only where it had the changed style's old value.
    for char in selected:
        if char["values"][key] == old:
            char["values"][key] = new

def selection_value_after(char, key, inherited):
    # The selection style of a run holds the run's values that differ from what it inherits
    # (its named style's, else the base style's); the rest comes from the new named style, else
    # from the base style.
    old = char["inherited"]
    inherited_old = named[old][key] if old and key in named[old] else base_value(key)
    if char["values"][key] != inherited_old:
        return char["values"][key]
    if inherited and key in named[inherited]:
        return named[inherited][key]
    return base_value(key)

def step(op):
    global chars
    kind = op["op"]
    if kind == "insert":
        p, text = op["at"], op["text"]
        if not chars:
            template = base_char()
        else:
            template = chars[p - 1] if p > 0 else chars[0]
        chars[p:p] = [json.loads(json.dumps(template)) for _ in text]
    elif kind == "delete":
        del chars[op["at"]:op["at"] + op["length"]]
    elif kind == "base":
        old = base_value(op["key"])
        # Neither style stores a value equal to the default it would get anyway.
        if op["value"] == DEFAULTS[op["key"]]:
            base.pop(op["key"], None)
        else:
            base[op["key"]] = op["value"]
        follow(chars, op["key"], old, base_value(op["key"]))
    elif kind == "named":
        old = named_value(op["name"], op["key"])
        if op["value"] == DEFAULTS[op["key"]]:
            named[op["name"]].pop(op["key"], None)
        else:
            named[op["name"]][op["key"]] = op["value"]
        new = named_value(op["name"], op["key"])
        if old != new:
            follow([c for c in chars if c["inherited"] == op["name"]], op["key"], old, new)
    elif kind == "set":
        for char in chars[op["at"]:op["at"] + op["length"]]:
            char["values"][op["key"]] = op["value"]
    elif kind == "apply":
        for char in chars[op["at"]:op["at"] + op["length"]]:
            char["values"] = {key: selection_value_after(char, key, op["name"]) for key in KEYS}
            char["inherited"] = op["name"]
    elif kind == "clear":
        for char in chars[op["at"]:op["at"] + op["length"]]:
            char["values"] = {key: base_value(key) for key in KEYS}
            char["inherited"] = None

def runs():
    out, previous, count = [], None, 0
    for char in chars:
        text = ",".join(char["values"][key] for key in KEYS) + "," + (char["inherited"] or "-")
        if text == previous:
            count += 1
            continue
        if previous is not None:
            out.append("%d:%s" % (count, previous))
        previous, count = text, 1
    if previous is not None:
        out.append("%d:%s" % (count, previous))
    return "|".join(out)

for line in sys.stdin:
    op = json.loads(line)
    if op["op"] == "undo":
        if undo:
            before, after = undo.pop()
            restore(before)
            redo.append((before, after))
    elif op["op"] == "redo":
        if redo:
            before, after = redo.pop()
            restore(after)
            undo.append((before, after))
    else:
        before = snapshot()
        step(op)
        after = snapshot()
        if op["op"] in ("insert", "delete"):
            # The text's edits are not undone here: an editor keeps their undo itself.
            undo, redo = [], []
        elif before != after:
            undo.append((before, after))
            redo = []
    print(runs())
)PY";

// The order must be that of KEYS in the script: both sides join the values in this order and
// compare the joined text. The index into this array also selects the row of choices and the value
// type in valueObject.
const char* const keys[] = {"font-size", "font-italic", "paragraph-alignment", "underline-style"};
// Row i holds the values tried for keys[i]. Each row contains the key's default, so random changes
// also reach the model's branch that removes a stored value instead of writing it.
const std::vector<std::vector<std::string>> choices = {
    {"10", "12", "14", "18"}, {"0", "1"}, {"natural", "left", "center", "right"}, {"none", "single", "double"}};

// Keys 0 and 1, the font size and the italic flag, are numbers to the storage and the other two
// are strings. A new numeric key must come before the string keys, or this test on the index must
// change.
Ref<NSObject> valueObject(size_t key, const std::string& text) {
    if (key <= 1)
        return NSNumber::numberWithInt(std::stoi(text));
    return NSString::stringWithUTF8String(text);
}

// Writes a value as the model spells it: %g turns 12.0 into "12" and a true flag into "1", so a
// number compares equal to the text in choices.
std::string valueText(NSObject* value) {
    if (auto* number = cast<NSNumber>(value))
        return NSString::stringWithFormat(NS("%g"), number->doubleValue())->UTF8String();
    return cast<NSString>(value)->UTF8String();
}

// The storage's runs as the model writes them.
std::string runsOf(StyledStorageFixture& fixture, RKStyledTextStorage* storage) {
    // Neighbouring runs with the same text are joined, as the model's runs() does. The storage may
    // split where the dictionaries differ in something not compared here: lengths 3 and 2 with
    // equal text become one run of 5.
    std::vector<std::pair<size_t, std::string>> runs;
    NSRange run{0, 0};
    // The call in the body fills run, and its end is the next index. An empty storage skips the
    // loop and gives an empty string, which matches the blank line the model prints when it has no
    // characters.
    for (NSUInteger index = 0; index < storage->length(); index = NSMaxRange(run)) {
        NSDictionary* attributes = storage->attributesAtIndex_effectiveRange(index, &run);
        // The attributes are turned back into a style, so the comparison is of resolved values and
        // the named style, not of raw dictionaries.
        Ref<RKStyle> style = NSAttributedString_RKExtensions::newStyleFromTextAttributes_context(attributes, fixture.context);
        std::string text;
        for (const char* key : keys)
            text += valueText(style->valueForAttributeKey(NSString::stringWithUTF8String(key))) + ",";
        text += style->inheritedStyles().empty() ? std::string("-") : style->inheritedStyles()[0]->name()->UTF8String();
        if (!runs.empty() && runs.back().second == text)
            runs.back().first += run.length;
        else
            runs.push_back({run.length, text});
    }
    std::string out;
    for (const auto& [length, text] : runs)
        out += (out.empty() ? "" : "|") + std::to_string(length) + ":" + text;
    return out;
}

// Nothing is escaped, which is enough for the keys, the listed values and the letters a to z that
// pass through here.
std::string quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace storage_model_test
using namespace storage_model_test;

// Each sequence applies 36 random steps to a storage, logging every operation as JSON and the runs
// seen after it. The model runs once at the end of a sequence over the whole log, and the two
// lists are compared index by index.
TEST(RKStyledTextStorageModel_Integration, PythonModelFollowsEveryStep) {
    // The fixed seed repeats the same steps on every run of one build. Another standard library
    // may draw other steps, because the results of uniform_int_distribution are not fixed by the
    // standard.
    std::mt19937 random(20261218);
    // Gives 0 to n - 1. n must not be 0, as n - 1 would wrap to the largest size_t, so the callers
    // test length first.
    auto below = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
    for (int sequence = 0; sequence < 8; ++sequence) {
        StyledStorageFixture fixture;
        // The names must be those the script starts with in its named dictionary.
        Ref<RKNamedStyle> namedStyles[] = {fixture.named("N0"), fixture.named("N1")};
        // The model records changes to named styles for undo, so they must be undoable here as
        // well.
        for (const Ref<RKNamedStyle>& style : namedStyles)
            style->enableUndo();
        Ref<RKStyledTextStorage> storage = fixture.storage("");
        std::vector<std::string> operations;
        std::vector<std::string> observed;
        for (int stepIndex = 0; stepIndex < 36; ++stepIndex) {
            const NSUInteger length = storage->length();
            // An empty storage can take only an insertion, so the other kinds find at least one
            // character and a span of at least 1.
            size_t kind = length == 0 ? 0 : below(9);
            size_t key = below(4);
            std::string value = choices[key][below(choices[key].size())];
            NSUInteger at = length ? NSUInteger(below(length)) : 0;
            // The span stays inside the text: with length 5 and at 3 it is 1 or 2, so at + span
            // never passes 5.
            NSUInteger span = length ? NSUInteger(1 + below(length - at)) : 0;
            std::string keyText = quoted(keys[key]);
            std::ostringstream op;
            // Appends to op, so it has to be called after the opening fields and before the
            // closing brace are written.
            auto rangeFields = [&] { op << ",\"at\":" << at << ",\"length\":" << span; };
            Ref<NSString> keyObject = NSString::stringWithUTF8String(keys[key]);
            RKStyleAttribute* attribute = fixture.context->registry()->attributeWithKey(keyObject);
            switch (kind) {
            case 0: {
                std::string text(1 + below(5), char('a' + below(26)));
                // The position may equal the length, which appends; hence length + 1 here, where
                // at stops at the last character.
                NSUInteger where = length ? NSUInteger(below(length + 1)) : 0;
                op << "{\"op\":\"insert\",\"at\":" << where << ",\"text\":" << quoted(text) << "}";
                storage->replaceCharactersInRange_withString(NSMakeRange(where, 0), NSString::stringWithUTF8String(text));
                // The model empties both its stacks after a text edit. With actions left here, a
                // later undo would change the storage and not the model.
                fixture.undo->removeAllActions();
                break;
            }
            case 1:
                op << "{\"op\":\"delete\"";
                rangeFields();
                op << "}";
                storage->replaceCharactersInRange_withString(NSMakeRange(at, span), NS(""));
                fixture.undo->removeAllActions();
                break;
            case 2:
                op << "{\"op\":\"base\",\"key\":" << keyText << ",\"value\":" << quoted(value) << "}";
                // One step here must answer to one entry on the model's undo stack. Setting a
                // value the base style already has must leave nothing to undo, since the model
                // records nothing for it.
                fixture.step([&] { fixture.base->setValue_forAttributeKey(valueObject(key, value), keyObject); });
                break;
            case 3: {
                size_t which = below(2);
                op << "{\"op\":\"named\",\"name\":\"N" << which << "\",\"key\":" << keyText << ",\"value\":" << quoted(value)
                   << "}";
                // Only characters under this named style that still show its old value may follow;
                // one set to another value keeps it.
                fixture.step([&] { namedStyles[which]->setValue_forAttributeKey(valueObject(key, value), keyObject); });
                break;
            }
            case 4:
                op << "{\"op\":\"set\",\"key\":" << keyText << ",\"value\":" << quoted(value);
                rangeFields();
                op << "}";
                fixture.step([&] { storage->setValue_forAttribute_range(valueObject(key, value), attribute, NSMakeRange(at, span)); });
                break;
            case 5: {
                size_t which = below(2);
                op << "{\"op\":\"apply\",\"name\":\"N" << which << "\"";
                rangeFields();
                op << "}";
                fixture.step([&] {
                    // Setting the inherited style on the selection styles keeps values that differ
                    // from what was inherited before. With base size 12 and a named size of 14, a
                    // plain character goes from 12 to 14, but one set to 18 stays at 18.
                    Ref<NSArray> selections = storage->stylesForRange(NSMakeRange(at, span));
                    for (const id& style : *selections)
                        cast<RKStyle>(style.get())->setInheritedStyles(NSArray::arrayWithObject(namedStyles[which]));
                });
                break;
            }
            case 6:
                op << "{\"op\":\"clear\"";
                rangeFields();
                op << "}";
                fixture.step([&] { storage->deleteLocalStyles(NSMakeRange(at, span)); });
                break;
            case 7:
                // The operation is logged even when there is nothing to undo. The model then
                // prints its unchanged runs, so both lists still grow by one.
                op << "{\"op\":\"undo\"}";
                if (fixture.undo->canUndo())
                    fixture.undo->undo();
                break;
            default:
                op << "{\"op\":\"redo\"}";
                if (fixture.undo->canRedo())
                    fixture.undo->redo();
                break;
            }
            operations.push_back(op.str());
            observed.push_back(runsOf(fixture, storage));
        }
        int status = -1;
        std::vector<std::string> expected = vorn_test::runPython(storageModel, operations, &status);
        ASSERT_EQ(status, 0) << "python3 could not run the model";
        // Checked before the loop, which indexes expected by the positions of observed.
        ASSERT_EQ(expected.size(), observed.size());
        for (size_t i = 0; i < observed.size(); ++i) {
            // Stops at the first step that differs, because the steps after it start from states
            // that already disagree.
            ASSERT_EQ(observed[i], expected[i]) << "sequence " << sequence << ", step " << i << ": " << operations[i]
                                                << "\nprevious: " << (i ? observed[i - 1] : "");
        }
    }
}
