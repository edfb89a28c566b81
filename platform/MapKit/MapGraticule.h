#pragma once
// The map's land and its graticule of meridians and parallels as plain coloured views: the land
// covers the world's part of the view, and each line is a view one point wide, placed anew on
// every layout. Nothing is drawn into a backing store, so a pan costs what moving a few views
// costs, however far it goes. Line views that a layout does not need are hidden for the next.
#include <vector>

#include "platform/MapKit/MKGeometry.h"
#include "platform/UIKit/UIView.h"

namespace vorn_mapkit {

class MapGraticule {
public:
    static constexpr CGFloat LineWidth = 1;

    explicit MapGraticule(UIView* container);

    // Lays the land and the lines out over the bounds, which show the visible map rectangle at
    // the given points per map point, on whole device pixels of the scale.
    void place(CGRect bounds, MKMapRect visible, double pointsPerMapPoint, CGFloat deviceScale);

private:
    UIView* lineAt(size_t index);

    UIView* _container;
    Ref<UIView> _land = make<UIView>();
    std::vector<Ref<UIView>> _lines;
};

}  // namespace vorn_mapkit
