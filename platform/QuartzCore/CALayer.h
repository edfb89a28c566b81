#pragma once
// A rectangle of content in a tree: its geometry (bounds, position, anchor point, transform)
// places it in its superlayer; it paints a background, its contents (an image, or what its
// delegate or subclass draws into a backing store at its contents scale), its sublayers and a
// border, with rounded corners, clipping, a mask, opacity and a shadow.
//
// Setting an animatable property looks up an action for its key (the delegate's, then the
// layer's actions, then the default implicit animation) and runs it, unless the transaction
// disables actions or the layer has not been committed yet. The model holds the values set;
// the presentation layer holds what animations show at the media time. Any other key is kept
// by key-value coding in the layer's own table.
#include <vector>

#include "platform/CoreGraphics/CGAffineTransform.h"
#include "platform/CoreGraphics/CGColor.h"
#include "platform/CoreGraphics/CGContext.h"
#include "platform/CoreGraphics/CGImage.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/QuartzCore/CAAnimation.h"
#include "platform/QuartzCore/CATransform3D.h"
#include "platform/QuartzCore/LayerDamage.h"

class CALayer;

inline constexpr NSString* kCAGravityResize = NS("resize");
inline constexpr NSString* kCAGravityResizeAspect = NS("resizeAspect");
inline constexpr NSString* kCAGravityResizeAspectFill = NS("resizeAspectFill");
inline constexpr NSString* kCAGravityCenter = NS("center");
inline constexpr NSString* kCAGravityTopLeft = NS("topLeft");
inline constexpr NSString* kCAGravityTop = NS("top");
inline constexpr NSString* kCAGravityBottom = NS("bottom");
inline constexpr NSString* kCAGravityLeft = NS("left");
inline constexpr NSString* kCAGravityRight = NS("right");
inline constexpr NSString* kCAGravityTopRight = NS("topRight");
inline constexpr NSString* kCAGravityBottomLeft = NS("bottomLeft");
inline constexpr NSString* kCAGravityBottomRight = NS("bottomRight");

// Every operation is optional; the defaults do what not answering would.
class CALayerDelegate {
public:
    virtual ~CALayerDelegate() = default;
    // Answers whether it set the layer's contents itself; otherwise the layer draws.
    virtual bool displayLayer(CALayer*) { return false; }
    virtual void drawLayer_inContext(CALayer*, CGContextRef) {}
    virtual void layoutSublayersOfLayer(CALayer*) {}
    // Null: no answer, keep looking. NSNull: no action.
    virtual id actionForLayer_forKey(CALayer*, NSString*) { return nullptr; }
};

// What a layer runs for a key: an animation is one.
class CAAction {
public:
    virtual ~CAAction() = default;
    virtual void runActionForKey_object_arguments(NSString* key, NSObject* object, NSDictionary* arguments) = 0;
};

class CALayer : public NSObject {
    VORN_DECLARE_CLASS(CALayer)
public:
    CALayer();
    ~CALayer() override;

    static Ref<CALayer> layer() { return make<CALayer>(); }

    // Geometry.
    CGRect bounds() const { return _bounds; }
    void setBounds(CGRect bounds);
    CGPoint position() const { return _position; }
    void setPosition(CGPoint position);
    CGPoint anchorPoint() const { return _anchorPoint; }
    void setAnchorPoint(CGPoint anchorPoint);
    CGFloat zPosition() const { return _zPosition; }
    void setZPosition(CGFloat zPosition);
    CGAffineTransform affineTransform() const { return _transform; }
    void setAffineTransform(CGAffineTransform transform);
    // The whole transform; drawing and hit testing use its affine part.
    CATransform3D transform() const { return _transform3D; }
    void setTransform(CATransform3D transform);
    // Applied to the sublayers about the anchor point; kept, not drawn by the compositor.
    CATransform3D sublayerTransform() const { return _sublayerTransform; }
    void setSublayerTransform(CATransform3D transform) { _sublayerTransform = transform; }
    // The bounding box of the bounds in the superlayer; setting it sets bounds size and position.
    CGRect frame() const;
    void setFrame(CGRect frame);

