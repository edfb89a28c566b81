#pragma once
// The state of one change traversal (RKStyle::performChange_withAction): the style where the
// change began, its kind, each participant's count of dependencies not yet placed, the change
// records by style, and the participants in dependency order.
#include <unordered_map>
#include <vector>

#include "styled-text/Style/RKStyleChange.h"
#include "styled-text/Style/RKStyleListener.h"

struct RKStyleTraversal {
    RKStyle* origin;
    uint32_t kind;
    // Participants in the order they joined, with their counts; a participant leaves the map
    // when it is placed.
    std::vector<RKStyleListener*> joined;
    std::unordered_map<RKStyleListener*, uint32_t> unhandledDependencies;
    std::unordered_map<RKStyle*, Ref<RKStyleChange>> changes;
    std::vector<RKStyleListener*> ordered;
    // The styles marked as in the change, so that the marks go however the change ends.
    std::vector<RKStyle*> marked;

    RKStyleChange* changeForStyle(RKStyle* style) const {
        auto found = changes.find(style);
        return found == changes.end() ? nullptr : found->second.get();
    }
};
