/*
 * Lays out a footer image over an optional folder background, with images that all views share.
 * Changing the folder or cap state acts on the footer image view at once, while the indent, the
 * background and the expanded state are only read in layoutSubviews. After setting those, call
 * redisplay so that a layout picks them up.
 */
#include "app/Controllers/FooterView.h"

#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIImage.h"
#include "platform/UIKit/UIImageView.h"
#include "ui-toolkit/Extensions/YJIAnimationWrappers.h"

VORN_DEFINE_CLASS(FooterView, UIView)

namespace {

struct FooterImages {
    Ref<UIImage> folderBackgroundStrip;
    Ref<UIImage> sectionFooter;
    Ref<UIImage> folderFooter;
    Ref<UIImage> folderEdge;
};

// Loaded once, on first use.
const FooterImages& images() {
    static const FooterImages loaded = [] {
        // An image that cannot be loaded stays null here, and heightOf and widthOf measure it as
        // 0.
        auto stretchable = [](NSString* name, NSInteger left, NSInteger top) -> Ref<UIImage> {
            Ref<UIImage> image = UIImage::imageNamed(name);
            return image ? image->stretchableImageWithLeftCapWidth_topCapHeight(left, top) : nullptr;
        };
        // The left cap of 380 keeps the first 380 points of the strip at their own width; a wider
        // view stretches only what follows.
        return FooterImages{stretchable(NS("FolderBackgroundStrip.png"), 380, 1),
                            stretchable(NS("SectionFooter.png"), 30, 0), stretchable(NS("FolderFooter.png"), 30, 0),
                            stretchable(NS("FolderEdge.png"), 0, 1)};
    }();
    return loaded;
}

CGFloat heightOf(UIImage* image) { return image ? image->size().height : 0; }
CGFloat widthOf(UIImage* image) { return image ? image->size().width : 0; }

}  // namespace

FooterView::FooterView(CGRect frame) : UIView(frame) {
    // Not added as a subview yet: layoutSubviews inserts or removes it as the folder background is
    // switched.
    _backgroundView = make<UIImageView>(images().folderBackgroundStrip.get());
    _backgroundView->setBackgroundColor(UIColor::clearColor().get());
    setBackgroundColor(UIColor::clearColor().get());
    _footerImageView = make<UIImageView>(images().sectionFooter.get());
    addSubview(_footerImageView);
}

void FooterView::setIsFolder(bool folder) {
    _isFolder = folder;
    // Only the image changes, not whether the view is shown, so setIsFolder and setIsCap can be
    // called in either order.
    _footerImageView->setImage(folder ? images().folderFooter.get() : images().sectionFooter.get());
}

// Cells are reused between cap rows and footer rows, so a footer that was a cap gets its image back.
void FooterView::setIsCap(bool cap) {
    _isCap = cap;
    if (cap)
        _footerImageView->removeFromSuperview();
    else if (_footerImageView->superview() != this)
        addSubview(_footerImageView);
}

void FooterView::setFrame(CGRect frame) {
    // The view's own frame is still the old one here, so both directions are caught: 0 to 26 and
    // 26 to 0 are applied at once, while 26 to 8 may animate.
    if (frame.size.height == 0 || this->frame().size.height == 0)
        YJIWithoutAnimating([&] { UIView::setFrame(frame); });
    else
        UIView::setFrame(frame);
}

void FooterView::layoutSubviews() {
    // The edges of the last layout go first; otherwise each layout would add another set on top of
    // them.
    Ref<NSArray> edges = _backgroundView->subviews();
    for (const id& edge : edges->objects())
        static_cast<UIView*>(edge.get())->removeFromSuperview();
    CGRect bounds = this->bounds();
    if (_showFolderBackground) {
        _backgroundView->setFrame(bounds);
        // Index 0 puts the background behind the footer image.
        insertSubview_atIndex(_backgroundView, 0);
        UIImage* edgeImage = images().folderEdge;
        // Levels start at 1 and stop below the indent: an indent of 3 draws edges at 20 + 32 = 52
        // and 20 + 64 = 84, an indent of 0 or 1 draws none.
        for (NSInteger level = 1; level < _indent; ++level) {
            Ref<UIImageView> edge = make<UIImageView>(edgeImage);
            edge->setFrame(CGRectMake(Margin + IndentWidth * CGFloat(level), 0, widthOf(edgeImage), bounds.size.height));
            _backgroundView->addSubview(edge);
        }
    } else {
        _backgroundView->removeFromSuperview();
    }
    NSInteger footerIndent = (_expanded && !_isFolder) ? 0 : _indent;
    // With an indent of 2 and bounds 400 wide from 0, x is 20 + 64 = 84 and the width 400 - 84 -
    // 20 = 296, which leaves the margin free at the right.
    CGFloat x = bounds.origin.x + Margin + IndentWidth * CGFloat(footerIndent);
    _footerImageView->setFrame(
        CGRectMake(x, bounds.origin.y, bounds.size.width - x - Margin, heightOf(images().folderFooter)));
}
