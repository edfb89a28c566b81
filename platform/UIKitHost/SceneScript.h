#pragma once
// A scene drawn from host script lines, for tools and tests that need a window without an
// application: each drawing line adds to what the window shows, in window points, in the order
// given. It keeps the events it receives.
//   fill X Y W H COLOR            stroke X Y W H COLOR WIDTH        ellipse X Y W H COLOR
//   line X1 Y1 X2 Y2 COLOR WIDTH  gradient X Y W H TOPCOLOR BOTTOMCOLOR
//   label X Y W H SIZE COLOR left|center|right "WORDS"  (the system font, wrapped in the box)
//   image X Y W H FILE            (a PNG or JPEG file)
// Colours are #rrggbb or #rrggbbaa.
#include <functional>
#include <vector>

#include "platform/UIKitHost/HostDelegate.h"

class SceneScript : public HostDelegate {
public:
    explicit SceneScript(NSString* baseFolder = nullptr);

    const std::vector<HostEvent>& events() const { return _events; }

    void hostDidReceiveEvent(const HostEvent& event) override { _events.push_back(event); }
    void hostDrawWindow(CGContextRef context, CGSize windowSize) override;
    bool hostHandleScriptCommand(const std::vector<std::string>& words, std::string* problem) override;

private:
    Ref<NSString> _baseFolder;
    std::vector<std::function<void(CGContextRef)>> _drawing;
    std::vector<HostEvent> _events;
};
