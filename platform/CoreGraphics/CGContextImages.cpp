// Images drawn into rectangles, image masks as clips, and pattern colours.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/CoreGraphics/CGContext.h"
#include "platform/CoreGraphics/CGContextState.h"
#include "platform/CoreGraphics/CGPattern.h"

namespace {

cairo_filter_t filterFor(CGContextRef c, CGImageRef image) {
    if (!image->shouldInterpolate())
        return CAIRO_FILTER_NEAREST;
    switch (c->state().interpolation) {
        case kCGInterpolationNone: return CAIRO_FILTER_NEAREST;
        case kCGInterpolationLow: return CAIRO_FILTER_BILINEAR;
        case kCGInterpolationHigh: return CAIRO_FILTER_BEST;
        default: return CAIRO_FILTER_GOOD;
    }
}

// Maps the image's pixels (rows downwards) onto the rectangle of a y-up user space.
void placeImage(cairo_t* target, CGRect rect, CGImageRef image) {
    cairo_translate(target, rect.origin.x, rect.origin.y + rect.size.height);
    cairo_scale(target, rect.size.width / double(image->width()), -rect.size.height / double(image->height()));
}

cairo_pattern_t* imagePattern(cairo_surface_t* surface, cairo_filter_t filter) {
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    cairo_pattern_set_filter(pattern, filter);
    // Padding keeps the edges as sharp as the rectangle's own when the image is scaled.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    return pattern;
}

// Under the normal blend a clear pixel leaves the destination as it is, so an image mostly clear
// (a frame's edge stretched across, a rule along one side) is painted only in bands of rows
// around the ones that hold pixels, in the image's own rows. Smoothing reaches at most one row
// past a pixel while the image is not shrunk and the best filter is not asked for, so each band
// takes a row more on either side and bands closer than a row are joined: a pixel on a band's
// edge then takes nothing from the image. Empty when the image is painted whole, as when bands
// would leave out less than half of it.
std::vector<std::pair<double, double>> rowBands(cairo_t* target, CGContextRef c, CGImageRef image,
                                                cairo_filter_t filter) {
    std::vector<std::pair<double, double>> bands;
    cairo_matrix_t m;
    cairo_get_matrix(target, &m);
    if (c->state().blendMode != kCGBlendModeNormal || filter == CAIRO_FILTER_BEST || m.xy != 0 || m.yx != 0 ||
        std::fabs(m.xx) < 1 || std::fabs(m.yy) < 1)
        return bands;
    const auto height = double(image->height());
    for (const auto& [first, end] : image->coveredRows()) {
        const double top = std::max(0.0, double(first) - 1), bottom = std::min(height, double(end) + 1);
        if (!bands.empty() && top <= bands.back().second + 1)
            bands.back().second = bottom;
        else
            bands.emplace_back(top, bottom);
    }
    double rows = 0;
    for (const auto& [top, bottom] : bands)
        rows += bottom - top;
    if (2 * rows > height)
        bands.clear();
    return bands;
}

}  // namespace

