/*
 * Holds a tile's geometry and callbacks, and hands out a cairo surface of one rendered cell. The
 * factory rejects unusable input before constructing, so a pattern it returns has a drawing
 * callback. One surface is cached at a time, under a lock, and is replaced when another pixel size
 * is asked for.
 */
#include "platform/CoreGraphics/CGPattern.h"

#include <cairo.h>

#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(CGPattern, NSObject)

CGPattern::CGPattern(void* info, CGRect bounds, CGAffineTransform matrix, CGFloat xStep, CGFloat yStep,
                     bool isColored, const CGPatternCallbacks& callbacks)
    : _info(info),
      _bounds(bounds),
      _matrix(matrix),
      _xStep(xStep),
      _yStep(yStep),
      _isColored(isColored),
      _callbacks(callbacks) {}

CGPattern::~CGPattern() {
    if (_cell)
        cairo_surface_destroy(_cell);
    if (_callbacks.releaseInfo)
        _callbacks.releaseInfo(_info);
}

void CGPattern::drawCell(CGContext* context) const {
    if (_callbacks.drawPattern)
        _callbacks.drawPattern(_info, context);
}

cairo_surface_t* CGPattern::cellSurface(int width, int height, const std::function<cairo_surface_t*()>& draw) {
    // The lock stays held while `draw` runs, so `draw` must not ask this same pattern for a cell:
    // the mutex is not recursive.
    std::lock_guard guard(_cellLock);
    if (!_cell || cairo_image_surface_get_width(_cell) != width || cairo_image_surface_get_height(_cell) != height) {
        // This gives up only the pattern's own reference; surfaces handed out earlier live on
        // through their callers' references.
        if (_cell)
            cairo_surface_destroy(_cell);
        _cell = draw();
    }
    return cairo_surface_reference(_cell);
}

Ref<CGPattern> CGPatternCreate(void* info, CGRect bounds, CGAffineTransform matrix, CGFloat xStep, CGFloat yStep,
                               CGPatternTiling, bool isColored, const CGPatternCallbacks* callbacks) {
    if (!callbacks || !callbacks->drawPattern || CGRectIsEmpty(bounds))
        return nullptr;
    return make<CGPattern>(info, bounds, matrix, xStep, yStep, isColored, *callbacks);
}
