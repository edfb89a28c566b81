#pragma once
// Compiles a pattern into a program in two runs over it: the first counts the words and string
// characters, the second, into storage of exactly that size, writes the states.
#include <optional>

#include "foundation/RegularExpressions/TQRegularExpressionProgram.h"

struct TQRegularExpressionCompilation {
    TQRegularExpressionProgram program;
    uint32_t groupCount = 0;
    // The flags of the whole pattern (see TQRegularExpressionCompiler).
    int flags = 0;
};

class TQRegularExpressionCompiler {
public:
    // What a piece of pattern is known to do.
    static constexpr int kHasWidth = 1;         // consumes at least one character
    static constexpr int kSimple = 2;           // consumes exactly one character
    static constexpr int kRepetitionStart = 4;  // begins with a "*" or "?" piece

    static constexpr uint32_t kMaximumGroups = 4095;
    static constexpr uint32_t kMaximumNesting = 10;

    // Null for a null or empty pattern, a syntax error or an exceeded limit. The pattern ends at
    // its first 0 character.
    static std::optional<TQRegularExpressionCompilation> compile(const unichar* pattern);

private:
    using State = TQRegularExpressionState;
    static constexpr uint32_t kFailed = UINT32_MAX;

    TQRegularExpressionCompiler(const unichar* pattern, TQRegularExpressionProgram* output)
        : _pattern(pattern), _output(output) {}

    unichar current() const { return _pattern[_position]; }
    bool writing() const { return _output != nullptr; }

    // Each answers the index of the first state it wrote, or kFailed.
    uint32_t compileAlternatives(bool parenthesized, int* flags);
    uint32_t compileBranch(int* flags);
    uint32_t compilePiece(int* flags);
    uint32_t compileAtom(int* flags);
    uint32_t compileSet();
    uint32_t compileString(State kind, const unichar* characters, size_t length);

    uint32_t emit(State kind, uint32_t group = 0);
    uint32_t emitStringState(State kind);
    void appendStringCharacter(unichar character);
    void endString();
    // Puts a state without a next in front of the states from the index on.
    void insert(State kind, uint32_t at);
    // Leads the last state of the chain that starts at `from` to `to`.
    void linkTail(uint32_t from, uint32_t to);
    // The same for the chain of a branch's own alternative; nothing for other states.
    void linkBranchOperandTail(uint32_t branch, uint32_t to);

    const unichar* _pattern;
    size_t _position = 0;
    TQRegularExpressionProgram* _output;
    uint32_t _wordCount = 0;
    uint32_t _stringCount = 0;
    uint32_t _groupCount = 0;
    uint32_t _openGroups[kMaximumNesting] = {};
    uint32_t _openGroupDepth = 0;
};
