#include "platform/UIKit/UIGraphics.h"

#include <vector>

namespace {

std::vector<Ref<CGContext>>& contextStack() {
    thread_local std::vector<Ref<CGContext>> stack;
    return stack;
}

}  // namespace

CGContextRef UIGraphicsGetCurrentContext() { return contextStack().empty() ? nullptr : contextStack().back().get(); }

void UIGraphicsPushContext(CGContextRef context) { contextStack().push_back(context); }

void UIGraphicsPopContext() {
    if (!contextStack().empty())
        contextStack().pop_back();
}