    // Appearance.
    bool isHidden() const { return _hidden; }
    void setHidden(bool hidden);
    float opacity() const { return _opacity; }
    void setOpacity(float opacity);
    CGColorRef backgroundColor() const { return _backgroundColor.get(); }
    void setBackgroundColor(CGColorRef color);
    CGFloat cornerRadius() const { return _cornerRadius; }
    void setCornerRadius(CGFloat radius);
    CGFloat borderWidth() const { return _borderWidth; }
    void setBorderWidth(CGFloat width);
    CGColorRef borderColor() const { return _borderColor.get(); }
    void setBorderColor(CGColorRef color);
    bool masksToBounds() const { return _masksToBounds; }
    void setMasksToBounds(bool masks);
    bool isOpaque() const { return _opaque; }
    void setOpaque(bool opaque);
    CGColorRef shadowColor() const { return _shadowColor.get(); }
    void setShadowColor(CGColorRef color);
    float shadowOpacity() const { return _shadowOpacity; }
    void setShadowOpacity(float opacity);
    CGSize shadowOffset() const { return _shadowOffset; }
    void setShadowOffset(CGSize offset);
    CGFloat shadowRadius() const { return _shadowRadius; }
    void setShadowRadius(CGFloat radius);
    CALayer* mask() const { return _mask.get(); }
    void setMask(CALayer* mask);

    // Properties the compositor keeps for those who read them but does not draw.
    bool doubleSided = true;
    bool geometryFlipped = false;
    Ref<NSString> minificationFilter = NS("linear");
    Ref<NSString> magnificationFilter = NS("linear");
    // Bits of the edges drawn antialiased: left 1, right 2, bottom 4, top 8.
    uint32_t edgeAntialiasingMask = 15;
    id compositingFilter;
    Ref<NSArray> filters;
    Ref<NSArray> backgroundFilters;

    // Contents: an image laid out by the gravity, stretched about the centre rectangle (unit
    // coordinates of the image) when it is resized; the scale says pixels per point.
    CGImageRef contents() const { return _contents.get(); }
    void setContents(CGImageRef contents);
    CGFloat contentsScale() const { return _contentsScale; }
    void setContentsScale(CGFloat scale);
    CGRect contentsCenter() const { return _contentsCenter; }
    void setContentsCenter(CGRect center);
    NSString* contentsGravity() const { return _contentsGravity.get(); }
    void setContentsGravity(NSString* gravity);
    bool needsDisplayOnBoundsChange = false;

    // The tree.
    CALayer* superlayer() const { return _superlayer; }
    Ref<NSArray> sublayers() const;
    void addSublayer(CALayer* layer);
    void insertSublayer_atIndex(CALayer* layer, NSUInteger index);
    void insertSublayer_below(CALayer* layer, CALayer* sibling);
    void insertSublayer_above(CALayer* layer, CALayer* sibling);
    void replaceSublayer_with(CALayer* old, CALayer* replacement);
    void removeFromSuperlayer();

    CALayerDelegate* delegate = nullptr;
    // Actions by key, consulted after the delegate.
    Ref<NSDictionary> actions;
    NSString* name() const { return _name.get(); }
    void setName(NSString* name) { _name = name; }

    // Conversion and hit testing, in the layer's bounds coordinates.
    CGPoint convertPoint_fromLayer(CGPoint point, CALayer* layer) const;
    CGPoint convertPoint_toLayer(CGPoint point, CALayer* layer) const;
    CGRect convertRect_toLayer(CGRect rect, CALayer* layer) const;
    CGRect convertRect_fromLayer(CGRect rect, CALayer* layer) const;
    bool containsPoint(CGPoint point) const;
    // The deepest visible layer under the point, given in the superlayer's coordinates.
    CALayer* hitTest(CGPoint point);

    // Display and layout.
    void setNeedsDisplay();
    void setNeedsDisplayInRect(CGRect rect);
    bool needsDisplay() const { return _needsDisplay; }
    void displayIfNeeded();
    // Fills the backing store: the delegate's display, else drawInContext into a new bitmap.
    virtual void display();
    // Draws the layer's own content; the base asks the delegate.
    virtual void drawInContext(CGContextRef context);
    // Marks the layer and tells its ancestors that something below them needs layout, so that
    // a layout pass visits only the paths to marked layers.
    void setNeedsLayout();
    bool needsLayout() const { return _needsLayout; }
    // Lays out this layer if it is marked, then the marked layers below it, top down.
    void layoutIfNeeded();
    virtual void layoutSublayers();
    // Whether a change of the key redraws the layer: for its animations, every frame.
    virtual bool needsDisplayForKey(NSString* key) const;

    // Draws the tree with its model values into the context, whose user space becomes this
    // layer's bounds space (y down); the layer's own position and transform are not applied.
    virtual void renderInContext(CGContextRef context);
    // The same with what the tree's animations show at the media time: what the screen shows.
    void renderPresentationInContext(CGContextRef context);
    // Whether any layer of the thread has an animation that has not been removed.
    static bool hasAnimations();

