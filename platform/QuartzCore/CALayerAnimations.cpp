// Actions, animations, presentation copies and key-value coding of layers.
#include <algorithm>

#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSNull.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSValue.h"
#include "platform/QuartzCore/CALayer.h"
#include "platform/QuartzCore/CATransaction.h"
#include "platform/QuartzCore/LayerChanges.h"
#include "platform/QuartzCore/LayerValue.h"
#include "platform/QuartzCore/NSValue+CATransform3DAdditions.h"

namespace {

// Layers with animations, held until their animations are gone.
std::vector<Ref<CALayer>>& animatedLayers() {
    // Each thread keeps its own list, so a layer is ticked only by the thread that added its
    // animation.
    thread_local std::vector<Ref<CALayer>> perThread;
    return perThread;
}

bool isAnimatableKey(NSString* key) {
    // A key outside this list gets no default action, but the delegate, the actions dictionary or
    // a direct addAnimation_forKey can still animate it.
    static NSString* const keys[] = {
        NS("bounds"),       NS("position"),      NS("anchorPoint"),  NS("zPosition"),    NS("opacity"),
        NS("hidden"),       NS("backgroundColor"), NS("cornerRadius"), NS("borderWidth"), NS("borderColor"),
        NS("masksToBounds"), NS("shadowColor"),  NS("shadowOpacity"), NS("shadowOffset"), NS("shadowRadius"),
        NS("contents"),     NS("contentsCenter"),
    };
    return std::any_of(std::begin(keys), std::end(keys), [key](NSString* k) { return k->isEqualToString(key); });
}

}  // namespace

// Actions.

id CALayer::defaultActionForKey(NSString* key) {
    if (!isAnimatableKey(key))
        return nullptr;
    return CABasicAnimation::animationWithKeyPath(key);
}

// The delegate is asked first, then the actions dictionary, then the defaults. A null answer
// passes the question on, while an NSNull ends the search with no action at all.
id CALayer::actionForKey(NSString* key) {
    auto answer = [](id action) -> id { return cast<NSNull>(action.get()) ? nullptr : action; };
    if (delegate)
        if (id action = delegate->actionForLayer_forKey(this, key))
            return answer(action);
    if (actions)
        if (NSObject* action = actions->objectForKey(key))
            return answer(action);
    return defaultActionForKey(key);
}

// First half of a change: it must run while the old value is still stored, because both the damage
// area and the implicit animation's starting value are read from it. didChangeKey is the second
// half.
void CALayer::willChangeKey(NSString* key) {
    // Comes before the early return below, so a change is logged for drawing even when it may not
    // animate.
    noteDamage();
    // Cleared up front, so that after the early return didChangeKey finds no action left over from
    // another change.
    _pendingAction = nullptr;
    // Presentation copies get no actions, or applying animations to a copy could start new ones. A
    // layer also stays without them until the commit generation passes the one stored in it: with
    // 5 stored, actions begin at 6.
    if (CATransaction::disableActions() || _model || CATransaction::commitGeneration() <= _createdInGeneration)
        return;
    id action = actionForKey(key);
    // The implicit animation runs from what shows now.
    if (auto* basic = cast<CABasicAnimation>(action.get()); basic && !basic->fromValue && !basic->toValue &&
                                                            !basic->byValue) {
        // The action may be shared, as one from the actions dictionary is. Filling in fromValue on
        // the original would make every later change start from this same old value, so a copy is
        // filled in.
        Ref<CABasicAnimation> animation = cast<CABasicAnimation>(basic->copy());
        // An animation may already be running for this key. An opacity showing 0.5 on its way to a
        // model value of 1 then starts again from 0.5 instead of jumping to 1 first.
        Ref<CALayer> shown = presentationLayer();
        animation->fromValue = shown->valueForKey(key);
        action = id(animation);
    }
    _pendingAction = action;
}

