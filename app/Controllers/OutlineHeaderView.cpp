#include "app/Controllers/OutlineHeaderView.h"

#include <algorithm>
#include <vector>

#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UIImage.h"
#include "platform/UIKit/UIScreen.h"

VORN_DEFINE_CLASS(OutlineHeaderView, UIImageView)

namespace {

// Every outline list draws the same band from the same background: a list built again, as when
// the navigation state is restored after a sync, takes the one drawn before rather than drawing
// a screen-wide bitmap afresh.
struct Band {
    Ref<UIImage> background;
    CGFloat height;
    CGFloat scale;
    Ref<UIImage> band;
};

// Both orientations' backgrounds at the band heights in use.
constexpr size_t BandsKept = 4;

Ref<UIImage> drawBand(UIImage* background, CGFloat height, CGFloat scale) {
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(background->size().width, height), false, scale);
    background->drawAtPoint(CGPointZero);
    Ref<UIImage> band = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return band;
}

Ref<UIImage> bandOf(UIImage* background, CGFloat height) {
    static auto* const bands = new std::vector<Band>;
    const CGFloat scale = UIScreen::mainScreen()->scale();
    auto found = std::find_if(bands->begin(), bands->end(), [&](const Band& band) {
        return band.background.get() == background && band.height == height && band.scale == scale;
    });
    if (found != bands->end()) {
        std::rotate(bands->begin(), found, found + 1);
        return bands->front().band;
    }
    Ref<UIImage> band = drawBand(background, height, scale);
    if (bands->size() == BandsKept)
        bands->pop_back();
    bands->insert(bands->begin(), Band{background, height, scale, band});
    return band;
}

}  // namespace

void OutlineHeaderView::setBackgroundImage(UIImage* image) {
    if (_backgroundImage.get() == image)
        return;
    _backgroundImage = image;
    setImage(image ? bandOf(image, frame().size.height) : nullptr);
}
