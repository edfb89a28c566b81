#pragma once
// The compiled form of a regular expression: one array of 32-bit state words with relative
// links, and one buffer of the 0-terminated strings and sets the states refer to.
//
// A state word holds the kind in bits 0 to 4, a group number in bits 5 to 15 (Open and Close)
// and in bits 16 to 31 the distance to the next state: 0 when there is none, counted backwards
// for Back and forwards for every other kind. AnyOfString, AnyButString and ExactlyString are
// followed by one operand word, the index of their string. Group numbers from 2047 up do not fit
// the 11-bit field: the field then holds 2047 and the number follows in an operand word.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/Foundation/NSTypes.h"

enum class TQRegularExpressionState : uint8_t {
    End = 0,
    StartOfLine = 1,
    EndOfLine = 2,
    AnyCharacter = 3,
    AnyOfString = 4,
    AnyButString = 5,
    Branch = 6,
    ReverseBranch = 7,
    Back = 8,
    ExactlyString = 9,
    Nothing = 10,
    ZeroOrMore = 11,
    ZeroOrMoreGreedy = 12,
    OneOrMore = 13,
    OneOrMoreGreedy = 14,
    Open = 15,
    Close = 16,
};

struct TQRegularExpressionProgram {
    using State = TQRegularExpressionState;

    static constexpr uint32_t kMaximumWords = 65536;
    static constexpr uint32_t kNoState = UINT32_MAX;
    static constexpr uint32_t kKindMask = 0x1F;
    static constexpr uint32_t kGroupShift = 5;
    static constexpr uint32_t kGroupMask = 0x7FF;
    static constexpr uint32_t kGroupInOperand = 0x7FF;
    static constexpr uint32_t kDistanceShift = 16;

    static constexpr uint32_t makeWord(State kind, uint32_t group) {
        return uint32_t(kind) | (std::min(group, kGroupInOperand) << kGroupShift);
    }
    static constexpr bool hasStringOperand(State kind) {
        return kind == State::AnyOfString || kind == State::AnyButString || kind == State::ExactlyString;
    }
    static constexpr bool isGroupState(State kind) { return kind == State::Open || kind == State::Close; }
    // Words a state takes, its operand included.
    static constexpr uint32_t wordsOfState(State kind, uint32_t group) {
        return hasStringOperand(kind) || (isGroupState(kind) && group >= kGroupInOperand) ? 2 : 1;
    }

    State kind(uint32_t state) const { return State(words[state] & kKindMask); }
    uint32_t next(uint32_t state) const {
        uint32_t distance = words[state] >> kDistanceShift;
        if (distance == 0)
            return kNoState;
        return kind(state) == State::Back ? state - distance : state + distance;
    }
    // The single-character state a repetition repeats, or a branch's own alternative.
    static uint32_t operand(uint32_t state) { return state + 1; }
    uint32_t group(uint32_t state) const {
        uint32_t field = (words[state] >> kGroupShift) & kGroupMask;
        return field == kGroupInOperand ? words[state + 1] : field;
    }
    const unichar* string(uint32_t state) const { return strings.data() + words[state + 1]; }
    uint32_t wordsOf(uint32_t state) const {
        return hasStringOperand(kind(state)) || (isGroupState(kind(state)) &&
                                                 ((words[state] >> kGroupShift) & kGroupMask) == kGroupInOperand)
                   ? 2
                   : 1;
    }

    std::vector<uint32_t> words;
    std::vector<unichar> strings;
};