void CALayer::didChangeKey(NSString* key) {
    vorn_quartz::noteLayerChange();
    // Taken out of the field before anything runs, since an action that changes this layer again
    // goes through willChangeKey, which overwrites the field.
    id action = std::move(_pendingAction);
    if (needsDisplayForKey(key) || (needsDisplayOnBoundsChange && key->isEqualToString(NS("bounds"))))
        setNeedsDisplay();
    // An animation is stored under the changed key, so it replaces the one an earlier change of
    // that key left there. Any other action object is simply run, once the new value is in place.
    if (auto* animation = cast<CAAnimation>(action.get()))
        addAnimation_forKey(animation, key);
    else if (auto* runnable = dynamic_cast<CAAction*>(action.get()))
        runnable->runActionForKey_object_arguments(key, this, nullptr);
}

// Animations.

void CALayer::addAnimation_forKey(CAAnimation* animation, NSString* key) {
    if (!animation)
        return;
    // The defaults below are written into a copy, so the caller's object stays untouched and can
    // be added again, to this layer or another.
    Ref<CAAnimation> added = cast<CAAnimation>(animation->copy());
    // Zero means "from now" and is turned into a real media time here, because tick compares
    // beginTime with the current time. Added at 120.5, the animation starts with the first tick at
    // or after 120.5.
    if (added->beginTime == 0)
        added->beginTime = CACurrentMediaTime();
    // A duration of zero takes the transaction's, so it does not ask for an instant change.
    if (added->duration == 0)
        added->duration = CATransaction::animationDuration();
    if (!added->timingFunction)
        added->timingFunction = CATransaction::animationTimingFunction();
    // Besides holding the transaction's completion, a non-null value marks the animation as not
    // yet stopped: tick, the removal methods and stopAnimation all go by it.
    added->heldCompletion = CATransaction::retainCompletion();
    // The animation being replaced tells its delegate it did not finish before the new one is in
    // the list. Animations without a key replace nothing and run side by side.
    if (key)
        removeAnimationForKey(key);
    // The order of adding matters: applyAnimations goes through the entries front to back, so a
    // later one builds on or overrides an earlier one for the same key path.
    _animations.push_back({key ? Ref<NSString>(key) : nullptr, added});
    registerAnimated();
}

// Gives the layer's own copy, not the object passed to addAnimation_forKey, and the entry keeps
// ownership of it. A null key matches nothing, not even animations added without a key.
CAAnimation* CALayer::animationForKey(NSString* key) const {
    for (const auto& entry : _animations)
        if (entry.key && key && entry.key->isEqualToString(key))
            return entry.animation.get();
    return nullptr;
}

namespace {

// An animation taken off before its end tells its delegate it did not finish.
void stopAnimation(CAAnimation* animation, bool finished) {
    if (CAAnimationDelegate* delegate = animation->animationDelegate())
        delegate->animationDidStop_finished(animation, finished);
    // Lets go of the transaction's completion only after the delegate has been told. From here on
    // tick passes the animation over, and taking it off the layer sends no further message.
    animation->heldCompletion = nullptr;
}

}  // namespace

void CALayer::removeAnimationForKey(NSString* key) {
    auto found = std::find_if(_animations.begin(), _animations.end(), [key](const AnimationEntry& entry) {
        return entry.key && key && entry.key->isEqualToString(key);
    });
    if (found == _animations.end())
        return;
    // The entry may hold the last reference, so one is kept here across the erase. The erase comes
    // first so that the delegate finds the key already free and may add a new animation under it.
    Ref<CAAnimation> removed = found->animation;
    _animations.erase(found);
    // An animation that ended but stayed in the list has nothing held any more and has already
    // told its delegate.
    if (removed->heldCompletion)
        stopAnimation(removed.get(), false);
}

void CALayer::removeAllAnimations() {
    // The list is emptied before any delegate is called. An animation that a delegate adds in
    // answer lands in the fresh list and is not stopped by this loop.
    std::vector<AnimationEntry> removed;
    removed.swap(_animations);
    for (auto& entry : removed)
        if (entry.animation->heldCompletion)
            stopAnimation(entry.animation.get(), false);
}

// Lists keys in the order their animations were added. Animations without a key are left out, so
// an empty array does not prove that the layer has none.
Ref<NSArray> CALayer::animationKeys() const {
    auto keys = NSMutableArray::array();
    for (const auto& entry : _animations)
        if (entry.key)
            keys->addObject(entry.key.get());
    return keys;
}

