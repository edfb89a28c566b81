#pragma once
// The open animation blocks of the calling thread and what changed inside them, turned into
// layer animations when the outermost commit of each block comes.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/QuartzCore/CALayer.h"

namespace vorn_uikit {

// The layer timing function for an animation curve of views.
NSString* timingFunctionName(NSInteger curve);

struct ViewAnimationSettings {
    Ref<NSString> name;
    void* context = nullptr;
    NSTimeInterval duration = 0.2;
    NSTimeInterval delay = 0;
    NSInteger curve = 0;
    bool beginsFromCurrentState = false;
    float repeatCount = 0;
    bool autoreverses = false;
    Ref<NSObject> delegate;
    std::string willStartSelector;
    std::string didStopSelector;
    std::function<void(bool)> completion;
};

class ViewAnimationState {
public:
    static ViewAnimationState& current();

    void begin(Ref<NSString> name, void* context);
    // Null when no block is open.
    ViewAnimationSettings* openBlock();
    void commit();
    bool enabled() const { return _enabled; }
    void setEnabled(bool enabled) { _enabled = enabled; }

    // Runs the change; inside an open block with animations enabled, records it for the block.
    void change(CALayer* layer, NSString* key, const std::function<void()>& change);

private:
    struct Change {
        Ref<CALayer> layer;
        Ref<NSString> key;
        id from;
        id to;
    };
    struct Block {
        ViewAnimationSettings settings;
        std::vector<Change> changes;
    };
    std::vector<std::unique_ptr<Block>> _blocks;
    bool _enabled = true;
};

}  // namespace vorn_uikit
