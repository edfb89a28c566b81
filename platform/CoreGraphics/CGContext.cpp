#include "platform/CoreGraphics/CGContext.h"

#include <algorithm>
#include <cmath>

#include "platform/CoreGraphics/CGContextState.h"
#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(CGContext, NSObject)

namespace vorn_cg {

SharedMask makeMask(int width, int height) {
    return SharedMask(cairo_image_surface_create(CAIRO_FORMAT_A8, width, height), cairo_surface_destroy);
}

}  // namespace vorn_cg

namespace {

cairo_operator_t cairoOperator(CGBlendMode mode) {
    static constexpr cairo_operator_t Operators[] = {
        CAIRO_OPERATOR_OVER,          CAIRO_OPERATOR_MULTIPLY,       CAIRO_OPERATOR_SCREEN,
        CAIRO_OPERATOR_OVERLAY,       CAIRO_OPERATOR_DARKEN,         CAIRO_OPERATOR_LIGHTEN,
        CAIRO_OPERATOR_COLOR_DODGE,   CAIRO_OPERATOR_COLOR_BURN,     CAIRO_OPERATOR_SOFT_LIGHT,
        CAIRO_OPERATOR_HARD_LIGHT,    CAIRO_OPERATOR_DIFFERENCE,     CAIRO_OPERATOR_EXCLUSION,
        CAIRO_OPERATOR_HSL_HUE,       CAIRO_OPERATOR_HSL_SATURATION, CAIRO_OPERATOR_HSL_COLOR,
        CAIRO_OPERATOR_HSL_LUMINOSITY, CAIRO_OPERATOR_CLEAR,         CAIRO_OPERATOR_SOURCE,
        CAIRO_OPERATOR_IN,            CAIRO_OPERATOR_OUT,            CAIRO_OPERATOR_ATOP,
        CAIRO_OPERATOR_DEST_OVER,     CAIRO_OPERATOR_DEST_IN,        CAIRO_OPERATOR_DEST_OUT,
        CAIRO_OPERATOR_DEST_ATOP,     CAIRO_OPERATOR_XOR,
        // Cairo has no plus-darker; multiply is the nearest darkening operator it has.
        CAIRO_OPERATOR_MULTIPLY,      CAIRO_OPERATOR_ADD,
    };
    return mode >= 0 && mode <= kCGBlendModePlusLighter ? Operators[mode] : CAIRO_OPERATOR_OVER;
}

// Cairo's in, out, dest-in and dest-atop change the destination everywhere in the clip, even
// where nothing is drawn; the platform's change it only under the drawing.
bool reachesPastTheDrawing(cairo_operator_t op) {
    return op == CAIRO_OPERATOR_IN || op == CAIRO_OPERATOR_OUT || op == CAIRO_OPERATOR_DEST_IN ||
           op == CAIRO_OPERATOR_DEST_ATOP;
}

bool hasShadow(const CGContext::GState& state) {
    return state.shadowColor && state.shadowColor->alpha() > 0;
}

// Copies the path and the stroke and fill settings of one Cairo context onto another whose
// device space is the same.
void copyDrawingState(cairo_t* from, cairo_t* to) {
    cairo_matrix_t matrix;
    cairo_get_matrix(from, &matrix);
    cairo_set_matrix(to, &matrix);
    cairo_path_t* path = cairo_copy_path(from);
    cairo_append_path(to, path);
    cairo_path_destroy(path);
    cairo_set_line_width(to, cairo_get_line_width(from));
    cairo_set_line_cap(to, cairo_get_line_cap(from));
    cairo_set_line_join(to, cairo_get_line_join(from));
    cairo_set_miter_limit(to, cairo_get_miter_limit(from));
    cairo_set_fill_rule(to, cairo_get_fill_rule(from));
    cairo_set_antialias(to, cairo_get_antialias(from));
    cairo_set_tolerance(to, cairo_get_tolerance(from));
    int dashes = cairo_get_dash_count(from);
    if (dashes > 0) {
        std::vector<double> lengths(static_cast<size_t>(dashes));
        double offset;
        cairo_get_dash(from, lengths.data(), &offset);
        cairo_set_dash(to, lengths.data(), dashes, offset);
    }
}

// The smallest rectangle of the surface holding pixels of any coverage; false when none does.
bool coveredArea(cairo_surface_t* surface, int* x0, int* y0, int* x1, int* y1) {
    const uint8_t* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
    *x0 = width, *y0 = height, *x1 = -1, *y1 = -1;
    // Each row is searched from both ends up to its first covered pixel, not through its middle.
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        int first = 0;
        while (first < width && !(row[first] >> 24))
            ++first;
        if (first == width)
            continue;
        int last = width - 1;
        while (!(row[last] >> 24))
            --last;
        *x0 = std::min(*x0, first), *x1 = std::max(*x1, last);
        *y0 = std::min(*y0, y), *y1 = y;
    }
    return *x1 >= 0;
}