// Enters the layer at most once, however many animations it has. The reference in the list keeps
// the layer alive until a call of tickAnimations drops it.
void CALayer::registerAnimated() {
    std::vector<Ref<CALayer>>& layers = animatedLayers();
    auto found =
        std::find_if(layers.begin(), layers.end(), [this](const Ref<CALayer>& layer) { return layer.get() == this; });
    if (found == layers.end())
        layers.push_back(this);
}

// Moves one layer's animations on to the given time: starts those that are due, asks for redrawing
// and stops those that have ended. The result tells tickAnimations whether the layer must stay
// registered.
bool CALayer::tick(NSTimeInterval now) {
    // Delegates may add or remove animations: walk a copy.
    const std::vector<AnimationEntry> entries = _animations;
    for (const auto& entry : entries) {
        CAAnimation* animation = entry.animation.get();
        // Passes over animations that ended earlier but stay in the list, and those that a
        // delegate took off during this same walk.
        if (!animation->heldCompletion)
            continue;
        // The flag makes the start message go out once, at the first tick that reaches beginTime,
        // even if that tick also ends the animation.
        if (!animation->didStart && now >= animation->beginTime) {
            animation->didStart = true;
            if (CAAnimationDelegate* delegate = animation->animationDelegate())
                delegate->animationDidStart(animation);
        }
        // The animated value changes only in presentation copies, so no setter on the model asks
        // for the redraw. It is asked for here at each tick, the last one included.
        if (auto* property = cast<CAPropertyAnimation>(animation);
            property && property->keyPath && needsDisplayForKey(property->keyPath.get()))
            setNeedsDisplay();
        if (!animation->hasEndedAtTime(now))
            continue;
        // Found by identity, because a delegate may have changed the list since it was copied.
        // Without removedOnCompletion the entry stays, and applyAnimations goes on asking it for
        // its progress.
        if (animation->removedOnCompletion)
            std::erase_if(_animations, [animation](const AnimationEntry& e) { return e.animation.get() == animation; });
        stopAnimation(animation, true);
    }
    // Looks at the live list, so animations that delegates added during the walk count, while
    // ended ones that merely stay in the list do not.
    return std::any_of(_animations.begin(), _animations.end(),
                       [](const AnimationEntry& entry) { return entry.animation->heldCompletion != nullptr; });
}

// Removing animations does not take a layer off the list, so this can stay true until the next
// tickAnimations.
bool CALayer::hasAnimations() {
    return !animatedLayers().empty();
}

void CALayer::tickAnimations(NSTimeInterval now) {
    std::vector<Ref<CALayer>> layers;
    // Delegates called from tick may register layers, which would disturb a walk over the shared
    // list. Those layers go into the emptied list and get their first tick in the next call.
    layers.swap(animatedLayers());
    for (auto& layer : layers)
        if (layer->tick(now))
            layer->registerAnimated();
}

// Presentation.

Ref<CALayer> CALayer::makeShallowCopy() const {
    auto copy = make<CALayer>();
    copyPropertiesTo(copy.get());
    return copy;
}

// Fields are written directly instead of through setters, so copying logs no damage and starts no
// action. Sublayers and animations are not copied: the renderer takes sublayers from the model,
// and applyAnimations reads the model's animations.
void CALayer::copyPropertiesTo(CALayer* copy) const {
    copy->_bounds = _bounds;
    copy->_position = _position;
    copy->_anchorPoint = _anchorPoint;
    copy->_zPosition = _zPosition;
    copy->_transform = _transform;
    copy->_transform3D = _transform3D;
    copy->_sublayerTransform = _sublayerTransform;
    copy->doubleSided = doubleSided;
    copy->geometryFlipped = geometryFlipped;
    copy->minificationFilter = minificationFilter;
    copy->magnificationFilter = magnificationFilter;
    copy->edgeAntialiasingMask = edgeAntialiasingMask;
    copy->compositingFilter = compositingFilter;
    copy->filters = filters;
    copy->backgroundFilters = backgroundFilters;
    copy->_hidden = _hidden;
    copy->_opacity = _opacity;
    copy->_backgroundColor = _backgroundColor;
    copy->_cornerRadius = _cornerRadius;
    copy->_borderWidth = _borderWidth;
    copy->_borderColor = _borderColor;
    copy->_masksToBounds = _masksToBounds;
    copy->_opaque = _opaque;
    copy->_shadowColor = _shadowColor;
    copy->_shadowOpacity = _shadowOpacity;
    copy->_shadowOffset = _shadowOffset;
    copy->_shadowRadius = _shadowRadius;
    copy->_mask = _mask;
    copy->_contents = _contents;
    copy->_contentsScale = _contentsScale;
    copy->_contentsCenter = _contentsCenter;
    copy->_contentsGravity = _contentsGravity;
    copy->_name = _name;
    copy->delegate = delegate;
    copy->needsDisplayOnBoundsChange = needsDisplayOnBoundsChange;
    // The copy needs a dictionary of its own, as animated values for custom keys are written into
    // it and would otherwise overwrite the model's.
    if (_values)
        copy->_values = cast<NSMutableDictionary>(_values->mutableCopy());
}

