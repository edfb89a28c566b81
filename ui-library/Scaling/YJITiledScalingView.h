#pragma once
// A scaling view for large content, drawn in tiles of 256 points that cover only what its
// superview shows. Tiles that leave the visible area are hidden and kept; a new cell takes a
// tile already framed there, else a hidden one (during a rotation, only a hidden one), else a
// new one. The view itself draws nothing but a background pattern behind the tiles.
#include <functional>

#include "platform/Foundation/NSMutableArray.h"
#include "ui-library/Scaling/YJIScalingView.h"

class YJITiledScalingView;

// A tile of a tiled scaling view: it draws its part of the view's content, or red when its
// superview is no scaling view.
class YJIScalingViewTile : public UIView {
    VORN_DECLARE_CLASS(YJIScalingViewTile)
public:
    explicit YJIScalingViewTile(CGRect frame = CGRectZero);

    UIView* hitTest_withEvent(CGPoint point, UIEvent* event) override;
    // A different frame asks for display; the same one does nothing.
    void setFrame(CGRect frame) override;
    void drawRect(CGRect rect) override;
};

class YJITiledScalingView : public YJIScalingView {
    VORN_DECLARE_CLASS(YJITiledScalingView)
public:
    static constexpr CGFloat TileSize = 256;
    using Tiling = std::function<void(YJITiledScalingView*, NSMutableArray*)>;

    explicit YJITiledScalingView(CGRect frame = CGRectZero);

    // The tiling that tileVisibleRect uses: the 256-point grid here; a subclass may answer
    // another.
    virtual Tiling tiling() const;
    static void tileOnGrid(YJITiledScalingView* view, NSMutableArray* tiles);
    void tileVisibleRect();

    NSArray* tiles() const { return _tiles.get(); }

    void setNeedsDisplay() override;
    void setNeedsDisplayInRect(CGRect rect) override;
    bool displayLayer(CALayer* layer) override;

private:
    Ref<NSMutableArray> _tiles = NSMutableArray::array();
};