void CGContextDrawImage(CGContextRef c, CGRect rect, CGImageRef image) {
    if (!c || !image || CGRectIsEmpty(rect))
        return;
    cairo_filter_t filter = filterFor(c, image);
    c->paint([c, rect, image, filter](cairo_t* target, CGFloat alpha) {
        cairo_save(target);
        cairo_new_path(target);
        cairo_rectangle(target, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
        cairo_clip(target);
        placeImage(target, rect, image);
        if (c->isMeasuringCoverage()) {
            c->setSource(target, false, alpha);
            cairo_paint(target);
        } else if (image->layout().isMask) {
            c->setSource(target, false, alpha);
            cairo_pattern_t* mask = imagePattern(image->maskSurface(), filter);
            cairo_mask(target, mask);
            cairo_pattern_destroy(mask);
        } else if (const auto bands = rowBands(target, c, image, filter); !bands.empty()) {
            cairo_pattern_t* pattern = imagePattern(image->surface(), filter);
            cairo_set_source(target, pattern);
            // One clip of all the bands, composited box by box.
            cairo_new_path(target);
            for (const auto& [top, bottom] : bands)
                cairo_rectangle(target, 0, top, double(image->width()), bottom - top);
            cairo_clip(target);
            cairo_paint_with_alpha(target, alpha);
            cairo_pattern_destroy(pattern);
        } else if (!image->coveredRows().empty() || c->state().blendMode != kCGBlendModeNormal) {
            cairo_pattern_t* pattern = imagePattern(image->surface(), filter);
            cairo_set_source(target, pattern);
            cairo_paint_with_alpha(target, alpha);
            cairo_pattern_destroy(pattern);
        }
        cairo_restore(target);
    });
}

void CGContextClipToMask(CGContextRef c, CGRect rect, CGImageRef mask) {
    if (!c || !mask)
        return;
    cairo_t* cr = c->cairo();
    CGSize device = c->deviceSize();
    vorn_cg::SharedMask coverage = vorn_cg::makeMask(static_cast<int>(std::ceil(device.width)),
                                                     static_cast<int>(std::ceil(device.height)));
    cairo_t* m = cairo_create(coverage.get());
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    cairo_set_matrix(m, &matrix);
    cairo_rectangle(m, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    cairo_clip(m);
    placeImage(m, rect, mask);
    cairo_pattern_t* pattern = imagePattern(mask->maskSurface(), filterFor(c, mask));
    cairo_set_source(m, pattern);
    cairo_paint(m);
    cairo_pattern_destroy(pattern);
    if (c->state().clipMask) {
        cairo_identity_matrix(m);
        cairo_reset_clip(m);
        cairo_set_operator(m, CAIRO_OPERATOR_DEST_IN);
        cairo_set_source_surface(m, c->state().clipMask.get(), 0, 0);
        cairo_paint(m);
    }
    cairo_destroy(m);
    c->state().clipMask = coverage;
    CGContextClipToRect(c, rect);
}

void CGContextSetInterpolationQuality(CGContextRef c, CGInterpolationQuality quality) {
    if (c && quality >= kCGInterpolationDefault && quality <= kCGInterpolationMedium)
        c->state().interpolation = quality;
}

CGInterpolationQuality CGContextGetInterpolationQuality(CGContextRef c) {
    return c ? c->state().interpolation : kCGInterpolationDefault;
}

// Draws one cell of the pattern at the device's resolution and repeats it from the pattern's
// origin in the base space.
void CGContext::setPatternSource(cairo_t* target, CGColor* color, CGFloat alpha) {
    CGPattern* pattern = color->pattern();
    CGFloat xStep = pattern->xStep() > 0 ? pattern->xStep() : pattern->bounds().size.width;
    CGFloat yStep = pattern->yStep() > 0 ? pattern->yStep() : pattern->bounds().size.height;
    CGAffineTransform toSurface = CGAffineTransformConcat(pattern->matrix(), _deviceToSurface);
    CGFloat scaleX = std::max(1e-3, std::hypot(toSurface.a, toSurface.b));
    CGFloat scaleY = std::max(1e-3, std::hypot(toSurface.c, toSurface.d));
    int width = std::clamp(static_cast<int>(std::ceil(xStep * scaleX)), 1, 4096);
    int height = std::clamp(static_cast<int>(std::ceil(yStep * scaleY)), 1, 4096);
    CGFloat sx = width / xStep, sy = height / yStep;

    cairo_surface_t* cell = pattern->cellSurface(width, height, [&] {
        cairo_surface_t* drawn = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        auto cellContext = make<CGContext>(drawn, CGSize{CGFloat(width), CGFloat(height)},
                                           CGAffineTransformMake(1, 0, 0, -1, 0, height));
        cellContext->setCTM(CGAffineTransformMakeScale(sx, sy));
        // Whatever of the neighbouring cells reaches into this one is drawn too.
        for (int i = -1; i <= 1; ++i) {
            for (int j = -1; j <= 1; ++j) {
                cellContext->saveGState();
                CGContextTranslateCTM(cellContext.get(), i * xStep, j * yStep);
                pattern->drawCell(cellContext.get());
                cellContext->restoreGState();
            }
        }
        cellContext->flush();
        return drawn;
    });
    CGFloat rgba[4];
    color->getRGBA(rgba);
    if (!pattern->isColored() || rgba[3] * alpha < 1) {
        cairo_surface_t* tinted = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        cairo_t* tint = cairo_create(tinted);
        if (pattern->isColored()) {
            cairo_set_source_surface(tint, cell, 0, 0);
            cairo_paint_with_alpha(tint, rgba[3] * alpha);
        } else {
            cairo_set_source_rgba(tint, rgba[0], rgba[1], rgba[2], rgba[3] * alpha);
            cairo_mask_surface(tint, cell, 0, 0);
        }
        cairo_destroy(tint);
        cairo_surface_destroy(cell);
        cell = tinted;
    }
    cairo_pattern_t* source = cairo_pattern_create_for_surface(cell);
    cairo_pattern_set_extend(source, CAIRO_EXTEND_REPEAT);
    cairo_matrix_t user;
    cairo_get_matrix(target, &user);
    CGAffineTransform userToSurface{user.xx, user.yx, user.xy, user.yy, user.x0, user.y0};
    CGAffineTransform patternToCell = CGAffineTransformMake(sx, 0, 0, -sy, 0, height);
    cairo_matrix_t matrix = vorn_cg::cairoMatrix(CGAffineTransformConcat(
        CGAffineTransformConcat(userToSurface, CGAffineTransformInvert(toSurface)), patternToCell));
    cairo_pattern_set_matrix(source, &matrix);
    cairo_set_source(target, source);
    cairo_pattern_destroy(source);
    cairo_surface_destroy(cell);
}
