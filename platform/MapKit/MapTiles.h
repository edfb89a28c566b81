#pragma once
// The map's land as square tiles of a fixed size in points, each drawing its own map rectangle
// once: a pan moves the tiles and draws only those it brings into sight, as a table draws only
// the rows it brings in. Tiles are keyed by column and row of a grid at one scale; a change of
// scale draws them all anew. Tiles that leave sight wait in a pool for their next place.
#include <map>
#include <utility>
#include <vector>

#include "platform/MapKit/MKGeometry.h"
#include "platform/UIKit/UIView.h"

namespace vorn_mapkit {

class MapTileView : public UIView {
    VORN_DECLARE_CLASS(MapTileView)
public:
    MapTileView() : UIView(CGRectZero) { setUserInteractionEnabled(false); }
    void show(MKMapRect mapRect, double step);
    void drawRect(CGRect rect) override;

private:
    MKMapRect _mapRect = MKMapRectNull;
    double _step = 0;
};

class MapTiles {
public:
    static constexpr CGFloat TileSize = 256;

    explicit MapTiles(UIView* container) : _container(container) {}

    // Places the tiles that cover the view's bounds showing the visible map rectangle at the
    // given points per map point, on whole device pixels of the scale.
    void place(CGRect bounds, MKMapRect visible, double pointsPerMapPoint, CGFloat deviceScale);

private:
    using Key = std::pair<long long, long long>;

    UIView* _container;
    double _scale = 0;
    std::map<Key, Ref<MapTileView>> _tiles;
    std::vector<Ref<MapTileView>> _pool;
};

}  // namespace vorn_mapkit
