/*
 * Checks the preview view from its arithmetic up to its look: first the frames it asks for, then
 * the layers it lays out, the previews and snapshots it keeps, the image layer by itself, and last
 * whole pictures compared with goldens. Setters only mark the view for layout, so the tests call
 * layoutIfNeeded before they read frames, opacity or shadow. Tables of set-up functions let one
 * loop cover several states.
 */
#include "ui-library/iPad/YJIDocumentPreviewView.h"

#include <gtest/gtest.h>

#include "platform/CoreGraphics/CGPath.h"
#include "platform/QuartzCore/CAAnimation.h"
#include "platform/QuartzCore/CATransaction.h"
#include "platform/UIKit/UIImage.h"
#include "platform/UIKitHost/GoldenImage.h"
#include "ui-library/iPad/TestSupport/TextDocument.h"

namespace vorn_test {
namespace {

// Only the regular type gets a picture; other types are made with a null image. The URL and date
// are fixed, so previews differ only by the arguments given here.
Ref<YJIDocumentPreview> preview(YJIDocumentPreviewType type, bool landscape = true, const std::string& text = "text") {
    Ref<CGImage> image = type == YJIDocumentPreviewTypeRegular ? TestTextDocumentClass::picture(landscape, text) : nullptr;
    return make<YJIDocumentPreview>(NSURL::fileURLWithPath(NS("/tmp/a.txt")).get(),
                                    NSDate::dateWithTimeIntervalSinceReferenceDate(0).get(), image.get(), landscape, type);
}

bool sameRect(CGRect a, CGRect b) { return CGRectEqualToRect(a, b); }

// Makes a failed comparison readable, since the rects are checked as a whole: %g drops trailing
// zeros, giving for example (55 78; 190 x 145).
std::string text(CGRect r) {
    char buffer[96];
    snprintf(buffer, sizeof buffer, "(%g %g; %g x %g)", r.origin.x, r.origin.y, r.size.width, r.size.height);
    return buffer;
}

class DocumentPreviewViewTest : public FrameFixture {
protected:
    // GoogleTest builds a new fixture for each test, so no state set on this view reaches the next
    // one.
    Ref<YJIDocumentPreviewView> view = make<YJIDocumentPreviewView>(CGRectZero);
};

using DocumentPreviewViewGeometry = DocumentPreviewViewTest;

// The view's frame centres the preview in the frame it is given and adds room for the shadow or
// the selection border; a group only insets.
TEST_F(DocumentPreviewViewGeometry, FramesMakeRoomForShadowOrBorder) {
    const CGRect frame = CGRectMake(0, 0, 300, 300);
    struct Case {
        const char* name;
        std::function<void(YJIDocumentPreviewView*)> setUp;
        CGRect expected;
    };
    // The landscape numbers follow from a 186 x 140 preview centred at (150, 150), with its origin
    // at (57, 80). Plain insets give (55, 78) and 190 x 145. Selection takes 11 from each side: 57
    // - 11 = 46, 80 - 11 = 69, 186 + 22 = 208, 140 + 22 = 162. A dragging source has no insets and
    // keeps the image's own rect. A group gives 300 - 2 * 16 = 268.
    const Case cases[] = {
        {"no preview, landscape", [](auto* v) { v->setLandscape(true); }, CGRectMake(55, 78, 190, 145)},
        {"no preview, portrait", [](auto*) {}, CGRectMake(61, 35, 178, 230)},
        {"selected", [](auto* v) { v->setLandscape(true); v->setSelected(true); }, CGRectMake(46, 69, 208, 162)},
        {"dragging source", [](auto* v) { v->setLandscape(true); v->setDraggingSource(true); }, CGRectMake(57, 80, 186, 140)},
        {"regular preview of half size",
         [](auto* v) { v->addPreview(make<YJIDocumentPreview>(nullptr, nullptr, TestTextDocumentClass::picture(true, "").get(), true, YJIDocumentPreviewTypeRegular).get()); },
         CGRectMake(55, 78, 190, 145)},
        {"group ignores its previews", [](auto* v) { v->setGroup(true); v->addPreview(preview(YJIDocumentPreviewTypeRegular).get()); },
         CGRectMake(16, 16, 268, 268)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new view for each case keeps one case's selection or previews out of the next.
        auto caseView = make<YJIDocumentPreviewView>(CGRectZero);
        c.setUp(caseView.get());
        // The view still has a zero frame here; the result depends on its flags and last preview,
        // not on its bounds or a layout pass.
        CGRect rect = caseView->previewRectInFrame(frame);
        EXPECT_TRUE(sameRect(rect, c.expected)) << text(rect);
    }
    // Selecting grows the frame by 9 at the top and sides and 8 at the bottom.
    view->setLandscape(true);
    CGRect plain = view->previewRectInFrame(frame);
    view->setSelected(true);
    CGRect selected = view->previewRectInFrame(frame);
    // The 9 is the selection's 11 less the shadow's 2; the bottom differs by 8 because the shadow
    // has 3 there.
    EXPECT_EQ(plain.origin.y - selected.origin.y, 9);
    EXPECT_EQ(plain.origin.x - selected.origin.x, 9);
    EXPECT_EQ(CGRectGetMaxX(selected) - CGRectGetMaxX(plain), 9);
    EXPECT_EQ(CGRectGetMaxY(selected) - CGRectGetMaxY(plain), 8);
    // A preview larger than the frame is fitted into it, keeping its shape.
    view->setSelected(false);
    view->addPreview(preview(YJIDocumentPreviewTypeRegular).get());
    // The image fits at 186 x 140 and is centred at y (186 - 140) / 2 = 23. The insets then move
    // the corner to (-2, 21), outside the frame given.
    CGRect fitted = view->fitPreviewRectInFrame(CGRectMake(0, 0, 186, 186));
    EXPECT_TRUE(sameRect(fitted, CGRectMake(-2, 21, 190, 145))) << text(fitted);
}

using DocumentPreviewViewLayout = DocumentPreviewViewTest;

TEST_F(DocumentPreviewViewLayout, LaysOutImageShadowBorderBadgeAndProgress) {
    view->setLandscape(true);
    view->addPreview(preview(YJIDocumentPreviewTypeRegular).get());
    // The frame is set before layout because a view with zero bounds skips it. At 190 x 145, less
    // the insets, the image comes out at 186 x 140.
    view->setFrame(view->previewRectInFrame(CGRectMake(0, 0, 300, 300)));
    window->addSubview(view.get());
    view->layoutIfNeeded();
    YJIDocumentPreviewImageLayer* image = view->imageLayer();
    EXPECT_TRUE(sameRect(image->frame(), CGRectMake(2, 2, 186, 140))) << text(image->frame());
    EXPECT_TRUE(sameRect(view->imageBounds(), image->frame()));
    // Compares pointers: the layer shows the preview's own bitmap, not a copy.
    EXPECT_EQ(image->contents(), cast<YJIDocumentPreview>(view->previews()->lastObject())->image());
    EXPECT_EQ(image->shadowOpacity(), 1);
    EXPECT_EQ(image->shadowRadius(), 1.25);
    EXPECT_NE(image->valueForKey(NS("shadowPath")), nullptr);
    EXPECT_EQ(image->opacity(), 1);

    // Dimmed while highlighted or while a download is requested.
    for (auto dim : {&YJIDocumentPreviewView::setHighlighted, &YJIDocumentPreviewView::setDownloadRequested}) {
        (view.get()->*dim)(true);
        // Opacity changes in the layout pass, not in the setter. Each flag is cleared before the
        // next is tried, so each one has to dim the image by itself.
        view->layoutIfNeeded();
        EXPECT_EQ(image->opacity(), 0.5f);
        (view.get()->*dim)(false);
        view->layoutIfNeeded();
        EXPECT_EQ(image->opacity(), 1);
    }

    // Selected: the border under the image, 11 points around it, and no shadow.
    view->setSelected(true);
    // The setter makes the layer at once, before layout. ASSERT stops the test here, as the lines
    // below use the pointer.
    ASSERT_NE(view->selectionLayer(), nullptr);
    // The std::string on the right makes this compare characters and not two char pointers.
    EXPECT_EQ(view->selectionLayer()->name()->UTF8String(), std::string("selection"));
    view->layoutIfNeeded();
    EXPECT_EQ(image->shadowOpacity(), 0);
    EXPECT_EQ(image->valueForKey(NS("shadowPath")), nullptr);
    // The test gives the view no new frame after selecting, so the larger insets shrink the image
    // inside it. The border is therefore checked against the image's current frame and not against
    // fixed numbers.
    EXPECT_TRUE(sameRect(view->selectionLayer()->frame(), CGRectInset(image->frame(), -11, -11)));
    Ref<NSArray> sublayers = view->layer()->sublayers();
    // Sublayers are drawn in list order, so a lower index means below the image.
    EXPECT_LT(sublayers->indexOfObject(view->selectionLayer()), sublayers->indexOfObject(image));
    view->setSelected(false);
    // Deselecting drops the layer in the setter itself, so no layout is needed before this check.
    EXPECT_EQ(view->selectionLayer(), nullptr);

    // The badge sits at the image's top-right corner; the same image again changes nothing.
    Ref<UIImage> badge = UIImage::imageNamed(NS("BadgeButtonOn"));
    // Without the badge resource the view would make no badge view, and the frame checks below
    // would use a null pointer.
    ASSERT_NE(badge, nullptr);
    view->setStatusImage(badge.get());
    // Kept to show that setting the same image again makes no second view. It must not be used
    // once the badge is cleared, since the preview view lets go of it then.
    UIImageView* badgeView = view->statusImageView();
    view->setStatusImage(badge.get());
    EXPECT_EQ(view->statusImageView(), badgeView);
    view->layoutIfNeeded();
    EXPECT_EQ(CGRectGetMaxX(badgeView->frame()), CGRectGetMaxX(image->frame()));
    EXPECT_EQ(CGRectGetMinY(badgeView->frame()), CGRectGetMinY(image->frame()));
    view->setStatusImage(nullptr);
    EXPECT_EQ(view->statusImageView(), nullptr);

    // The progress bar runs along the bottom, 16 points inside the image.
    view->setShowsProgress(true);
    // Has to follow setShowsProgress(true), because progress is dropped while there is no bar.
    // 0.25 is exact in binary, so plain equality works.
    view->setProgress(0.25f);
    EXPECT_EQ(view->progress(), 0.25f);
    view->layoutIfNeeded();
    CGRect bar = view->transferProgressView()->frame();
    EXPECT_EQ(bar.origin.x, image->frame().origin.x + 16);
    // The 32 is 16 points off each side.
    EXPECT_EQ(bar.size.width, image->frame().size.width - 32);
    EXPECT_EQ(CGRectGetMaxY(bar), CGRectGetMaxY(image->frame()) - 16);
    view->setShowsProgress(false);
    // The bar is gone, so progress() falls back to 0 although 0.25 was set.
    EXPECT_EQ(view->progress(), 0);
}

using DocumentPreviewViewPreviews = DocumentPreviewViewTest;

TEST_F(DocumentPreviewViewPreviews, ADocumentKeepsItsLatestAndAGroupKeepsAll) {
    view->addPreview(preview(YJIDocumentPreviewTypeRegular).get());
    // The second preview has another type, so the checks show both that one was dropped and that
    // it was the older one.
    view->addPreview(preview(YJIDocumentPreviewTypePlaceholder).get());
    EXPECT_EQ(view->previews()->count(), 1u);
    EXPECT_EQ(cast<YJIDocumentPreview>(view->previews()->lastObject())->type(), YJIDocumentPreviewTypePlaceholder);
    // The size matters: with zero bounds layout returns early, and the null contents checked below
    // would prove nothing about groups.
    auto group = make<YJIDocumentPreviewView>(CGRectMake(0, 0, 200, 200));
    // Comes before the previews are added, as addPreview would otherwise keep only the last.
    group->setGroup(true);
    group->addPreview(preview(YJIDocumentPreviewTypeRegular).get());
    group->addPreview(preview(YJIDocumentPreviewTypeRegular).get());
    EXPECT_EQ(group->previews()->count(), 2u);
    group->layoutIfNeeded();
    EXPECT_EQ(group->imageLayer()->contents(), nullptr) << "a group draws no preview";
    group->discardPreviews();
    // Discarding empties the array but keeps it, so count() can still be called on it.
    EXPECT_EQ(group->previews()->count(), 0u);

    // The snapshot of a regular preview is its bitmap at scale 1.
    auto single = make<YJIDocumentPreviewView>(CGRectMake(0, 0, 200, 200));
    // Held here so that its bitmap can be compared with the snapshot's.
    Ref<YJIDocumentPreview> regular = preview(YJIDocumentPreviewTypeRegular);
    single->addPreview(regular.get());
    // Needs no window or layout, because a regular preview's snapshot does not draw the view.
    Ref<UIImage> snapshot = single->snapshotImage();
    ASSERT_NE(snapshot, nullptr);
    EXPECT_EQ(snapshot->CGImage(), regular->image());
    EXPECT_EQ(snapshot->scale(), 1);
}

using DocumentPreviewImageLayer = DocumentPreviewViewTest;

TEST_F(DocumentPreviewImageLayer, AnimatesGeometryAndShadowFromWhatShows) {
    auto layer = make<YJIDocumentPreviewImageLayer>();
    for (NSString* key : {NS("bounds"), NS("position"), NS("shadowPath"), NS("shadowOpacity")}) {
        SCOPED_TRACE(key->UTF8String());
        // Asks the layer directly, so no window or running animation is needed.
        id action = layer->actionForKey(key);
        auto* animation = cast<CABasicAnimation>(action.get());
        ASSERT_NE(animation, nullptr);
        EXPECT_TRUE(animation->keyPath->isEqualToString(key));
        EXPECT_TRUE(animation->fillMode->isEqualToString(kCAFillModeBoth));
        EXPECT_NE(animation->timingFunction, nullptr);
    }
    id ownAction = layer->actionForKey(NS("opacity"));
    id defaultAction = CALayer::defaultActionForKey(NS("opacity"));
    // Other keys go to CALayer. The test compares only whether both answers are basic animations,
    // so it holds whether or not the platform animates opacity by default.
    EXPECT_EQ(cast<CABasicAnimation>(ownAction.get()) != nullptr, cast<CABasicAnimation>(defaultAction.get()) != nullptr);

    // Rendering draws the bitmap upright, nothing without one.
    layer->setBounds(CGRectMake(0, 0, 10, 10));
    Ref<CGColorSpace> space = CGColorSpaceCreateDeviceRGB();
    // A null buffer and 0 bytes per row leave the memory and row length to Core Graphics.
    Ref<CGContext> context = CGBitmapContextCreate(nullptr, 10, 10, 8, 0, space.get(), kCGImageAlphaPremultipliedLast);
    layer->renderInContext(context.get());
    // The layer has no contents yet, so renderInContext returns before it draws and the pixel
    // stays 0.
    EXPECT_EQ(rgb(CGBitmapContextCreateImage(context.get()).get(), 5, 5), 0u);
    layer->setContents(TestTextDocumentClass::picture(true, "xy").get());
    layer->renderInContext(context.get());
    // The same context is used again; a new image is taken from it after each rendering, so this
    // one includes the picture.
    EXPECT_EQ(rgb(CGBitmapContextCreateImage(context.get()).get(), 5, 5), rgb(TestTextDocumentClass::picture(true, "xy").get(), 5, 5));
}

// Goldens of the view in its states, at the screen's scale 1 and 2.
class DocumentPreviewViewGoldens : public ToolkitFixture, public testing::WithParamInterface<int> {
protected:
    // The parameter is the screen scale, and the fixture needs it when it is built, before the
    // test body runs.
    DocumentPreviewViewGoldens() : ToolkitFixture(GetParam()) {}
};

TEST_P(DocumentPreviewViewGoldens, PlainSelectedBadgedAndDownloading) {
    struct Case {
        CGRect frame;
        std::function<void(YJIDocumentPreviewView*)> setUp;
    };
    // The cells are 250 points square, three in a row and one below. Even the selected view, at
    // 208 x 162, fits inside its cell, so the four do not overlap in the picture.
    const Case cases[] = {
        {CGRectMake(0, 0, 250, 250), [](auto*) {}},
        {CGRectMake(250, 0, 250, 250), [](auto* v) { v->setSelected(true); }},
        {CGRectMake(500, 0, 250, 250), [](auto* v) { v->setStatusImage(UIImage::imageNamed(NS("BadgeButtonOn")).get()); }},
        {CGRectMake(0, 250, 250, 250), [](auto* v) { v->setDownloadRequested(true); v->setShowsProgress(true); v->setProgress(0.5f); }},
    };
    std::vector<Ref<YJIDocumentPreviewView>> views;
    for (const Case& c : cases) {
        auto view = make<YJIDocumentPreviewView>(CGRectZero);
        view->setLandscape(true);
        view->addPreview(preview(YJIDocumentPreviewTypeRegular).get());
        c.setUp(view.get());
        // Comes after setUp, because selecting changes the insets and with them the frame.
        view->setFrame(view->previewRectInFrame(c.frame));
        window->addSubview(view.get());
        views.push_back(view);
    }
    // Each scale has its own golden. Every scale other than 1 takes the @2x name, so adding a
    // third scale to the list below means choosing a name for it here.
    expectGoldenIn(GetParam() == 1 ? "preview-views" : "preview-views@2x", "/ui-library/goldens/");
}

INSTANTIATE_TEST_SUITE_P(Scales, DocumentPreviewViewGoldens, testing::Values(1, 2));

}  // namespace
}  // namespace vorn_test
