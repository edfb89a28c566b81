/*
 * Drives the clear, name and colour slices through a real inspector and a stacked pane, without a
 * window. Each host struct puts one slice in the pane, and inspect() hands it objects the way the
 * inspector would. The tests then act on the slice or its control and check three results: what
 * the control shows, what the styles hold, and which change notices the inspector sent. The styles
 * come from the fixture that the host inherits, so every test starts with its own set.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Foundation/NSMutableString.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "styled-text/Inspectors/RKClearStyleInspectorSlice.h"
#include "styled-text/Inspectors/RKNamedStyleNameInspectorSlice.h"
#include "styled-text/Inspectors/RKStyleAttributeColorInspectorSlice.h"
#include "styled-text/Style/RKNamedStyle.h"
#include "styled-text/Style/RKStandardTextStyleAttributes.h"
#include "styled-text/Style/TestSupport/StyleFixture.h"
#include "ui-library/iPad/Inspectors/TestSupport/InspectorNotices.h"
#include "ui-library/iPad/Inspectors/YJIColorSwatch.h"
#include "ui-library/iPad/Inspectors/YJIInspector.h"
#include "ui-library/iPad/Inspectors/YJIStackedSlicesInspectorPane.h"
#include "ui-toolkit/Extensions/YJIAnimationWrappers.h"

using namespace style_test;

namespace {

Ref<HVColor> red() { return HVColor::colorWithRed_green_blue_alpha(1, 0, 0, 1); }
Ref<HVColor> blue() { return HVColor::colorWithRed_green_blue_alpha(0, 0, 1, 1); }

// Gives red, blue and alpha but no green, which is enough to tell the colours used here apart: red
// is "1.000000,0.000000,1.000000" and black "0.000000,0.000000,1.000000".
std::string describe(HVColor* color) {
    if (!color)
        return "none";
    return std::to_string(color->redComponent()) + "," + std::to_string(color->blueComponent()) + "," +
           std::to_string(color->alphaComponent());
}

// An inspector whose stacked pane offers one slice, with the styles of a private context, that
// records the inspector's notices around each change.
struct SliceHost : StyleFixture {
    // The order of these members matters: the inspector is built from the pane, the recorder from
    // the inspector, and notices refers into the recorder.
    Ref<YJIStackedSlicesInspectorPane> pane = make<YJIStackedSlicesInspectorPane>();
    Ref<YJIInspector> inspector = make<YJIInspector>(pane.get(), YJIInspector::DefaultHeight);
    inspector_test::InspectorNotices recorder{inspector};
    std::vector<std::string>& notices = recorder.notices;

    explicit SliceHost(YJIInspectorSlice* slice) { pane->setAvailableSlices(NSArray::arrayWithObjects({slice})); }

    void inspect(std::initializer_list<id> objects) { inspect(NSArray::arrayWithObjects(objects)); }
    // As the inspector does before it shows: without animations, so the slices change at once.
    void inspect(NSArray* objects) {
        YJIWithoutAnimating([&] {
            pane->setInspectedObjects(objects);
            inspector->updateInterfaceFromInspectedObjects(YJIInspectorUpdateReasonDefault);
        });
    }
    // Whether the pane shows the slice: it accepts one of the objects.
    bool shows(YJIInspectorSlice* slice) const { return pane->slices() && pane->slices()->containsObject(slice); }
};

// A named style with its own red fill, a named style and a run style inheriting it, and a
// style over it as a cascade style.
struct InheritingStyles {
    // base comes first because the initialiser of cascaded uses it. Only base is given a value, so
    // red seen through another of these styles can only have come over a link.
    Ref<RKNamedStyle> base;
    Ref<RKNamedStyle> heading;
    Ref<RKStyle> run;
    Ref<RKStyle> cascaded;

    explicit InheritingStyles(const StyleFixture& fixture)
        : base(fixture.named("Base")), heading(fixture.named("Heading")), run(fixture.style()),
          cascaded(fixture.style(NSArray::arrayWithObject(base))) {
        base->setValue_forAttribute(red(), RKFontFillStyleAttribute);
        heading->addInheritedStyle(base);
        run->addInheritedStyle(base);
    }
};

struct ColorHost : SliceHost {
    Ref<RKStyleAttributeColorInspectorSlice> slice;
    // The slice is made as a default argument because the base class needs it before the slice
    // member exists; the pane and the member then share one object.
    explicit ColorHost(Ref<RKStyleAttributeColorInspectorSlice> made = make<RKStyleAttributeColorInspectorSlice>())
        : SliceHost(made), slice(made) {
        slice->initWithLabel_attribute(NS("Colour"), RKFontFillStyleAttribute);
    }
};

Ref<RKStyleAttributeColorInspectorSlice> colorSlice(RKColorStyleAttribute* attribute) {
    auto slice = make<RKStyleAttributeColorInspectorSlice>();
    slice->initWithLabel_attribute(NS("Colour"), attribute);
    return slice;
}

}  // namespace

// The fill's default must come back as the very same object. The background stands for the clear
// case, where white takes the default's place and is compared by value.
TEST(RKStyleAttributeColorInspectorSlice, DefaultColourIsTheAttributesUnlessFullyClear) {
    StyleFixture fixture;
    auto fill = colorSlice(RKFontFillStyleAttribute);
    EXPECT_EQ(fill->defaultColor(), RKFontFillStyleAttribute->defaultValue());
    EXPECT_EQ(fill->label()->UTF8String(), std::string("Colour"));
    auto background = colorSlice(RKTextBackgroundColorStyleAttribute);
    EXPECT_TRUE(background->defaultColor()->isEqual(HVColor::whiteColor()));
}

// The first two styles have no cascade styles and no name, so the slice looks past their missing
// local value: run finds base's red, plain the default black. The other three allow none and show
// local values only, which is why heading and cascaded give "none" although red lies beneath them.
TEST(RKStyleAttributeColorInspectorSlice, ShowsEffectiveColourOnlyWhereNoneCannotBeChosen) {
    ColorHost host;
    RKStyleAttributeColorInspectorSlice* slice = host.slice;
    InheritingStyles styles(host);
    Ref<RKStyle> plain = host.style();

    // The table holds plain pointers; styles and plain own the objects and outlive the loop.
    const struct {
        const char* what;
        RKStyle* style;
        bool allowsNone;
        std::string shown;
    } cases[] = {
        {"run style: the colour it inherits", styles.run, false, describe(red())},
        {"plain style: the default", plain, false, describe(HVColor::blackColor())},
        {"named style: only its own, none here", styles.heading, true, "none"},
        {"named style with its own colour", styles.base, true, describe(red())},
        {"cascaded style: only its own", styles.cascaded, true, "none"},
    };
    for (const auto& c : cases) {
        host.inspect({c.style});
        EXPECT_EQ(describe(cast<HVColor>(slice->selectionValue()->firstValue())), c.shown) << c.what;
        EXPECT_EQ(slice->allowsNone(), c.allowsNone) << c.what;
    }
}

TEST(RKStyleAttributeColorInspectorSlice, PickingAppliesToEveryStyleAndNoneRemovesTheNamedStylesValue) {
    ColorHost host;
    RKStyleAttributeColorInspectorSlice* slice = host.slice;
    InheritingStyles styles(host);
    RKNamedStyle* heading = styles.heading;
    heading->setValue_forAttribute(blue(), RKFontFillStyleAttribute);
    Ref<RKStyle> plain = host.style();
    // The string must be passed over when the colour is applied, since setColor_forObject uses the
    // result of its cast without a check.
    host.inspect({heading, plain, NS("not a style")});

    // A tapped swatch is a final change: it ends the inspector's change.
    slice->changeColor(make<YJIColorSwatch>(blue().get()));
    EXPECT_EQ(host.notices, (std::vector<std::string>{"did"}));
    // heading was blue before the pick, so only plain can prove that the colour was written.
    EXPECT_EQ(describe(cast<HVColor>(plain->localValueForAttributeKey(NS("font-fill")))), describe(blue()));

    host.inspect({heading});
    // A swatch without a colour is the choice of none, offered because heading is a named style.
    slice->changeColor(make<YJIColorSwatch>(static_cast<HVColor*>(nullptr)));
    // Three views of one removal: the local value is gone, the effective colour falls back to
    // base's red, and the well shows none because it looks at heading's own value alone.
    EXPECT_FALSE(heading->localValueForAttributeKey(NS("font-fill")));
    EXPECT_EQ(describe(cast<HVColor>(heading->valueForAttribute(RKFontFillStyleAttribute))), describe(red()));
    EXPECT_EQ(describe(cast<HVColor>(slice->selectionValue()->firstValue())), "none");
}

// The key is altered after it was handed over; a slice that kept the caller's object would now
// answer "PaletteChanged".
TEST(RKStyleAttributeColorInspectorSlice, KeepsACopyOfThePaletteKey) {
    StyleFixture fixture;
    auto slice = colorSlice(RKFontFillStyleAttribute);
    Ref<NSMutableString> key = NSMutableString::stringWithString(NS("Palette"));
    slice->setPalettePreferenceKey(key);
    key->appendString(NS("Changed"));
    EXPECT_EQ(slice->palettePreferenceKey()->UTF8String(), std::string("Palette"));
}

namespace {

struct ClearHost : SliceHost {
    Ref<RKClearStyleInspectorSlice> slice;
    explicit ClearHost(Ref<RKClearStyleInspectorSlice> made = make<RKClearStyleInspectorSlice>())
        : SliceHost(made), slice(made) {
        // The button is the slice's view, so the view is asked for up front; enabled() reads
        // through the button without a null check.
        slice->view();
    }
    bool enabled() const { return slice->button()->isEnabled(); }
};

}  // namespace

// The same link to base counts for heading but not for run: inheritance is custom for a named
// style, while on a run style only its own values are. Values from cascade styles do not count,
// and one qualifying style among several is enough.
TEST(RKClearStyleInspectorSlice, EnablesTheButtonOnlyForStylesWithACustomStyle) {
    ClearHost host;
    InheritingStyles styles(host);
    Ref<RKStyle> local = host.style();
    local->setFontSize(30);

    const struct {
        const char* what;
        std::vector<id> styles;
        bool enabled;
    } cases[] = {
        {"only cascaded values", {styles.cascaded}, false},
        {"run style inheriting a named style", {styles.run}, false},
        {"named style inheriting a named style", {styles.heading}, true},
        {"a style with its own value", {local}, true},
        {"one of several", {styles.run, styles.cascaded, local}, true},
    };
    for (const auto& c : cases) {
        host.inspect(make<NSArray>(c.styles));
        EXPECT_EQ(host.enabled(), c.enabled) << c.what;
    }
    // Without a style the pane does not show the slice at all.
    host.inspect({NS("text")});
    EXPECT_FALSE(host.shows(host.slice));
}

// heading loses both its size of 30 and its link to base. run loses its size of 40 but keeps the
// link, so it still follows base afterwards.
TEST(RKClearStyleInspectorSlice, ClearingRemovesOwnValuesAndNamedStylesInheritance) {
    ClearHost host;
    InheritingStyles styles(host);
    RKNamedStyle* heading = styles.heading;
    RKStyle* run = styles.run;
    heading->setFontSize(30);
    run->setFontSize(40);
    host.inspect({heading, run});
    ASSERT_TRUE(host.enabled());

    host.slice->button()->sendActionsForControlEvents(UIControlEventTouchUpInside);

    // Clearing two styles counts as one change: a single pair of notices, not one for each style.
    EXPECT_EQ(host.notices, (std::vector<std::string>{"will", "did"}));
    EXPECT_FALSE(heading->hasLocallyDefinedAttributeKeys());
    EXPECT_TRUE(heading->inheritedStyles().empty());
    EXPECT_FALSE(run->hasLocallyDefinedAttributeKeys());
    ASSERT_EQ(run->inheritedStyles().size(), 1u);
    EXPECT_EQ(run->inheritedStyles()[0].get(), styles.base.get());
    // What run has left, its inheritance, is not something that can be cleared, so the button goes
    // off.
    EXPECT_FALSE(host.enabled());
}

// No inspect() call stands between the size changes and the checks, so the button can only have
// followed the style's own notices.
TEST(RKClearStyleInspectorSlice, FollowsTheStylesOfItsLastUpdateThroughTheirChangeNotices) {
    ClearHost host;
    Ref<RKStyle> first = host.style();
    Ref<RKStyle> second = host.style();
    host.inspect({first});
    ASSERT_FALSE(host.enabled());

    first->setFontSize(30);
    EXPECT_TRUE(host.enabled());
    first->removeLocallyDefinedAttributes();
    EXPECT_FALSE(host.enabled());

    host.inspect({second});
    // Moving on to second must end the listening on first; otherwise the size set next would
    // enable the button for a style that is no longer inspected.
    EXPECT_FALSE(first->hasListeners());
    first->setFontSize(30);
    EXPECT_FALSE(host.enabled());

    // Dropping these references lets the slice go, and it must take its listening with it. The
    // last size change has no check of its own: it passes by not reaching a slice that is gone.
    host.inspector = nullptr;
    host.pane = nullptr;
    host.slice = nullptr;
    EXPECT_FALSE(second->hasListeners());
    second->setFontSize(30);
}

TEST(RKClearStyleInspectorSlice, TitlesItsButtonAndDropsItWhenTheViewGoes) {
    ClearHost host;
    EXPECT_EQ(host.slice->view(), host.slice->button());
    EXPECT_EQ(host.slice->button()->titleForState(UIControlStateNormal)->UTF8String(),
              std::string("Clear custom style"));
    // Once the button is dropped, both a new inspection and a style's notice must cope with its
    // absence. The closing lines exercise these two paths and pass by returning.
    host.slice->viewDidUnload();
    EXPECT_FALSE(host.slice->button());
    Ref<RKStyle> style = host.style();
    host.inspect({style});
    style->setFontSize(30);
}

namespace {

struct NameHost : SliceHost {
    Ref<RKNamedStyleNameInspectorSlice> slice;
    explicit NameHost(Ref<RKNamedStyleNameInspectorSlice> made = make<RKNamedStyleNameInspectorSlice>())
        : SliceHost(made), slice(made) {
        slice->initWithNibName_bundle(nullptr, nullptr);
    }
    // Null text is given as "none", which keeps it apart from a text that is present.
    std::string text() const {
        NSString* text = slice->textWell()->text();
        return text ? text->UTF8String() : "none";
    }
    // What the well does when an edit ends with a new text.
    void commitEdit(NSString* text) const {
        slice->textWell()->setText(text);
        slice->textWell()->sendActionsForControlEvents(UIControlEventValueChanged);
    }
    std::string placeholder() const {
        NSString* text = slice->textWell()->placeholderText();
        return text ? text->UTF8String() : "none";
    }
};

}  // namespace

// A plain style leads the selection, so the slice has to pass over it; between the two named
// styles the earlier one wins.
TEST(RKNamedStyleNameInspectorSlice, ShowsTheFirstNamedStylesName) {
    NameHost host;
    EXPECT_EQ(host.slice->title()->UTF8String(), std::string("Name"));
    Ref<RKNamedStyle> heading = host.named("Heading");
    Ref<RKNamedStyle> body = host.named("Body");
    host.inspect({host.style(), heading, body});
    EXPECT_EQ(host.slice->inspectedNamedStyle(), heading.get());
    EXPECT_EQ(host.text(), "Heading");
    EXPECT_EQ(host.placeholder(), "Heading");

    // While the slice is untitled a new inspection leaves the text alone and moves only the
    // placeholder: the text stays "Heading" as the placeholder becomes "Body".
    host.slice->setIsUntitled(true);
    host.inspect({body});
    EXPECT_EQ(host.text(), "Heading");
    EXPECT_EQ(host.placeholder(), "Body");

    // Without a named style the pane no longer shows the slice, which then inspects nothing.
    host.inspect({host.style()});
    EXPECT_FALSE(host.shows(host.slice));
    EXPECT_FALSE(host.slice->inspectedNamedStyle());
}

// A rename is one change of the inspector, with a "will" and a "did", and undoing it brings
// "Heading" back because setName records the old name.
TEST(RKNamedStyleNameInspectorSlice, AnEditRenamesUndoablyAndAnEmptyOneKeepsTheName) {
    NameHost host;
    Ref<RKNamedStyle> heading = host.named("Heading");
    host.inspect({heading});

    host.step([&] { host.commitEdit(NS("Title")); });
    EXPECT_EQ(nameOf(heading), "Title");
    EXPECT_EQ(host.notices, (std::vector<std::string>{"will", "did"}));
    host.undoLast();
    EXPECT_EQ(nameOf(heading), "Heading");

    // Null has to be caught before it reaches setName, which raises for it. The untitled flag is
    // set anew in each round, so that its clearing is proved for both inputs.
    for (NSString* empty : {static_cast<NSString*>(nullptr), NS("")}) {
        host.slice->setIsUntitled(true);
        host.commitEdit(empty);
        EXPECT_EQ(nameOf(heading), "Heading");
        EXPECT_FALSE(host.slice->isUntitled());
    }
}