// The clip's bounding box in the context's device space.
CGRect deviceClipExtents(cairo_t* cr) {
    double x0, y0, x1, y1;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    double xs[] = {x0, x1, x0, x1}, ys[] = {y0, y0, y1, y1};
    for (int corner = 0; corner < 4; ++corner)
        cairo_user_to_device(cr, &xs[corner], &ys[corner]);
    const auto [left, right] = std::minmax_element(xs, xs + 4);
    const auto [top, bottom] = std::minmax_element(ys, ys + 4);
    return CGRectMake(*left, *top, *right - *left, *bottom - *top);
}

}  // namespace

CGContext::CGContext(cairo_surface_t* surface, CGSize deviceSize, CGAffineTransform deviceToSurface)
    : _surface(cairo_surface_reference(surface)), _cr(cairo_create(surface)) {
    resetState(deviceSize, deviceToSurface);
}

CGContext::~CGContext() {
    cairo_destroy(_cr);
    cairo_surface_destroy(_surface);
}

void CGContext::resetState(CGSize deviceSize, CGAffineTransform deviceToSurface) {
    while (!_layerDepths.empty())
        endTransparencyLayer();
    while (_states.size() > 1)
        restoreGState();
    cairo_new_path(_cr);
    cairo_reset_clip(_cr);
    _deviceSize = deviceSize;
    _deviceToSurface = deviceToSurface;
    _states.clear();
    _states.push_back(std::make_unique<GState>());
    Ref<CGColorSpace> gray = CGColorSpaceCreateDeviceGray();
    const CGFloat black[] = {0, 1};
    state().fillSpace = state().strokeSpace = gray;
    state().fillColor = CGColorCreate(gray.get(), black);
    state().strokeColor = state().fillColor;
    cairo_set_line_width(_cr, 1);
    cairo_set_line_cap(_cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(_cr, CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(_cr, 10);
    cairo_set_dash(_cr, nullptr, 0, 0);
    cairo_set_antialias(_cr, CAIRO_ANTIALIAS_DEFAULT);
    applyMatrix();
}

void CGContext::applyMatrix() {
    cairo_matrix_t matrix = vorn_cg::cairoMatrix(CGAffineTransformConcat(state().ctm, _deviceToSurface));
    cairo_set_matrix(_cr, &matrix);
}

void CGContext::setCTM(CGAffineTransform ctm) {
    state().ctm = ctm;
    applyMatrix();
}

void CGContext::saveGState() {
    _states.push_back(std::make_unique<GState>(state()));
    cairo_save(_cr);
}

void CGContext::restoreGState() {
    size_t floor = _layerDepths.empty() ? 1 : _layerDepths.back() + 1;
    if (_states.size() <= floor)
        return;
    _states.pop_back();
    cairo_restore(_cr);
}

void CGContext::flush() { cairo_surface_flush(_surface); }

void CGContext::setSource(cairo_t* target, bool stroke, CGFloat alpha) {
    if (_measuringCoverage) {
        cairo_set_source_rgba(target, 1, 1, 1, 1);
        return;
    }
    CGColor* color = stroke ? state().strokeColor.get() : state().fillColor.get();
    CGFloat rgba[4];
    color->getRGBA(rgba);
    cairo_set_source_rgba(target, rgba[0], rgba[1], rgba[2], rgba[3] * alpha);
    if (color->pattern())
        setPatternSource(target, color, alpha);
}

void CGContext::clearRect(CGRect rect) {
    _drawn = true;
    cairo_save(_cr);
    cairo_new_path(_cr);
    cairo_rectangle(_cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    cairo_set_operator(_cr, CAIRO_OPERATOR_CLEAR);
    cairo_fill(_cr);
    cairo_restore(_cr);
}

void CGContext::paint(const Painter& painter, const CGRect* reach) {
    _drawn = true;
    GState& current = state();
    cairo_operator_t op = cairoOperator(current.blendMode);
    if (!current.clipMask && !hasShadow(current) && !reachesPastTheDrawing(op)) {
        cairo_set_operator(_cr, op);
        painter(_cr, current.alpha);
        cairo_set_operator(_cr, CAIRO_OPERATOR_OVER);
        cairo_new_path(_cr);
        return;
    }
    // Drawn unclipped into a layer with room around it, so that a shadow cast by what lies
    // outside the clip or the device still falls where it should. The layer covers the device
    // unless the drawing's reach is known; operators that reach past the drawing always take
    // the device's size, which is what they are put back through.
    CGFloat margin = 0;
    if (hasShadow(current))
        margin = std::ceil(std::max(std::fabs(current.shadowOffset.width), std::fabs(current.shadowOffset.height)) +
                           3 * current.shadowBlur);
    CGRect area = CGRectMake(0, 0, _deviceSize.width, _deviceSize.height);
    if (reach && !reachesPastTheDrawing(op)) {
        area = CGRectIntersection(area, CGRectIntegral(*reach));
        if (CGRectIsNull(area))
            area = CGRectZero;
    }
    const CGPoint origin = CGPointMake(area.origin.x - margin, area.origin.y - margin);
    int width = std::max(1, static_cast<int>(std::ceil(area.size.width + 2 * margin)));
    int height = std::max(1, static_cast<int>(std::ceil(area.size.height + 2 * margin)));
    auto drawLayer = [&](CGFloat alpha) {
        cairo_surface_t* layer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        cairo_surface_set_device_offset(layer, -origin.x, -origin.y);
        cairo_t* target = cairo_create(layer);
        copyDrawingState(_cr, target);
        painter(target, alpha);
        cairo_destroy(target);
        return layer;
    };
    cairo_surface_t* layer = drawLayer(current.alpha);
    // Where the drawing reaches, whatever its colour's alpha: the same drawing in opaque white.
    cairo_surface_t* coverage = nullptr;
    if (reachesPastTheDrawing(op)) {
        _measuringCoverage = true;
        coverage = drawLayer(1);
        _measuringCoverage = false;
    }
    cairo_new_path(_cr);
    compositeLayer(layer, coverage, origin);
    cairo_surface_destroy(layer);
    if (coverage)
        cairo_surface_destroy(coverage);
}

// Puts a layer drawn by paint() onto the destination: first its shadow, then the layer, each
// through the clip mask, with the blend mode.
void CGContext::compositeLayer(cairo_surface_t* layer, cairo_surface_t* coverage, CGPoint origin) {
    GState& current = state();
    cairo_save(_cr);
    cairo_identity_matrix(_cr);
    // Device space is y-up; the surface's rows run down.
    cairo_matrix_t toSurface = vorn_cg::cairoMatrix(_deviceToSurface);
    cairo_operator_t op = cairoOperator(current.blendMode);
    cairo_set_operator(_cr, op);
    auto put = [&](cairo_surface_t* surface, double dx, double dy) {
        if (reachesPastTheDrawing(op)) {
            putWithin(surface, surface == layer && coverage ? coverage : surface, dx, dy, op);
            return;
        }
        cairo_set_source_surface(_cr, surface, dx, dy);
        if (current.clipMask)
            cairo_mask_surface(_cr, current.clipMask.get(), 0, 0);
        else
            cairo_paint(_cr);
    };
    if (hasShadow(current)) {
        cairo_surface_flush(layer);
        int x0, y0, x1, y1;
        if (coveredArea(layer, &x0, &y0, &x1, &y1)) {
            // The blur spreads past the layer's own pixels where the drawing reaches its edge.
            int spread = static_cast<int>(std::ceil(3 * current.shadowBlur / 2)) + 1;
            x0 -= spread, y0 -= spread, x1 += spread, y1 += spread;
            int w = x1 - x0 + 1, h = y1 - y0 + 1;
            vorn_cg::SharedMask coverage = vorn_cg::makeMask(w, h);
            cairo_t* copy = cairo_create(coverage.get());
            cairo_set_source_surface(copy, layer, -x0 - origin.x, -y0 - origin.y);
            cairo_paint(copy);
            cairo_destroy(copy);
            cairo_surface_flush(coverage.get());
            _shadowBlurs.blur(cairo_image_surface_get_data(coverage.get()),
                                  static_cast<size_t>(cairo_image_surface_get_stride(coverage.get())), size_t(w),
                                  size_t(h), current.shadowBlur / 2);
            cairo_surface_mark_dirty(coverage.get());
            CGFloat rgba[4];
            current.shadowColor->getRGBA(rgba);
            double dx = current.shadowOffset.width, dy = current.shadowOffset.height;
            cairo_matrix_transform_distance(&toSurface, &dx, &dy);
            dx += x0 + origin.x, dy += y0 + origin.y;
            if (op == CAIRO_OPERATOR_OVER && !current.clipMask) {
                // Plain compositing: the colour goes down through the blurred coverage at once.
                cairo_set_source_rgba(_cr, rgba[0], rgba[1], rgba[2], rgba[3]);
                cairo_mask_surface(_cr, coverage.get(), dx, dy);
            } else {
                cairo_surface_t* shadow = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
                cairo_t* tint = cairo_create(shadow);
                cairo_set_source_rgba(tint, rgba[0], rgba[1], rgba[2], rgba[3]);
                cairo_mask_surface(tint, coverage.get(), 0, 0);
                cairo_destroy(tint);
                put(shadow, dx, dy);
                cairo_surface_destroy(shadow);
            }
        }
    }
    put(layer, 0, 0);
    cairo_restore(_cr);
}

// Composites the surface with an operator that Cairo lets reach past the drawing: the result is
// worked out over a copy of the destination, then put back through the drawing's coverage (the
// alpha of `reach`, times the clip mask), so that the destination elsewhere stays as it was.
// Device space, identity transform.
void CGContext::putWithin(cairo_surface_t* surface, cairo_surface_t* reach, double dx, double dy, int cairoOp) {
    auto op = static_cast<cairo_operator_t>(cairoOp);
    cairo_surface_t* destination = cairo_get_group_target(_cr);
    cairo_push_group(_cr);
    cairo_set_operator(_cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(_cr, destination, 0, 0);
    cairo_paint(_cr);
    cairo_set_operator(_cr, op);
    cairo_set_source_surface(_cr, surface, dx, dy);
    cairo_paint(_cr);
    cairo_pattern_t* result = cairo_pop_group(_cr);

    int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
    vorn_cg::SharedMask coverage = vorn_cg::makeMask(width, height);
    cairo_t* mask = cairo_create(coverage.get());
    cairo_set_source_surface(mask, reach, 0, 0);
    cairo_paint(mask);
    if (state().clipMask) {
        cairo_set_operator(mask, CAIRO_OPERATOR_DEST_IN);
        cairo_set_source_surface(mask, state().clipMask.get(), -dx, -dy);
        cairo_paint(mask);
    }
    cairo_destroy(mask);

    cairo_set_operator(_cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source(_cr, result);
    cairo_mask_surface(_cr, coverage.get(), dx, dy);
    cairo_set_operator(_cr, op);
    cairo_pattern_destroy(result);
}

void CGContext::beginTransparencyLayer(const CGRect* bounds) {
    saveGState();
    _layerDepths.push_back(_states.size() - 1);
    if (bounds) {
        cairo_rectangle(_cr, bounds->origin.x, bounds->origin.y, bounds->size.width, bounds->size.height);
        cairo_clip(_cr);
    }
    _layerReaches.push_back(deviceClipExtents(_cr));
    cairo_push_group(_cr);
    GState& inside = state();
    inside.alpha = 1;
    inside.blendMode = kCGBlendModeNormal;
    inside.shadowColor = nullptr;
    inside.clipMask = nullptr;
}

void CGContext::endTransparencyLayer() {
    if (_layerDepths.empty())
        return;
    while (_states.size() > _layerDepths.back() + 1)
        restoreGState();
    _layerDepths.pop_back();
    const CGRect reach = _layerReaches.back();
    _layerReaches.pop_back();
    cairo_pattern_t* group = cairo_pop_group(_cr);
    // The group comes back placed for the transform at the time it ended; it is put down in
    // device space, so its own placement is the identity.
    cairo_matrix_t identity;
    cairo_matrix_init_identity(&identity);
    cairo_pattern_set_matrix(group, &identity);
    _states.pop_back();
    cairo_restore(_cr);
    // A shadowed group put down whole is already the layer its shadow is made from: no copy.
    cairo_surface_t* drawn = nullptr;
    const GState& current = state();
    if (hasShadow(current) && current.alpha == 1 && !reachesPastTheDrawing(cairoOperator(current.blendMode)) &&
        cairo_pattern_get_surface(group, &drawn) == CAIRO_STATUS_SUCCESS &&
        cairo_surface_get_type(drawn) == CAIRO_SURFACE_TYPE_IMAGE &&
        cairo_image_surface_get_format(drawn) == CAIRO_FORMAT_ARGB32) {
        _drawn = true;
        double offsetX, offsetY;
        cairo_surface_get_device_offset(drawn, &offsetX, &offsetY);
        cairo_new_path(_cr);
        compositeLayer(drawn, nullptr, CGPointMake(-offsetX, -offsetY));
        cairo_pattern_destroy(group);
        return;
    }
    cairo_save(_cr);
    cairo_identity_matrix(_cr);
    paint([group](cairo_t* target, CGFloat alpha) {
        cairo_save(target);
        cairo_identity_matrix(target);
        cairo_set_source(target, group);
        cairo_paint_with_alpha(target, alpha);
        cairo_restore(target);
    }, &reach);
    cairo_restore(_cr);
    cairo_pattern_destroy(group);
}