// Each call on a model makes a new copy fixed at the current media time, which does not follow the
// animation afterwards. A presentation copy returns itself.
Ref<CALayer> CALayer::presentationLayer() {
    if (_model)
        return this;
    Ref<CALayer> copy = makeShallowCopy();
    // Must be set before the animations are applied: applyAnimations reads them through it, and it
    // keeps noteDamage and willChangeKey quiet on the copy.
    copy->_model = this;
    copy->applyAnimations(CACurrentMediaTime());
    return copy;
}

void CALayer::applyAnimations(NSTimeInterval now) {
    const std::vector<AnimationEntry> entries = _model->_animations;
    for (const auto& entry : entries) {
        auto* basic = cast<CABasicAnimation>(entry.animation.get());
        CGFloat progress;
        // Only basic animations with a key path and a progress at this time have an effect here;
        // the rest leave the copy as it is.
        if (!basic || !basic->keyPath || !basic->progressAtTime(now, &progress))
            continue;
        // Read from this copy, which already carries the effect of earlier entries. With a model
        // value of 10, additive animations showing 3 and 4 give 13 and then 17.
        id model = valueForKey(basic->keyPath.get());
        id shown = basic->valueAtProgress(progress, model.get());
        // Values that cannot be added give a null sum, and the animation's value is then shown by
        // itself.
        if (basic->additive)
            if (id sum = LayerValue::add(model.get(), shown.get()))
                shown = sum;
        setValue_forKey(shown.get(), basic->keyPath.get());
    }
}

// Key-value coding.

bool CALayer::readProperty(NSString* key, id* value) const {
    auto is = [key](const char* name) { return key->isEqualToString(NSString::stringWithUTF8String(name)); };
    if (is("bounds")) *value = id(NSValue::valueWithCGRect(_bounds));
    else if (is("frame")) *value = id(NSValue::valueWithCGRect(frame()));
    else if (is("position")) *value = id(NSValue::valueWithCGPoint(_position));
    else if (is("anchorPoint")) *value = id(NSValue::valueWithCGPoint(_anchorPoint));
    else if (is("zPosition")) *value = id(NSNumber::numberWithDouble(_zPosition));
    else if (is("transform")) *value = id(valueWithCATransform3D(_transform3D));
    else if (is("hidden")) *value = id(NSNumber::numberWithBool(_hidden));
    else if (is("opacity")) *value = id(NSNumber::numberWithFloat(_opacity));
    else if (is("backgroundColor")) *value = id(_backgroundColor);
    else if (is("cornerRadius")) *value = id(NSNumber::numberWithDouble(_cornerRadius));
    else if (is("borderWidth")) *value = id(NSNumber::numberWithDouble(_borderWidth));
    else if (is("borderColor")) *value = id(_borderColor);
    else if (is("masksToBounds")) *value = id(NSNumber::numberWithBool(_masksToBounds));
    else if (is("opaque")) *value = id(NSNumber::numberWithBool(_opaque));
    else if (is("shadowColor")) *value = id(_shadowColor);
    else if (is("shadowOpacity")) *value = id(NSNumber::numberWithFloat(_shadowOpacity));
    else if (is("shadowOffset")) *value = id(NSValue::valueWithCGSize(_shadowOffset));
    else if (is("shadowRadius")) *value = id(NSNumber::numberWithDouble(_shadowRadius));
    else if (is("contents")) *value = id(_contents);
    else if (is("contentsScale")) *value = id(NSNumber::numberWithDouble(_contentsScale));
    else if (is("contentsCenter")) *value = id(NSValue::valueWithCGRect(_contentsCenter));
    else if (is("contentsGravity")) *value = id(_contentsGravity);
    else if (is("name")) *value = id(_name);
    else return false;
    // True means the key is known, even if its value is null. An unset backgroundColor thus reads
    // as null without a further lookup in NSObject.
    return true;
}

