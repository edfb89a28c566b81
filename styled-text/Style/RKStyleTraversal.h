#pragma once
// The state of one change traversal (RKStyle::performChange_withAction): the style where the
// change began, its kind, each participant's count of dependencies not yet placed, and the
// participants in dependency order. Each style keeps its own change record for the traversal,
// which a look-up by style would otherwise cost a map of.
#include <utility>
#include <vector>

#include "platform/Foundation/Ref.h"
#include "styled-text/Style/RKStyleDependencyCounts.h"
#include "styled-text/Style/RKStyleListener.h"

struct RKStyleTraversal {
    RKStyle* origin;
    uint32_t kind;
    RKStyleDependencyCounts unhandledDependencies;
    // The participants whose count the placing of the current round brought to zero.
    std::vector<RKStyleListener*> freed;
    std::vector<RKStyleListener*> ordered;
    // The styles marked as in the change, each with the record of an outer traversal that it
    // held, so that the marks go and the records come back however the change ends. They are
    // held too: a listener that hears of the change may let go of a participant (a text storage
    // rebuilds the styles that stand for its named styles), which must outlive the traversal.
    std::vector<std::pair<Ref<RKStyle>, Ref<RKStyleChange>>> marked;
};
