#pragma once
// A drawing destination with its graphics state: the current transform, colours, line style,
// clip, alpha, blend mode, shadow and interpolation, saved and restored as a stack. The user
// space starts out as the device space: y grows upwards from the bottom-left corner, in pixels
// for a bitmap and points for a PDF page. The current path is not part of the graphics state;
// painting it or clipping to it ends it. Points enter the path through the transform current
// when they are added.
//
// Drawing goes to Cairo. What Cairo lacks is done here: shadows are the drawing's coverage,
// blurred and offset in device space (the transform does not move or scale them), drawn under
// the drawing; clipping to an image mask multiplies a coverage mask kept with the state.
#include <memory>
#include <utility>
#include <vector>

#include "platform/CoreGraphics/CGAffineTransform.h"
#include "platform/CoreGraphics/CGBitmapInfo.h"
#include "platform/CoreGraphics/CGColor.h"
#include "platform/CoreGraphics/CGGradient.h"
#include "platform/CoreGraphics/CGImage.h"
#include "platform/CoreGraphics/CGPath.h"
#include "platform/CoreGraphics/CGPattern.h"
#include "platform/CoreGraphics/CGShading.h"
#include "platform/CoreGraphics/ShadowBlurCache.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

enum CGLineCap : int32_t { kCGLineCapButt = 0, kCGLineCapRound = 1, kCGLineCapSquare = 2 };
enum CGLineJoin : int32_t { kCGLineJoinMiter = 0, kCGLineJoinRound = 1, kCGLineJoinBevel = 2 };

enum CGPathDrawingMode : int32_t {
    kCGPathFill = 0,
    kCGPathEOFill = 1,
    kCGPathStroke = 2,
    kCGPathFillStroke = 3,
    kCGPathEOFillStroke = 4,
};

enum CGBlendMode : int32_t {
    kCGBlendModeNormal = 0,
    kCGBlendModeMultiply = 1,
    kCGBlendModeScreen = 2,
    kCGBlendModeOverlay = 3,
    kCGBlendModeDarken = 4,
    kCGBlendModeLighten = 5,
    kCGBlendModeColorDodge = 6,
    kCGBlendModeColorBurn = 7,
    kCGBlendModeSoftLight = 8,
    kCGBlendModeHardLight = 9,
    kCGBlendModeDifference = 10,
    kCGBlendModeExclusion = 11,
    kCGBlendModeHue = 12,
    kCGBlendModeSaturation = 13,
    kCGBlendModeColor = 14,
    kCGBlendModeLuminosity = 15,
    kCGBlendModeClear = 16,
    kCGBlendModeCopy = 17,
    kCGBlendModeSourceIn = 18,
    kCGBlendModeSourceOut = 19,
    kCGBlendModeSourceAtop = 20,
    kCGBlendModeDestinationOver = 21,
    kCGBlendModeDestinationIn = 22,
    kCGBlendModeDestinationOut = 23,
    kCGBlendModeDestinationAtop = 24,
    kCGBlendModeXOR = 25,
    kCGBlendModePlusDarker = 26,
    kCGBlendModePlusLighter = 27,
};

class CGContext : public NSObject {
    VORN_DECLARE_CLASS(CGContext)
public:
    struct GState;

    // Draws onto the surface; deviceToSurface maps the device space (y up) into its coordinates.
    CGContext(cairo_surface_t* surface, CGSize deviceSize, CGAffineTransform deviceToSurface);
    ~CGContext() override;

    // Not part of the graphics state: saving and restoring leave it.
    CGAffineTransform textMatrix = CGAffineTransformIdentity;

    cairo_t* cairo() const { return _cr; }
    cairo_surface_t* surface() const { return _surface; }
    CGSize deviceSize() const { return _deviceSize; }
    // The current graphics state (CGContextState.h).
    GState& state() { return *_states.back(); }

    void saveGState();
    void restoreGState();
    void setCTM(CGAffineTransform ctm);
    void beginTransparencyLayer(const CGRect* bounds);
    void endTransparencyLayer();

    // The painter draws the current path (or anything else) onto the target it is given, with
    // the global alpha multiplied in; the context adds the blend mode, clip mask and shadow.
    // Where it can reach, in Cairo's device space, bounds the room set aside for a shadow or
    // mask; without it, that room is the whole device.
    using Painter = std::function<void(cairo_t* target, CGFloat alpha)>;
    void paint(const Painter& painter, const CGRect* reach = nullptr);
    // Makes the rectangle transparent, ignoring alpha, blend mode, shadow and clip mask.
    void clearRect(CGRect rect);
    // Sets the source for filling (or stroking) on a target: colour or pattern, times alpha.
    void setSource(cairo_t* target, bool stroke, CGFloat alpha);
    // True while a painter runs only to find where its drawing reaches: it then paints opaque
    // white (setSource does that) wherever it would paint at all.
    bool isMeasuringCoverage() const { return _measuringCoverage; }
    // Makes what was drawn reach the destination's memory or stream.
    virtual void flush();

protected:
    // Back to one fresh graphics state with a new device space, as a new PDF page starts.
    void resetState(CGSize deviceSize, CGAffineTransform deviceToSurface);
    // Whether anything was drawn since the last call; clears the mark.
    bool takeDrawnMark() { return std::exchange(_drawn, false); }

private:
    void applyMatrix();
    void setPatternSource(cairo_t* target, CGColor* color, CGFloat alpha);
    // The layer's pixel (0, 0) lies at `origin` in Cairo's device space.
    void compositeLayer(cairo_surface_t* layer, cairo_surface_t* coverage, CGPoint origin);
    void putWithin(cairo_surface_t* surface, cairo_surface_t* reach, double dx, double dy, int op);

