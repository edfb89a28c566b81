// The nearby screens' small views: the map's two instruction bubbles, the bubble pin of a near
// context and the location header of a context's list.
#include <gtest/gtest.h>

#include <cmath>

#include "app/Nearby/ActionableInstructionView.h"
#include "app/Nearby/ContextLocationHeader.h"
#include "app/Nearby/InstructionView.h"
#include "app/Nearby/NearbyContextAnnotationView.h"
#include "app/TestSupport/AppFixture.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSSet.h"
#include "platform/MapKit/MKAnnotation.h"
#include "platform/UIKit/NSString+UIStringDrawing.h"

namespace {

// Adds nothing of its own: the window and the golden picture check come from the base fixture.
class NearbyViews : public vorn_test::AppFixture {};

// What the bubble's button is connected to.
class SearchTarget : public NSObject {
    VORN_DECLARE_CLASS(SearchTarget)
public:
    // The sender is ignored; the count alone tells which of two delegates received the tap.
    void searchFromMapSpan(NSObject*) { ++searches; }
    int searches = 0;
};
// The method is registered under its selector name at load time. The bubble knows nothing of this
// class, so its button can reach the delegate only by that name, and a renamed method needs the
// string below changed too.
VORN_DEFINE_CLASS(SearchTarget, NSObject)
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] const bool searchTargetRegistered =
    registerMethod<&SearchTarget::searchFromMapSpan>(SearchTarget::classObject(), "searchFromMapSpan:");
VORN_LOAD_TIME_REGISTRATION_END

size_t targetCount(UIButton* button) { return button->allTargets()->count(); }

TEST_F(NearbyViews, TheActionableBubbleMeasuresItsTextAndButtonAndKeepsOneTargetOnItsButton) {
    Ref<ActionableInstructionView> bubble = make<ActionableInstructionView>(CGRectZero);
    bubble->setInstruction(NS("Search again in this area"));
    // The instruction is already set here, so text alone is not enough to give the bubble a size.
    EXPECT_TRUE(CGSizeEqualToSize(bubble->sizeThatFits(CGSizeMake(700, 700)), CGSizeZero))
        << "without a button title the bubble takes no room";
    bubble->setActionButtonTitle(NS("Search"));
    // 700 points leave ample room, so the answer is the bubble's natural width and not the limit
    // passed in.
    const CGSize size = bubble->sizeThatFits(CGSizeMake(700, 700));
    const CGFloat text = sizeWithFont(NS("Search again in this area"), ActionableInstructionView::font()).width;
    // The width is the button, the text on one line and 4.5 corner radii of padding. The height
    // comes from the background picture, whatever the font.
    EXPECT_DOUBLE_EQ(size.width, bubble->buttonSize().width + text + 4.5 * ActionableInstructionView::CornerRadius);
    EXPECT_DOUBLE_EQ(size.height, ActionableInstructionView::bubbleImage()->size().height);

    Ref<SearchTarget> map = make<SearchTarget>(), other = make<SearchTarget>();
    bubble->setDelegate(map.get());
    // The same delegate a second time must not add to the button's targets.
    bubble->setDelegate(map.get());
    // The targets come as a set, so this counts distinct objects, not pairs of target and action.
    EXPECT_EQ(targetCount(bubble->button()), 1u);
    bubble->setDelegate(other.get());
    EXPECT_EQ(targetCount(bubble->button()), 1u) << "the old delegate's target goes";
    // The count of one cannot tell which delegate stayed. A simulated tap shows that it is the new
    // one.
    bubble->button()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(other->searches, 1);
    EXPECT_EQ(map->searches, 0);
    // Without a superview the last check would pass even if disable() left the bubble in place.
    window->addSubview(bubble.get());
    bubble->disable();
    EXPECT_EQ(targetCount(bubble->button()), 0u);
    EXPECT_EQ(bubble->superview(), nullptr);
}

