/*
 * Covers the visible part of a scaling view with a grid of subviews and lets each draw its own
 * piece of the content. A tiling pass works out the visible cells, keeps the tiles already framed
 * there, moves hidden or no longer needed ones to the remaining cells and makes new ones only when
 * those run out. A tile draws by calling back into its superview, so tiles work only as direct
 * subviews of a scaling view. The pass and the display requests share one array of tiles, hidden
 * ones included.
 */
#include "ui-library/Scaling/YJITiledScalingView.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "platform/QuartzCore/CALayer.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UIImage.h"

VORN_DEFINE_CLASS(YJIScalingViewTile, UIView)
VORN_DEFINE_CLASS(YJITiledScalingView, YJIScalingView)

YJIScalingViewTile::YJIScalingViewTile(CGRect frame) : UIView(frame) {
    setContentMode(UIViewContentModeRedraw);
    // Tiles are added as subviews at any time; the low position keeps them behind the view's other
    // subviews whatever the order of adding.
    layer()->setZPosition(-100);
}

// Touches pass through the tiles, so the scaling view under them is found instead.
UIView* YJIScalingViewTile::hitTest_withEvent(CGPoint, UIEvent*) { return nullptr; }

void YJIScalingViewTile::setFrame(CGRect frame) {
    // Drawing a tile is the costly part, so a tile given the frame it already has keeps its
    // picture.
    if (CGRectEqualToRect(frame, this->frame()))
        return;
    UIView::setFrame(frame);
    setNeedsDisplay();
}

void YJIScalingViewTile::drawRect(CGRect rect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    auto* owner = cast<YJIScalingView>(superview());
    if (!owner) {
        // A visible sign of a tile put where it does not belong.
        CGContextSetRGBFillColor(context, 1, 0, 0, 1);
        CGContextFillRect(context, rect);
        return;
    }
    const CGRect frame = this->frame();
    CGContextSaveGState(context);
    // Puts the origin where the superview has it: for a tile at (256, 0), the view's point (300,
    // 10) lands at (44, 10) in the tile.
    CGContextTranslateCTM(context, -frame.origin.x, -frame.origin.y);
    owner->establishTransformToRenderingSpace(context);
    // The whole frame is asked for, in the superview's coordinates, while rect is in the tile's
    // own.
    owner->drawScaledContent(frame);
    CGContextRestoreGState(context);
}

YJITiledScalingView::YJITiledScalingView(CGRect frame) : YJIScalingView(frame) {
    layer()->needsDisplayOnBoundsChange = false;
    if (Ref<UIImage> pattern = UIImage::imageNamed(NS("YJIScalingViewBackgroundPattern.png")))
        setBackgroundColor(UIColor::colorWithPatternImage(pattern.get()).get());
}

YJITiledScalingView::Tiling YJITiledScalingView::tiling() const { return &YJITiledScalingView::tileOnGrid; }

void YJITiledScalingView::tileVisibleRect() { tiling()(this, _tiles.get()); }

void YJITiledScalingView::setNeedsDisplay() {
    // Hidden tiles are marked as well, because tileOnGrid can show one again in its old cell
    // without asking for display.
    for (const id& tile : _tiles->objects())
        static_cast<UIView*>(tile.get())->setNeedsDisplay();
}

void YJITiledScalingView::setNeedsDisplayInRect(CGRect rect) {
    for (const id& object : _tiles->objects()) {
        auto* tile = static_cast<UIView*>(object.get());
        const CGRect common = CGRectIntersection(tile->frame(), rect);
        // Tiles that only share an edge with rect give an empty intersection and are skipped. A
        // rect from x 250 to 260 marks the last 6 points of the first column and the first 4 of
        // the second.
        if (!CGRectIsNull(common) && !CGRectIsEmpty(common))
            tile->setNeedsDisplayInRect(convertRect_toView(common, tile));
    }
}

bool YJITiledScalingView::displayLayer(CALayer*) { return true; }

void YJITiledScalingView::tileOnGrid(YJITiledScalingView* view, NSMutableArray* tiles) {
    const CGRect bounds = view->bounds();
    if (bounds.size.width == FLT_MAX)
        return;
    UIView* superview = view->superview();
    if (!superview)
        return;
    // What the superview shows, in the view's own coordinates and cut to its bounds. When nothing
    // is visible the tiles stay as they are.
    const CGRect visible = CGRectIntersection(view->convertRect_fromView(superview->bounds(), superview), bounds);
    if (CGRectIsNull(visible) || visible.size.width <= 0 || visible.size.height <= 0)
        return;

    // Begins with every tile; the ones matched to a cell are taken out, and what is left may be
    // moved or hidden.
    std::vector<Ref<YJIScalingViewTile>> spare;
    for (const id& tile : tiles->objects())
        spare.push_back(static_cast<YJIScalingViewTile*>(tile.get()));
    const CGFloat size = TileSize;
    // With x from 300 to 800 visible, the first column is floor(300 / 256) = 1 and the count is
    // ceil((800 - 256) / 256) = 3, so the cells start at 256, 512 and 768.
    const CGFloat firstColumn = std::floor((CGRectGetMinX(visible) - CGRectGetMinX(bounds)) / size);
    const CGFloat firstRow = std::floor((CGRectGetMinY(visible) - CGRectGetMinY(bounds)) / size);
    const CGFloat columns = std::ceil((CGRectGetMaxX(visible) - firstColumn * size) / size);
    const CGFloat rows = std::ceil((CGRectGetMaxY(visible) - firstRow * size) / size);

    std::vector<CGRect> needed;
    for (CGFloat row = 0; row < rows; ++row)
        for (CGFloat column = 0; column < columns; ++column) {
            // Cells at the right and bottom edges are cut: in a view 1000 wide, the one at 768 is
            // 232 wide.
            const CGRect cell = CGRectIntersection(
                CGRectMake(firstColumn * size + column * size, firstRow * size + row * size, size, size), bounds);
            auto framed = std::find_if(spare.begin(), spare.end(), [cell](const Ref<YJIScalingViewTile>& tile) {
                return CGRectEqualToRect(tile->frame(), cell);
            });
            if (framed != spare.end()) {
                (*framed)->setHidden(false);
                spare.erase(framed);
            } else {
                // Cells without a tile wait until the whole grid has been matched; otherwise one
                // could take a tile that a later cell already has in place.
                needed.push_back(cell);
            }
        }
    if (!needed.empty()) {
        // During a rotation the tiles on show keep their place until it ends.
        if (view->rotating())
            std::erase_if(spare, [](const Ref<YJIScalingViewTile>& tile) { return !tile->isHidden(); });
        for (const CGRect& cell : needed) {
            Ref<YJIScalingViewTile> tile;
            if (!spare.empty()) {
                tile = spare.back();
                spare.pop_back();
                tile->setHidden(false);
            } else {
                tile = make<YJIScalingViewTile>();
                tiles->addObject(tile.get());
                view->addSubview(tile.get());
            }
            // The new frame makes the tile ask for display, so a reused tile does not keep showing
            // its former cell.
            tile->setFrame(cell);
        }
    }
    for (const Ref<YJIScalingViewTile>& tile : spare)
        tile->setHidden(true);
}