    cairo_surface_t* _surface = nullptr;
    cairo_t* _cr = nullptr;
    CGSize _deviceSize;
    CGAffineTransform _deviceToSurface;
    std::vector<std::unique_ptr<GState>> _states;
    // For each open transparency layer, how deep the state stack was when it began.
    std::vector<size_t> _layerDepths;
    // For each open transparency layer, where its group can hold anything, in device space.
    std::vector<CGRect> _layerReaches;
    vorn_cg::ShadowBlurCache _shadowBlurs;
    bool _drawn = false;
    bool _measuringCoverage = false;
};

using CGContextRef = CGContext*;

void CGContextSaveGState(CGContextRef c);
// Without a matching save, nothing happens.
void CGContextRestoreGState(CGContextRef c);

void CGContextTranslateCTM(CGContextRef c, CGFloat tx, CGFloat ty);
void CGContextScaleCTM(CGContextRef c, CGFloat sx, CGFloat sy);
void CGContextRotateCTM(CGContextRef c, CGFloat angle);
void CGContextConcatCTM(CGContextRef c, CGAffineTransform transform);
CGAffineTransform CGContextGetCTM(CGContextRef c);
CGAffineTransform CGContextGetUserSpaceToDeviceSpaceTransform(CGContextRef c);
CGPoint CGContextConvertPointToDeviceSpace(CGContextRef c, CGPoint point);
CGPoint CGContextConvertPointToUserSpace(CGContextRef c, CGPoint point);
CGSize CGContextConvertSizeToDeviceSpace(CGContextRef c, CGSize size);
CGSize CGContextConvertSizeToUserSpace(CGContextRef c, CGSize size);
CGRect CGContextConvertRectToDeviceSpace(CGContextRef c, CGRect rect);
CGRect CGContextConvertRectToUserSpace(CGContextRef c, CGRect rect);

void CGContextBeginPath(CGContextRef c);
void CGContextMoveToPoint(CGContextRef c, CGFloat x, CGFloat y);
// Lines, curves and tangent arcs need a current point; without one they add nothing.
void CGContextAddLineToPoint(CGContextRef c, CGFloat x, CGFloat y);
void CGContextAddCurveToPoint(CGContextRef c, CGFloat cp1x, CGFloat cp1y, CGFloat cp2x, CGFloat cp2y, CGFloat x,
                              CGFloat y);
void CGContextAddQuadCurveToPoint(CGContextRef c, CGFloat cpx, CGFloat cpy, CGFloat x, CGFloat y);
void CGContextAddArc(CGContextRef c, CGFloat x, CGFloat y, CGFloat radius, CGFloat startAngle, CGFloat endAngle,
                     int clockwise);
void CGContextAddArcToPoint(CGContextRef c, CGFloat x1, CGFloat y1, CGFloat x2, CGFloat y2, CGFloat radius);
void CGContextAddRect(CGContextRef c, CGRect rect);
void CGContextAddRects(CGContextRef c, const CGRect rects[], size_t count);
void CGContextAddLines(CGContextRef c, const CGPoint points[], size_t count);
void CGContextAddEllipseInRect(CGContextRef c, CGRect rect);
void CGContextAddPath(CGContextRef c, CGPathRef path);
void CGContextClosePath(CGContextRef c);
bool CGContextIsPathEmpty(CGContextRef c);
CGPoint CGContextGetPathCurrentPoint(CGContextRef c);
CGRect CGContextGetPathBoundingBox(CGContextRef c);
// The current path in user space, its arcs as the curves they became.
Ref<CGPath> CGContextCopyPath(CGContextRef c);

void CGContextDrawPath(CGContextRef c, CGPathDrawingMode mode);
void CGContextFillPath(CGContextRef c);
void CGContextEOFillPath(CGContextRef c);
void CGContextStrokePath(CGContextRef c);
void CGContextFillRect(CGContextRef c, CGRect rect);
void CGContextFillRects(CGContextRef c, const CGRect rects[], size_t count);
void CGContextStrokeRect(CGContextRef c, CGRect rect);
void CGContextStrokeRectWithWidth(CGContextRef c, CGRect rect, CGFloat width);
void CGContextFillEllipseInRect(CGContextRef c, CGRect rect);
void CGContextStrokeEllipseInRect(CGContextRef c, CGRect rect);
// Pairs of points, each pair one separate line.
void CGContextStrokeLineSegments(CGContextRef c, const CGPoint points[], size_t count);
// Makes the rectangle transparent, whatever the alpha, blend mode and shadow.
void CGContextClearRect(CGContextRef c, CGRect rect);

