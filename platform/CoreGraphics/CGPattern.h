#pragma once
// A tile drawn by a callback and repeated over what is filled or stroked with it. The pattern's
// matrix maps its space to the base space of the context it paints in, whatever that context's
// current transform is.
#include <functional>
#include <mutex>

#include "platform/CoreGraphics/CGAffineTransform.h"
#include "platform/Foundation/NSObject.h"

class CGContext;
typedef struct _cairo_surface cairo_surface_t;

enum CGPatternTiling : int32_t {
    kCGPatternTilingNoDistortion = 0,
    kCGPatternTilingConstantSpacingMinimalDistortion = 1,
    kCGPatternTilingConstantSpacing = 2,
};

using CGPatternDrawPatternCallback = void (*)(void* info, CGContext* context);
using CGPatternReleaseInfoCallback = void (*)(void* info);

struct CGPatternCallbacks {
    unsigned int version;
    CGPatternDrawPatternCallback drawPattern;
    CGPatternReleaseInfoCallback releaseInfo;
};

class CGPattern : public NSObject {
    VORN_DECLARE_CLASS(CGPattern)
public:
    CGPattern() = default;
    CGPattern(void* info, CGRect bounds, CGAffineTransform matrix, CGFloat xStep, CGFloat yStep, bool isColored,
              const CGPatternCallbacks& callbacks);
    ~CGPattern() override;

    CGRect bounds() const { return _bounds; }
    CGAffineTransform matrix() const { return _matrix; }
    CGFloat xStep() const { return _xStep; }
    CGFloat yStep() const { return _yStep; }
    bool isColored() const { return _isColored; }
    // Draws one cell into a context whose space is the pattern's.
    void drawCell(CGContext* context) const;
    // The cell in pixels of that size, made by `draw` unless the last fill at that size made it
    // already: a cell is the same every time it is drawn, and a picture repeated behind a window
    // would otherwise be drawn again, at the window's size, for every frame. The caller owns a
    // reference to the surface.
    cairo_surface_t* cellSurface(int width, int height, const std::function<cairo_surface_t*()>& draw);

private:
    void* _info = nullptr;
    CGRect _bounds;
    CGAffineTransform _matrix;
    CGFloat _xStep = 0;
    CGFloat _yStep = 0;
    bool _isColored = true;
    CGPatternCallbacks _callbacks{};
    std::mutex _cellLock;
    cairo_surface_t* _cell = nullptr;
};

using CGPatternRef = CGPattern*;

// Null without a drawing callback or with bounds of no area.
Ref<CGPattern> CGPatternCreate(void* info, CGRect bounds, CGAffineTransform matrix, CGFloat xStep, CGFloat yStep,
                               CGPatternTiling tiling, bool isColored, const CGPatternCallbacks* callbacks);