// The parent goes from 768 by 900 to 1024 by 660, as when a tablet is turned to landscape. Each
// bubble keeps its size and is centred across the new width. A featured one keeps its y, and the
// others go to 25 points above the bottom edge.
TEST_F(NearbyViews, BubblesKeepTheirPlaceWhenTheParentTurns) {
    Ref<UIView> parent = make<UIView>(CGRectMake(0, 0, 768, 900));
    Ref<InstructionView> featured = make<InstructionView>(CGRectMake(100, 100, 384, 80));
    featured->setFeatured(true);
    Ref<InstructionView> plain = make<InstructionView>(CGRectMake(100, 700, 384, 80));
    Ref<ActionableInstructionView> actionable = make<ActionableInstructionView>(CGRectMake(10, 10, 300, 43));
    // The casts give the braced list one element type; with three different pointer types the loop
    // would not compile.
    for (UIView* bubble : {static_cast<UIView*>(featured.get()), static_cast<UIView*>(plain.get()),
                           static_cast<UIView*>(actionable.get())})
        parent->addSubview(bubble);
    // The parent gets its new size before the bubbles are told, because they work out their place
    // from it.
    parent->setFrame(CGRectMake(0, 0, 1024, 660));
    featured->viewDidRotate();
    plain->viewDidRotate();
    actionable->viewDidRotate();
    EXPECT_TRUE(CGRectEqualToRect(featured->frame(), CGRectMake(320, 100, 384, 80))) << "featured: keeps its height";
    // Across, (1024 - 384) / 2 = 320; down, 660 - 80 - 25 = 555.
    EXPECT_TRUE(CGRectEqualToRect(plain->frame(), CGRectMake(320, 660 - 80 - 25, 384, 80)));
    // The same rule with a narrower bubble: (1024 - 300) / 2 = 362 across and 660 - 43 - 25 = 592
    // down.
    EXPECT_TRUE(CGRectEqualToRect(actionable->frame(), CGRectMake(362, 660 - 43 - 25, 300, 43)));

    // Switched on first, so that the checks below see disable() stop the spinner as well as drop
    // the featured state and the superview.
    featured->setAnimating(true);
    featured->disable();
    EXPECT_FALSE(featured->isFeatured());
    EXPECT_FALSE(featured->activityView()->isAnimating());
    EXPECT_EQ(featured->superview(), nullptr);
}

TEST_F(NearbyViews, TheInstructionBubbleIsAsTallAsItsWrappedText) {
    Ref<InstructionView> bubble = make<InstructionView>(CGRectMake(0, 0, 300, 10));
    // Three corner radii are the padding that remains when there is nothing to show.
    EXPECT_DOUBLE_EQ(bubble->sizeThatFits(CGSizeMake(300, 500)).height, 3 * InstructionView::CornerRadius)
        << "no text";
    bubble->setInstruction(NS("You can set locations for your contexts to find out what’s nearby."));
    const CGSize oneWidth = bubble->sizeThatFits(CGSizeMake(300, 500));
    // The offered width is handed back unchanged; the text makes the bubble taller, not wider.
    EXPECT_DOUBLE_EQ(oneWidth.width, 300);
    // Only a lower bound: the padding and two lines, less one point of slack for rounding. The
    // exact number of lines may change with the font without failing the test.
    EXPECT_GT(oneWidth.height, 3 * InstructionView::CornerRadius + 2 * InstructionView::font()->lineHeight() - 1)
        << "the text wraps over several lines";
}

