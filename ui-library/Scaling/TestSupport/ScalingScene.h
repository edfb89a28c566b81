#pragma once
// A scaling view controller on screen for tests: a frame application controller whose top view
// controller shows a main background view (so that the full-screen area is its bounds below a
// 44-point toolbar), a scaling scroll view filling a host view, and a canvas of a chosen size
// painted in 256-point checks by its scaling view.
#include <vector>

#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIGraphics.h"
#include "ui-library/Scaling/YJIScalingViewController.h"
#include "ui-library/Scaling/YJITiledScalingView.h"
#include "ui-library/iPad/YJIMainViewControllerBackgroundView.h"
#include "ui-toolkit/Popovers/YJIAppControllerBase.h"

namespace vorn_test {

// Fills each 256-point check of rendering space in one of two colours, and remembers what it
// was asked to draw.
template <class Base>
class CheckeredView : public Base {
public:
    using Base::Base;
    std::vector<CGRect> drawn;
    void drawScaledContent(CGRect rect) override {
        drawn.push_back(rect);
        CGContextRef c = UIGraphicsGetCurrentContext();
        const CGRect area = this->convertRectFromRenderingSpace(rect);
        for (int row = int(area.origin.y / 256); row * 256 < CGRectGetMaxY(area); ++row)
            for (int column = int(area.origin.x / 256); column * 256 < CGRectGetMaxX(area); ++column) {
                const bool dark = (row + column) % 2;
                CGContextSetRGBFillColor(c, dark ? 0.2 : 0.9, 0.5, dark ? 0.8 : 0.3, 1);
                CGContextFillRect(c, CGRectMake(column * 256, row * 256, 256, 256));
            }
    }
};

class TestScalingController : public YJIScalingViewController {
public:
    CGSize canvas = CGSizeZero;
    Ref<YJIScalingView> content;
    CGSize canvasSize() const override { return canvas; }
    UIView* viewForZoomingInScrollView(UIScrollView*) override { return content.get(); }
};

class TestFrameController : public YJIAppControllerBase {
public:
    UIViewController* top = nullptr;
    UIViewController* topViewController() override { return top; }
};

struct ScalingScene {
    // The full-screen area is the background's bounds less the toolbar.
    explicit ScalingScene(CGRect screen, CGRect scrollFrame, Ref<YJIScalingView> content, CGSize canvas) {
        background = make<YJIMainViewControllerBackgroundView>(screen);
        topController->setView(background.get());
        frame->top = topController.get();
        UIApplication::sharedApplication()->setDelegate(frame.get());
        scrollView = make<YJIScalingScrollView>(scrollFrame);
        controller->setView(make<UIView>(scrollFrame).get());
        controller->view()->addSubview(scrollView.get());
        controller->setScrollView(scrollView.get());
        controller->canvas = canvas;
        controller->content = content;
        scrollView->addSubview(content.get());
        scrollView->setDelegate(controller.get());
    }
    ~ScalingScene() {
        UIApplication::sharedApplication()->setDelegate(nullptr);
        scrollView->setDelegate(nullptr);
    }
    ScalingScene(const ScalingScene&) = delete;
    ScalingScene& operator=(const ScalingScene&) = delete;

    Ref<TestFrameController> frame = make<TestFrameController>();
    Ref<UIViewController> topController = make<UIViewController>();
    Ref<YJIMainViewControllerBackgroundView> background;
    Ref<TestScalingController> controller = make<TestScalingController>();
    Ref<YJIScalingScrollView> scrollView;
};

}  // namespace vorn_test
