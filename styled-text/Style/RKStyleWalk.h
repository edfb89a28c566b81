#pragma once
// The lookup walk over a style's inherited and then cascade styles, each list from its last
// member to its first, depth first. A style met again along another path is passed over: its
// first visit already decided what the walk takes from it, and walking it again would make a
// ladder of shared ancestors cost time exponential in its depth.
#include "styled-text/Style/RKNamedStyle.h"
#include "styled-text/Style/RKStyleVisitedSet.h"

template <class Visit>
bool RKStyleWalkAssociated(RKStyle* style, bool recursively, RKStyleVisitedSet& visited, const Visit& visit) {
    auto step = [&](RKStyle* next) {
        if (!visited.insert(next))
            return true;
        RKStyleWalkAnswer answer = visit(next);
        if (answer == RKStyleWalkStop)
            return false;
        return !recursively || answer == RKStyleWalkSkip || RKStyleWalkAssociated(next, recursively, visited, visit);
    };
    const auto& inherited = style->inheritedStyles();
    for (size_t i = inherited.size(); i-- > 0;) {
        if (i < inherited.size() && !step(inherited[i].get()))
            return false;
    }
    const auto& cascade = style->cascadeStyles();
    for (size_t i = cascade.size(); i-- > 0;) {
        if (i < cascade.size() && !step(cascade[i].get()))
            return false;
    }
    return true;
}

template <class Visit>
bool RKStyleWalk(RKStyle* style, bool includeRoot, bool recursively, const Visit& visit) {
    RKStyleVisitedSet visited;
    visited.insert(style);
    if (includeRoot) {
        RKStyleWalkAnswer answer = visit(style);
        if (answer != RKStyleWalkContinue)
            return answer != RKStyleWalkStop;
    }
    return RKStyleWalkAssociated(style, recursively, visited, visit);
}
