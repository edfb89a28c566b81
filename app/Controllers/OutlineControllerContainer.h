#pragma once
// What a screen that shows or hosts a list hands out: the list screen itself. A list answers
// itself; a screen wrapping a list (a map with its list beside it) answers the list it holds.
class OutlineController;

class OutlineControllerContainer {
public:
    virtual ~OutlineControllerContainer() = default;
    virtual OutlineController* outlineController() = 0;
};
