#pragma once
// Draws a web document's blocks one under the other, text laid out by the text engine to the
// width it is given. The view is as big as what shows of the page and stands where the scroll
// view's visible rectangle is, drawing the part of the page there: a long page costs the
// picture of one screen, not of the whole page.
#include <functional>
#include <memory>
#include <vector>

#include "platform/TextEngine/ParagraphLayout.h"
#include "platform/UIKit/UIView.h"
#include "platform/UIKit/WebDocument.h"

class UIImage;

namespace vorn_uikit {

class WebPageView : public UIView {
    VORN_DECLARE_CLASS(WebPageView)
public:
    WebPageView();
    ~WebPageView() override;

    void setDocument(WebDocument document);
    const WebDocument& document() const { return _document; }
    // Lays the blocks out to the width; answers the page's height. Images wider than the page
    // are scaled down to it when asked.
    CGFloat layoutPage(CGFloat width, bool scaleImagesToFit);
    // The part of the page to show, in page coordinates; the view takes its frame.
    void showPageRect(CGRect rect);

    // The linked run under the point of the page, or null.
    const WebTextRun* linkAtPagePoint(CGPoint point) const;
    // Told of each tap on a link.
    std::function<void(const WebTextRun&)> linkTapped;

    void drawRect(CGRect rect) override;
    void touchesEnded_withEvent(NSSet* touches, UIEvent* event) override;

    // Where each block lies on the page, in the order of the document's blocks.
    std::vector<CGRect> blockFrames() const;

private:
    struct PlacedBlock;
    const PlacedBlock* blockAt(CGFloat y) const;

    WebDocument _document;
    std::vector<std::unique_ptr<PlacedBlock>> _placed;
    CGRect _pageRect{};
};

}  // namespace vorn_uikit
