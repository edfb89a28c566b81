#pragma once
// Gathers the answers of a mapping into a set. Null answers are skipped; while every answer is
// the same object no set is made, and the first different answer starts a mutable set that
// compares by equality from then on.
#include "platform/Foundation/NSSet.h"

class TQAnswerSetBuilder {
public:
    void add(NSObject* answer);
    // The mutable set when one was made, else a set of the single answer, else an empty set.
    Ref<NSSet> result() const;

private:
    id _single;
    Ref<NSMutableSet> _set;
};
