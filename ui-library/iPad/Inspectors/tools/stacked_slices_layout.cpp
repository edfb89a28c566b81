// Lays out one list of slices as a stacked slices pane does and prints the frames: the program
// the Python model of the stacking is checked against.
//
// Input, cases one after the other, one item a line: "container WIDTH HEIGHT", then "slice HEIGHT
// FLEXIBLE INSIDE TOP LEFT BOTTOM" for each slice in order (FLEXIBLE and INSIDE 0 or 1; the last
// three its view's border insets), then "end". Output for each case, as soon as it ends:
// "frame X Y WIDTH HEIGHT" for each slice inside the container, in order, then "total HEIGHT".
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "ui-library/iPad/Inspectors/YJIBorderEdgeInsets.h"
#include "ui-library/iPad/Inspectors/YJIInspectorSlice.h"
#include "ui-library/iPad/Inspectors/YJIStackedSlicesInspectorPane.h"

namespace {

class InsetView : public UIView, public YJIBorderEdgeInsets {
public:
    InsetView(CGRect frame, UIEdgeInsets insets) : UIView(frame), _insets(insets) {}
    UIEdgeInsets borderEdgeInsets() const override { return _insets; }

private:
    UIEdgeInsets _insets;
};

class ModelSlice : public YJIInspectorSlice {
public:
    bool isAppropriateForInspectedObject(NSObject*) override { return true; }
};

}  // namespace

namespace {

void layOut(UIView* container, const std::vector<Ref<ModelSlice>>& slices) {
    std::vector<id> list(slices.begin(), slices.end());
    const CGFloat total = YJILayoutStackedSlices(container, make<NSArray>(std::move(list)), nullptr);
    for (const Ref<ModelSlice>& slice : slices) {
        if (slice->view()->superview() != container)
            continue;
        const CGRect f = slice->view()->frame();
        std::printf("frame %g %g %g %g\n", f.origin.x, f.origin.y, f.size.width, f.size.height);
    }
    std::printf("total %g\n", total);
    std::fflush(stdout);
}

}  // namespace

int main() {
    Ref<UIView> container;
    std::vector<Ref<ModelSlice>> slices;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "container") {
            double width = 0, height = 0;
            words >> width >> height;
            container = make<UIView>(CGRectMake(0, 0, width, height));
            slices.clear();
        } else if (kind == "slice" && container) {
            double height = 0, top = 0, left = 0, bottom = 0;
            int flexible = 0, inside = 0;
            words >> height >> flexible >> inside >> top >> left >> bottom;
            Ref<ModelSlice> slice = make<ModelSlice>();
            Ref<InsetView> view = make<InsetView>(CGRectMake(0, 0, 100, height), UIEdgeInsetsMake(top, left, bottom, 0));
            if (flexible)
                view->setAutoresizingMask(UIViewAutoresizingFlexibleHeight);
            slice->setView(view);
            if (inside)
                container->addSubview(view);
            slices.push_back(slice);
        } else if (kind == "end" && container) {
            layOut(container, slices);
            container = nullptr;
        } else if (!kind.empty()) {
            std::cerr << "unexpected line: " << line << "\n";
            return 2;
        }
    }
    return 0;
}