bool CALayer::writeProperty(NSString* key, NSObject* value) {
    auto is = [key](const char* name) { return key->isEqualToString(NSString::stringWithUTF8String(name)); };
    // A null or wrongly typed value is not refused: numbers and geometry fall back to zero, flags
    // to false and the transform to identity. Setting opacity to null therefore makes it 0.
    auto* number = cast<NSNumber>(value);
    auto* box = cast<NSValue>(value);
    const double scalar = number ? number->doubleValue() : 0;
    if (is("bounds")) setBounds(box ? box->CGRectValue() : CGRectZero);
    else if (is("frame")) setFrame(box ? box->CGRectValue() : CGRectZero);
    else if (is("position")) setPosition(box ? box->CGPointValue() : CGPointZero);
    else if (is("anchorPoint")) setAnchorPoint(box ? box->CGPointValue() : CGPointZero);
    else if (is("zPosition")) setZPosition(scalar);
    else if (is("transform")) setTransform(boxedCATransform3D(value).value_or(CATransform3DIdentity));
    else if (is("hidden")) setHidden(number && number->boolValue());
    else if (is("opacity")) setOpacity(static_cast<float>(scalar));
    else if (is("backgroundColor")) setBackgroundColor(cast<CGColor>(value));
    else if (is("cornerRadius")) setCornerRadius(scalar);
    else if (is("borderWidth")) setBorderWidth(scalar);
    else if (is("borderColor")) setBorderColor(cast<CGColor>(value));
    else if (is("masksToBounds")) setMasksToBounds(number && number->boolValue());
    else if (is("opaque")) setOpaque(number && number->boolValue());
    else if (is("shadowColor")) setShadowColor(cast<CGColor>(value));
    else if (is("shadowOpacity")) setShadowOpacity(static_cast<float>(scalar));
    else if (is("shadowOffset")) setShadowOffset(box ? box->CGSizeValue() : CGSizeMake(0, 0));
    else if (is("shadowRadius")) setShadowRadius(scalar);
    else if (is("contents")) setContents(cast<CGImage>(value));
    else if (is("contentsScale")) setContentsScale(scalar);
    else if (is("contentsCenter")) setContentsCenter(box ? box->CGRectValue() : CGRectZero);
    else if (is("contentsGravity")) setContentsGravity(cast<NSString>(value));
    else if (is("name")) setName(cast<NSString>(value));
    else return false;
    return true;
}

id CALayer::valueForKey(NSString* key) {
    id value;
    if (readProperty(key, &value))
        return value;
    // Key-value coding hands a key that NSObject cannot resolve either to valueForUndefinedKey,
    // where custom values are kept.
    return NSObject::valueForKey(key);
}

void CALayer::setValue_forKey(NSObject* value, NSString* key) {
    if (!writeProperty(key, value))
        NSObject::setValue_forKey(value, key);
}

// A stored value wins over the default for its key.
id CALayer::valueForUndefinedKey(NSString* key) {
    if (NSObject* value = _values ? _values->objectForKey(key) : nullptr)
        return value;
    return defaultValueForKey(key);
}

void CALayer::setValue_forUndefinedKey(NSObject* value, NSString* key) {
    // Custom keys go through the same pair of calls as built-in ones, with the store between them,
    // so they can animate from their old value and cause a redraw.
    willChangeKey(key);
    if (!_values)
        _values = NSMutableDictionary::dictionary();
    // Null removes the entry, so the key reads as its default again.
    if (value)
        _values->setObject_forKey(value, key);
    else
        _values->removeObjectForKey(key);
    didChangeKey(key);
}

id CALayer::defaultValueForKey(NSString*) { return nullptr; }