    // Actions.
    static id defaultActionForKey(NSString* key);
    // Subclasses may answer actions of their own before the lookup above.
    virtual id actionForKey(NSString* key);

    // Animations, by key; a null key adds one under a key of its own. Subclasses may complete
    // an animation before it is added.
    virtual void addAnimation_forKey(CAAnimation* animation, NSString* key);
    CAAnimation* animationForKey(NSString* key) const;
    void removeAnimationForKey(NSString* key);
    void removeAllAnimations();
    Ref<NSArray> animationKeys() const;

    // A copy of the layer (not its sublayers) with what its animations show at the media time.
    Ref<CALayer> presentationLayer();
    // The layer a presentation copy was made from; the model answers itself.
    CALayer* modelLayer() { return _model ? _model : this; }

    // Key-value coding over the properties above and any other key.
    id valueForKey(NSString* key) override;
    void setValue_forKey(NSObject* value, NSString* key) override;
    id valueForUndefinedKey(NSString* key) override;
    void setValue_forUndefinedKey(NSObject* value, NSString* key) override;
    static id defaultValueForKey(NSString* key);

    // Called on every frame by the animation driver: ends animations whose time is over and
    // tells their delegates, starts newly begun ones, redisplays for animated keys that ask.
    static void tickAnimations(NSTimeInterval now);

protected:
    // The property copy used for presentation copies.
    virtual Ref<CALayer> makeShallowCopy() const;
    void copyPropertiesTo(CALayer* copy) const;
    // Subclasses report changes of their own animatable properties through this.
    void willChangeKey(NSString* key);
    void didChangeKey(NSString* key);
    // Subclass properties for key-value coding; answer whether the key was theirs.
    virtual bool readProperty(NSString* key, id* value) const;
    virtual bool writeProperty(NSString* key, NSObject* value);

private:
    friend struct LayerRenderer;
    struct AnimationEntry {
        Ref<NSString> key;
        Ref<CAAnimation> animation;
    };

    void attachSublayer(CALayer* layer, size_t index);
    // Tells the damage log (LayerDamage.h) that the layer is about to change or was added.
    void noteDamage();
    // Where the layer, its sublayers and their shadows can draw, in the space of the root of its
    // tree (a mask's owner counting as its superlayer), which it answers.
    CGRect areaInRoot(CALayer** root);
    CGRect drawnExtent();
    friend vorn_quartz::LayerDamageReport vorn_quartz::takeLayerDamage();
    void markAncestorsForLayout();
    void applyAnimations(NSTimeInterval now);
    void registerAnimated();
    bool tick(NSTimeInterval now);

    CGRect _bounds = CGRectZero;
    CGPoint _position = CGPointZero;
    CGPoint _anchorPoint = CGPointMake(0.5, 0.5);
    CGFloat _zPosition = 0;
    CGAffineTransform _transform = CGAffineTransformIdentity;
    CATransform3D _transform3D = CATransform3DIdentity;
    CATransform3D _sublayerTransform = CATransform3DIdentity;
    bool _hidden = false;
    float _opacity = 1;
    Ref<CGColor> _backgroundColor;
    CGFloat _cornerRadius = 0;
    CGFloat _borderWidth = 0;
    Ref<CGColor> _borderColor;
    bool _masksToBounds = false;
    bool _opaque = false;
    Ref<CGColor> _shadowColor;
    float _shadowOpacity = 0;
    CGSize _shadowOffset = CGSizeMake(0, -3);
    CGFloat _shadowRadius = 3;
    Ref<CALayer> _mask;
    Ref<CGImage> _contents;
    CGFloat _contentsScale = 1;
    CGRect _contentsCenter = CGRectMake(0, 0, 1, 1);
    Ref<NSString> _contentsGravity = kCAGravityResize;
    Ref<NSString> _name;

    CALayer* _superlayer = nullptr;
    std::vector<Ref<CALayer>> _sublayers;
    bool _needsDisplay = false;
    bool _needsLayout = false;
    bool _descendantNeedsLayout = false;
    Ref<NSMutableDictionary> _values;
    std::vector<AnimationEntry> _animations;
    uint64_t _createdInGeneration;
    // The action looked up before a change, run after it.
    id _pendingAction;
    // Set on presentation copies.
    CALayer* _model = nullptr;
    // Set on a layer that is another's mask: the layer it masks.
    CALayer* _maskOwner = nullptr;
};
