/*
 * Turns a change of a content key into an animation that the layer draws frame by frame. The key's
 * action comes from actionForKey, which sends a selector made from the key; the default action
 * starts at the value on screen. addAnimation_forKey then sets the end value and makes the layer
 * the delegate, and the start and stop notices keep the list that decides whether drawnValueForKey
 * reads the presentation layer or the model.
 */
#include "styled-text/Basic/HVContentAnimatingLayer.h"

#include <cctype>
#include <map>
#include <string>

#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/QuartzCore/CATransaction.h"

VORN_DEFINE_CLASS(HVContentAnimatingLayer, CALayer)

namespace {

constexpr SEL BasicAnimationForKey = "basicAnimationForKey:";

}  // namespace

// resolveInstanceMethod looks the default action up by this selector, so it must be registered
// before the first content key is resolved.
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool basicAnimationRegistered = registerMethod<&HVContentAnimatingLayer::basicAnimationForKey>(
    HVContentAnimatingLayer::classObject(), BasicAnimationForKey);
VORN_LOAD_TIME_REGISTRATION_END

SEL HVContentAnimationActionName(NSString* key) {
    // Filled on first use of each key and never emptied; one thread at a time, as layers are.
    static std::map<std::string, std::string, std::less<>> names;
    const std::string utf8 = key->UTF8String();
    auto found = names.find(utf8);
    if (found == names.end()) {
        // The prefix is nine characters long, so index 9 is the key's first letter: "fillColor"
        // gives "actionForFillColor". An empty key leaves nothing at that index, hence the size
        // test.
        std::string name = "actionFor" + utf8;
        if (name.size() > 9)
            name[9] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[9])));
        found = names.emplace(utf8, std::move(name)).first;
    }
    return found->second;
}

HVContentAnimatingLayer::HVContentAnimatingLayer() {
    setNeedsDisplay();
    needsDisplayOnBoundsChange = true;
}

HVContentAnimatingLayer::~HVContentAnimatingLayer() = default;

Ref<NSSet> HVContentAnimatingLayer::keyPathsForValuesAffectingContents() const { return NSSet::set(); }

bool HVContentAnimatingLayer::isContentKey(NSString* key) const {
    return key && keyPathsForValuesAffectingContents()->containsObject(key);
}

bool HVContentAnimatingLayer::needsDisplayForKey(NSString* key) const {
    return isContentKey(key) || CALayer::needsDisplayForKey(key);
}

bool HVContentAnimatingLayer::resolveInstanceMethod(SEL name) {
    Ref<NSArray> keys = keyPathsForValuesAffectingContents()->allObjects();
    for (const id& key : keys->objects())
        if (HVContentAnimationActionName(static_cast<NSString*>(key.get())) == name) {
            Method* basic = HVContentAnimatingLayer::classObject()->ownInstanceMethod(BasicAnimationForKey);
            // The implementation comes from HVContentAnimatingLayer but is added to the receiver's
            // class, the one whose content keys were matched.
            objectClass()->addMethod(name, basic);
            return true;
        }
    return false;
}

id HVContentAnimatingLayer::actionForKey(NSString* key) {
    if (key && isContentKey(key)) {
        const SEL name = HVContentAnimationActionName(key);
        // The lookup goes first so that an operation the subclass registered wins; the default is
        // installed only when nothing answers to the name.
        if (respondsToSelector(this, name) || resolveInstanceMethod(name))
            return sendMessage<id>(this, name, key);
    }
    return CALayer::actionForKey(key);
}

id HVContentAnimatingLayer::basicAnimationForKey(NSString* key) {
    Ref<CABasicAnimation> animation = CABasicAnimation::animationWithKeyPath(key);
    Ref<CALayer> shown = presentationLayer();
    // Starting from the presentation layer lets a change made in mid-animation continue from what
    // is on screen; without one, the model value serves.
    animation->fromValue = (shown ? shown.get() : static_cast<CALayer*>(this))->valueForKey(key);
    animation->fillMode = kCAFillModeBoth;
    return animation;
}

void HVContentAnimatingLayer::addAnimation_forKey(CAAnimation* animation, NSString* key) {
    if (animation && isContentAnimation(animation)) {
        // The end value is read by key path because the key argument may be a different name.
        // Other property animations keep their own values but still report to the layer.
        if (auto* basic = cast<CABasicAnimation>(animation))
            basic->toValue = valueForKey(basic->keyPath.get());
        animation->delegate = this;
    }
    CALayer::addAnimation_forKey(animation, key);
}

bool HVContentAnimatingLayer::isContentAnimation(CAAnimation* animation) const {
    auto* property = cast<CAPropertyAnimation>(animation);
    return property && property->keyPath && isContentKey(property->keyPath.get());
}

void HVContentAnimatingLayer::animationDidStart(CAAnimation* animation) {
    if (!isContentAnimation(animation))
        return;
    if (!_activeContentAnimations)
        _activeContentAnimations = NSMutableArray::array();
    _activeContentAnimations->addObject(animation);
}

void HVContentAnimatingLayer::animationDidStop_finished(CAAnimation* animation, bool) {
    // Matching by identity keeps a repeated or unrecorded stop from ending the run early.
    if (!_activeContentAnimations || _activeContentAnimations->indexOfObjectIdenticalTo(animation) == NSNotFound)
        return;
    _activeContentAnimations->removeObjectIdenticalTo(animation);
    if (_activeContentAnimations->count() > 0)
        return;
    setNeedsDisplay();
    // The list goes before the hook is called, so finishedAnimatingContent already gets model
    // values from drawnValueForKey.
    _activeContentAnimations = nullptr;
    finishedAnimatingContent();
}

void HVContentAnimatingLayer::setValue_forKey(NSObject* value, NSString* key) {
    CALayer::setValue_forKey(value, key);
    // With actions disabled no implicit animation redraws the layer, so it is marked here, after
    // the new value is stored.
    if (CATransaction::disableActions() && isContentKey(key))
        setNeedsDisplay();
}

id HVContentAnimatingLayer::drawnValueForKey(NSString* key) {
    if (_activeContentAnimations)
        return presentationLayer()->valueForKey(key);
    return valueForKey(key);
}