// The samples lie on both sides of the steps: 99 and 100 m around the end of "here", 1400 and 1600
// m around the rounding at 1.5 km. Between 799 and 1400 m nothing is fixed, so the exact end of "<
// 1 km" is left open.
TEST_F(NearbyViews, TheDirectionsButtonTitlesDistancesInTheUsersUnits) {
    const struct {
        // Metres also for the imperial rows: 804.672 is half a mile, 1609.344 is one mile, and
        // 4000 is about 2.49 miles, which rounds to 2.
        double metres;
        bool metric;
        const char* title;
    } cases[] = {
        {50, true, "here"},        {99, true, "here"},       {100, true, "< 1 km"},     {799, true, "< 1 km"},
        {1400, true, "1 km"},      {1600, true, "2 km"},     {12400, true, "12 km"},    {70, false, "here"},
        {804.672, false, "< 1 mile"}, {1609.344, false, "1 mile"}, {4000, false, "2 miles"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(ContextLocationHeader::directionsTitleForDistance(c.metres, c.metric)->UTF8String()), c.title)
            << c.metres << (c.metric ? " m, metric" : " m, imperial");
}

// A bubble pin's annotation: a name and a count text.
class NamedPlace : public NSObject, public MKAnnotation {
    VORN_DECLARE_CLASS(NamedPlace)
public:
    NamedPlace() = default;
    NamedPlace(NSString* title, NSString* subtitle) : _title(title), _subtitle(subtitle) {}
    // One fixed place for all pins: these tests measure texts and put no pin on a map.
    CLLocationCoordinate2D coordinate() const override { return {48.85, 2.35}; }
    Ref<NSString> title() const override { return _title; }
    Ref<NSString> subtitle() const override { return _subtitle; }

private:
    Ref<NSString> _title;
    Ref<NSString> _subtitle;
};
VORN_DEFINE_CLASS(NamedPlace, NSObject)

TEST_F(NearbyViews, ABubblePinIsBetweenAHundredAndTwoHundredPointsWide) {
    // The widest text fills the limit left by the caps, so the widest bubble is that plus the caps.
    const CGFloat widest = std::ceil(NearbyContextAnnotationView::artwork().textWidthLimit +
                                     NearbyContextAnnotationView::artwork().capAllowance);
    // An assertion that ends the test, since the table below takes its limits from this width and
    // would mean little if it were too large.
    ASSERT_LE(widest, NearbyContextAnnotationView::MaximumWidth);
    const struct {
        const char* title;
        const char* subtitle;
        // Equal minimum and maximum ask for an exact width. The middle row asks for one strictly
        // between the two ends, which shows that the bubble follows its text there.
        CGFloat minimum;
        CGFloat maximum;
    } cases[] = {
        {"Hi", "1 action", 100, 100},
        {"Hi", "3 available actions", 101, widest - 1},
        {"The hardware store at the far end of the long street by the river", "1 action", widest, widest},
    };
    for (const auto& c : cases) {
        Ref<NamedPlace> place = make<NamedPlace>(NSString::stringWithUTF8String(c.title).get(),
                                                 NSString::stringWithUTF8String(c.subtitle).get());
        Ref<NearbyContextAnnotationView> pin = make<NearbyContextAnnotationView>(place.get(), NS("NearContext"));
        const CGSize size = pin->frame().size;
        EXPECT_GE(size.width, c.minimum) << c.title;
        EXPECT_LE(size.width, c.maximum) << c.title;
        // The long name must be measured as cut off at the limit, not at its full length.
        EXPECT_LE(pin->titleSize().width, NearbyContextAnnotationView::artwork().textWidthLimit) << c.title;
        EXPECT_DOUBLE_EQ(size.height, NearbyContextAnnotationView::BubbleHeight) << "no dot yet";
    }
    // A pin without an annotation still gets the least width and does not collapse to an empty
    // frame.
    Ref<NearbyContextAnnotationView> empty = make<NearbyContextAnnotationView>(nullptr, NS("NearContext"));
    EXPECT_TRUE(CGSizeEqualToSize(empty->frame().size, CGSizeMake(100, 57)));
}

// The counts are what the pin tells: the bubble widens past the name's limit to show them whole.
TEST_F(NearbyViews, ABubblePinShowsItsCountsWhole) {
    const NearbyContextAnnotationView::Artwork& art = NearbyContextAnnotationView::artwork();
    for (const char* counts : {"No available actions • 1 due soon • 1 overdue", "12 available actions • 3 due soon • 2 overdue"}) {
        Ref<NamedPlace> place = make<NamedPlace>(NS("Hardware store"), NSString::stringWithUTF8String(counts).get());
        Ref<NearbyContextAnnotationView> pin = make<NearbyContextAnnotationView>(place.get(), NS("NearContext"));
        // Measured with no width limit, so this is what the text needs when nothing is cut off.
        const CGFloat whole = sizeWithFont(place->subtitle().get(), art.subtitleFont.get()).width;
        // Guards the samples: counts that fit within the name's limit would pass the checks below
        // without proving anything.
        EXPECT_GT(whole, art.textWidthLimit) << "wider than a name may be: " << counts;
        // Equality with the unlimited width means that no part of the counts was truncated.
        EXPECT_DOUBLE_EQ(pin->numberContainedSize().width, whole) << counts;
        // At least, not exactly: the frame may be rounded up beyond the text and its caps.
        EXPECT_GE(pin->frame().size.width, whole + art.capAllowance) << counts;
        EXPECT_LE(pin->frame().size.width, NearbyContextAnnotationView::MaximumCountsWidth) << counts;
    }
}

TEST_F(NearbyViews, AReusedBubblePinTakesTheSizeOfItsNewTexts) {
    Ref<NamedPlace> shortName = make<NamedPlace>(NS("Hi"), NS("1 action"));
    // A different object with equal texts, so the size must depend on the texts and not on which
    // annotation is set.
    Ref<NamedPlace> sameTexts = make<NamedPlace>(NS("Hi"), NS("1 action"));
    Ref<NamedPlace> longName = make<NamedPlace>(NS("The hardware store by the river"), NS("1 action"));
    Ref<NamedPlace> longCount = make<NamedPlace>(NS("Hi"), NS("12 available actions • 3 due soon • 2 overdue"));
    Ref<NearbyContextAnnotationView> pin = make<NearbyContextAnnotationView>(shortName.get(), NS("NearContext"));
    // The yardstick for all the cases: the width the pin was made with, not that of the case
    // before.
    const CGSize small = pin->frame().size;
    const struct {
        // Borrowed from the references above, which outlive the table.
        NamedPlace* place;
        // One pin goes through the rows in order. The short name comes back after the long one to
        // show that the bubble also shrinks, and the long counts then widen it with a short name.
        bool wider;
    } cases[] = {{sameTexts.get(), false}, {longName.get(), true}, {shortName.get(), false}, {longCount.get(), true}};
    const NearbyContextAnnotationView::Artwork& art = NearbyContextAnnotationView::artwork();
    for (const auto& c : cases) {
        // Setting the annotation must be enough to measure again; no layout call follows.
        pin->setAnnotation(c.place);
        const std::string name = c.place->title()->UTF8String() + std::string(" / ") + c.place->subtitle()->UTF8String();
        EXPECT_EQ(pin->frame().size.width > small.width, c.wider) << name;
        // The expected width is measured afresh with the pin's own font and limit, so a size left
        // over from the previous annotation would show.
        EXPECT_DOUBLE_EQ(pin->titleSize().width, sizeWithFont_forWidth_lineBreakMode(c.place->title().get(), art.titleFont.get(),
                                                                                      art.textWidthLimit, NSLineBreakByTruncatingTail)
                                                      .width)
            << name;
        // The counts are held to their own limit, countsWidthLimit, and not to the one for names.
        EXPECT_DOUBLE_EQ(pin->numberContainedSize().width,
                         sizeWithFont_forWidth_lineBreakMode(c.place->subtitle().get(), art.subtitleFont.get(),
                                                             art.countsWidthLimit, NSLineBreakByTruncatingTail)
                             .width)
            << name;
    }
}

// Lays the views out by hand in one window and compares the whole picture. Bubbles are first made
// 10 points high and get their real height once their text is set.
TEST_F(NearbyViews, BubblesPinsAndHeadersGallery) {
    window->setBackgroundColor(UIColor::colorWithRed_green_blue_alpha(0.85, 0.87, 0.82, 1).get());
    Ref<InstructionView> searching = make<InstructionView>(CGRectMake(40, 30, 340, 10));
    searching->setInstruction(NS("Searching ..."));
    searching->setAnimating(true);
    CGRect frame = searching->frame();
    // Measured at the width the frame already has, 340, so that the text wraps in the picture as
    // it did when measured.
    frame.size.height = searching->sizeThatFits(CGSizeMake(340, 600)).height;
    searching->setFrame(frame);
    window->addSubview(searching.get());

    Ref<InstructionView> featured = make<InstructionView>(CGRectMake(400, 30, 340, 10));
    featured->setInstruction(NS("You can set locations for your contexts to find out what’s nearby. Locations can be "
                                "exact addresses, business searches, or map pins placed manually."));
    featured->setFeatured(true);
    frame = featured->frame();
    frame.size.height = featured->sizeThatFits(CGSizeMake(340, 600)).height;
    featured->setFrame(frame);
    window->addSubview(featured.get());

    Ref<ActionableInstructionView> again = make<ActionableInstructionView>(CGRectZero);
    again->setInstruction(NS("Search again in this area"));
    again->setActionButtonTitle(NS("Search"));
    // This bubble chooses its own width too, so it starts from an empty frame and takes both sides
    // from the answer.
    const CGSize againSize = again->sizeThatFits(CGSizeMake(700, 600));
    again->setFrame(CGRectMake(40, 250, againSize.width, againSize.height));
    window->addSubview(again.get());

    const char* titles[][2] = {{"Office", "2 available actions • 1 due soon"}, {"Hi", "No available actions"},
                               {"The hardware store at the far end of the long street", "Call about the shelves"}};
    CGFloat x = 40;
    // Keeps the annotations alive until the picture is taken, beyond the loop that makes them.
    std::vector<Ref<NamedPlace>> places;
    for (const auto& title : titles) {
        places.push_back(make<NamedPlace>(NSString::stringWithUTF8String(title[0]).get(),
                                          NSString::stringWithUTF8String(title[1]).get()));
        Ref<NearbyContextAnnotationView> pin = make<NearbyContextAnnotationView>(places.back().get(), NS("NearContext"));
        // Set before the frame is read, so that the frame placed below is that of a pin with its
        // dot.
        pin->setAnnotationImage(UIImage::imageNamed(NS("LocationDot-PointOfInterest.png")).get());
        CGRect pinFrame = pin->frame();
        // Only the origin is replaced; the pin keeps the size it worked out from its texts.
        pinFrame.origin = CGPointMake(x, 360);
        pin->setFrame(pinFrame);
        window->addSubview(pin.get());
        // Pins differ in width, so each starts 30 points after the end of the one before: a pin
        // 100 wide at x = 40 puts the next at 170.
        x += pinFrame.size.width + 30;
    }

    // There is no context to take a name from, so the label's text and frame are filled in by
    // hand.
    Ref<ContextLocationHeader> header = ContextLocationHeader::locationHeaderForContext(nullptr);
    header->nameLabel()->setText(NS("Errands : Hardware"));
    header->nameLabel()->setFrame(CGRectMake(ContextLocationHeader::LeftMargin, 2, 300, 21));
    header->setFrame(CGRectMake(40, 480, 320, 25));
    window->addSubview(header.get());
    // Comes last, when all the views are in the window. A change to a text, frame or colour above
    // changes the picture compared here.
    expectAppGolden("nearby_views_gallery");
}

}  // namespace
