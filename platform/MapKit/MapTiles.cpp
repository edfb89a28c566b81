/*
 * Covers a view with a grid of map tiles, so that a pan mostly moves views that are already drawn.
 * Each call to place works out which cells the visible rectangle touches, keeps the tiles that
 * already show them, fills the rest from the pool or with new tiles, and retires what is left
 * over. A tile is told its map rectangle once per cell and paints it in drawRect.
 */
#include "platform/MapKit/MapTiles.h"

#include <cmath>

#include "platform/MapKit/MapDrawing.h"
#include "platform/UIKit/UIGraphics.h"

namespace vorn_mapkit {

VORN_DEFINE_CLASS(MapTileView, UIView)

void MapTileView::show(MKMapRect mapRect, double step) {
    _mapRect = mapRect;
    _step = step;
    setNeedsDisplay();
}

void MapTileView::drawRect(CGRect) { drawMapBackground(UIGraphicsGetCurrentContext(), bounds(), _mapRect, _step); }

void MapTiles::place(CGRect bounds, MKMapRect visible, double s, CGFloat deviceScale) {
    if (s <= 0 || bounds.size.width <= 0 || bounds.size.height <= 0)
        return;
    // Cells are counted in tiles of one scale, so the old keys mean nothing at another.
    if (s != _scale) {
        for (auto& [key, tile] : _tiles) {
            tile->removeFromSuperview();
            _pool.push_back(tile);
        }
        _tiles.clear();
        _scale = s;
    }
    // At 0.5 points per map point, a tile of 256 points spans 512 map points.
    const double tileMap = TileSize / s;
    const double step = graticuleStep(visible.size.width / MKMapSizeWorldWidth * 360);
    // Where the grid's origin falls in the view, on a whole device pixel; tiles join exactly.
    const double originX = std::round(-visible.origin.x * s * deviceScale) / deviceScale;
    const double originY = std::round(-visible.origin.y * s * deviceScale) / deviceScale;
    // Columns are not clamped as rows are: with tiles of 512 map points, an origin at -100 gives
    // column -1.
    const long long firstColumn = (long long)std::floor(visible.origin.x / tileMap);
    const long long lastColumn = (long long)std::floor(MKMapRectGetMaxX(visible) / tileMap);
    const long long rows = (long long)std::ceil(MKMapSizeWorldWidth / tileMap);
    const long long firstRow = std::max(0LL, (long long)std::floor(visible.origin.y / tileMap));
    const long long lastRow = std::min(rows - 1, (long long)std::floor(MKMapRectGetMaxY(visible) / tileMap));

    std::map<Key, Ref<MapTileView>> shown;
    for (long long row = firstRow; row <= lastRow; ++row)
        for (long long column = firstColumn; column <= lastColumn; ++column) {
            const Key key{column, row};
            Ref<MapTileView> tile;
            if (auto found = _tiles.find(key); found != _tiles.end()) {
                tile = found->second;
                // What stays in _tiles after the loops is out of sight.
                _tiles.erase(found);
            } else {
                if (_pool.empty()) {
                    tile = make<MapTileView>();
                } else {
                    tile = _pool.back();
                    _pool.pop_back();
                }
                // The last row stops at the world's bottom edge.
                const double height = std::min(tileMap, MKMapSizeWorldWidth - row * tileMap);
                tile->setFrame(CGRectMake(0, 0, TileSize, CGFloat(height * s)));
                tile->show(MKMapRectMake(column * tileMap, row * tileMap, tileMap, height), step);
                _container->addSubview(tile.get());
            }
            // The height set when the tile was filled is kept, so a short last row stays short.
            tile->setFrame(CGRectMake(CGFloat(originX + column * TileSize), CGFloat(originY + row * TileSize), TileSize,
                                      tile->bounds().size.height));
            shown[key] = tile;
        }
    for (auto& [key, tile] : _tiles) {
        tile->removeFromSuperview();
        _pool.push_back(tile);
    }
    _tiles = std::move(shown);
}

}  // namespace vorn_mapkit
