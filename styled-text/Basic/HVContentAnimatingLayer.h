#pragma once
// A layer that draws its contents itself from properties of its own and animates them. A
// subclass names those properties in keyPathsForValuesAffectingContents; then every change of
// one redraws the layer, gets an implicit animation from the value shown to the new one, and
// once the last such animation has stopped the layer draws from its model values again and
// hears finishedAnimatingContent.
//
// The action for a content key is the operation named by HVContentAnimationActionName ("value"
// gives "actionForValue"), taking the key. A subclass may register its own operation under that
// name; otherwise the first use installs basicAnimationForKey: under it in the class's method
// table.
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSSet.h"
#include "platform/QuartzCore/CALayer.h"

// The name of the action operation of a content key, made once per key and kept.
SEL HVContentAnimationActionName(NSString* key);

class HVContentAnimatingLayer : public CALayer, public CAAnimationDelegate {
    VORN_DECLARE_CLASS(HVContentAnimatingLayer)
public:
    HVContentAnimatingLayer();
    ~HVContentAnimatingLayer() override;

    // The content keys of the class (the same for all its instances); none here.
    virtual Ref<NSSet> keyPathsForValuesAffectingContents() const;
    bool isContentKey(NSString* key) const;
    bool needsDisplayForKey(NSString* key) const override;
    // Installs the default action under its name when the name is that of a content key of the
    // receiver's class; answers whether it did.
    bool resolveInstanceMethod(SEL name);

    id actionForKey(NSString* key) override;
    // An animation of the key path from the value shown now, filling both ways.
    id basicAnimationForKey(NSString* key);
    // A content animation ends at the model value and reports to the layer.
    void addAnimation_forKey(CAAnimation* animation, NSString* key) override;
    bool isContentAnimation(CAAnimation* animation) const;
    void animationDidStart(CAAnimation* animation) override;
    void animationDidStop_finished(CAAnimation* animation, bool finished) override;
    // Called after the last running content animation stopped.
    virtual void finishedAnimatingContent() {}

    void setValue_forKey(NSObject* value, NSString* key) override;

    // The value to draw now: what the animations show while content animations run, else the
    // model value.
    id drawnValueForKey(NSString* key);
    NSArray* activeContentAnimations() const { return _activeContentAnimations.get(); }

private:
    Ref<NSMutableArray> _activeContentAnimations;
};