void CGContextSetLineWidth(CGContextRef c, CGFloat width);
void CGContextSetLineCap(CGContextRef c, CGLineCap cap);
void CGContextSetLineJoin(CGContextRef c, CGLineJoin join);
void CGContextSetMiterLimit(CGContextRef c, CGFloat limit);
// No lengths (count 0) draws solid lines again.
void CGContextSetLineDash(CGContextRef c, CGFloat phase, const CGFloat lengths[], size_t count);
void CGContextSetFlatness(CGContextRef c, CGFloat flatness);

void CGContextClip(CGContextRef c);
void CGContextEOClip(CGContextRef c);
void CGContextClipToRect(CGContextRef c, CGRect rect);
void CGContextClipToRects(CGContextRef c, const CGRect rects[], size_t count);
// Limits drawing to the rectangle and, inside it, to the mask's coverage (the image drawn into
// the rectangle as CGContextDrawImage draws it): a mask's samples say where not to paint; a
// gray image lets through in proportion to its lightness; an image with alpha, its alpha.
void CGContextClipToMask(CGContextRef c, CGRect rect, CGImageRef mask);
CGRect CGContextGetClipBoundingBox(CGContextRef c);

void CGContextSetFillColorWithColor(CGContextRef c, CGColorRef color);
void CGContextSetStrokeColorWithColor(CGContextRef c, CGColorRef color);
// The space of later SetFillColor/SetStrokeColor components; the colour becomes its black.
void CGContextSetFillColorSpace(CGContextRef c, CGColorSpaceRef space);
void CGContextSetStrokeColorSpace(CGContextRef c, CGColorSpaceRef space);
// Components of the current fill (stroke) colour space, then alpha.
void CGContextSetFillColor(CGContextRef c, const CGFloat components[]);
void CGContextSetStrokeColor(CGContextRef c, const CGFloat components[]);
void CGContextSetRGBFillColor(CGContextRef c, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
void CGContextSetRGBStrokeColor(CGContextRef c, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
void CGContextSetGrayFillColor(CGContextRef c, CGFloat gray, CGFloat alpha);
void CGContextSetGrayStrokeColor(CGContextRef c, CGFloat gray, CGFloat alpha);
// The fill colour space must be a pattern space; components as for CGColorCreateWithPattern.
void CGContextSetFillPattern(CGContextRef c, CGPatternRef pattern, const CGFloat components[]);
void CGContextSetStrokePattern(CGContextRef c, CGPatternRef pattern, const CGFloat components[]);
void CGContextSetAlpha(CGContextRef c, CGFloat alpha);
void CGContextSetBlendMode(CGContextRef c, CGBlendMode mode);

// Black at a third of full alpha.
void CGContextSetShadow(CGContextRef c, CGSize offset, CGFloat blur);
// A null colour (or one of no alpha) turns shadows off.
void CGContextSetShadowWithColor(CGContextRef c, CGSize offset, CGFloat blur, CGColorRef color);

// Drawing inside a layer goes to a transparent offscreen group, composited at the end with the
// alpha, blend mode, shadow and clip that were current at the beginning; inside, those start
// afresh (alpha 1, normal blending, no shadow).
void CGContextBeginTransparencyLayer(CGContextRef c, NSObject* auxiliaryInfo);
void CGContextBeginTransparencyLayerWithRect(CGContextRef c, CGRect rect, NSObject* auxiliaryInfo);
void CGContextEndTransparencyLayer(CGContextRef c);

void CGContextDrawLinearGradient(CGContextRef c, CGGradientRef gradient, CGPoint startPoint, CGPoint endPoint,
                                 uint32_t options);
void CGContextDrawRadialGradient(CGContextRef c, CGGradientRef gradient, CGPoint startCenter, CGFloat startRadius,
                                 CGPoint endCenter, CGFloat endRadius, uint32_t options);
void CGContextDrawShading(CGContextRef c, CGShadingRef shading);

// Upright in a y-up space: the image's first row along the top of the rectangle. A mask image
// paints the fill colour where it lets paint through.
void CGContextDrawImage(CGContextRef c, CGRect rect, CGImageRef image);
void CGContextSetInterpolationQuality(CGContextRef c, CGInterpolationQuality quality);
CGInterpolationQuality CGContextGetInterpolationQuality(CGContextRef c);
void CGContextSetShouldAntialias(CGContextRef c, bool shouldAntialias);
void CGContextSetAllowsAntialiasing(CGContextRef c, bool allowsAntialiasing);

void CGContextSetTextMatrix(CGContextRef c, CGAffineTransform matrix);
CGAffineTransform CGContextGetTextMatrix(CGContextRef c);
// The text position is the text matrix's translation: where the next line of text starts.
void CGContextSetTextPosition(CGContextRef c, CGFloat x, CGFloat y);
CGPoint CGContextGetTextPosition(CGContextRef c);

// Finishes pending drawing so that the destination's memory or file holds it.
void CGContextFlush(CGContextRef c);
void CGContextSynchronize(CGContextRef c);
