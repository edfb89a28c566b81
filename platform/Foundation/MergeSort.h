#pragma once
// A stable merge sort for comparators the system does not control. std::sort and
// std::stable_sort are undefined for a comparator that is not a strict weak order (one that
// answers "greater" both ways, say); this sort only ever asks whether the left element of a
// merge is greater than the right one, takes the left one otherwise, and so always ends with a
// permutation of its input. For a consistent comparator it is an ordinary stable sort.
#include <utility>
#include <vector>

#include "platform/Foundation/NSTypes.h"

// compare(a, b) answers NSOrderedDescending when a belongs after b.
template <class T, class Compare>
void mergeSort(std::vector<T>& items, Compare compare) {
    const size_t count = items.size();
    if (count < 2)
        return;
    std::vector<T> buffer(count);
    std::vector<T>* from = &items;
    std::vector<T>* to = &buffer;
    for (size_t width = 1; width < count; width *= 2) {
        for (size_t start = 0; start < count; start += 2 * width) {
            size_t middle = std::min(start + width, count);
            size_t end = std::min(start + 2 * width, count);
            // Two runs already in order are joined without merging, so that input that is
            // sorted, or nearly, costs about one comparison per element.
            if (middle < end && compare((*from)[middle - 1], (*from)[middle]) != NSOrderedDescending) {
                for (size_t position = start; position < end; ++position)
                    (*to)[position] = std::move((*from)[position]);
                continue;
            }
            size_t left = start, right = middle, out = start;
            while (left < middle && right < end) {
                if (compare((*from)[left], (*from)[right]) == NSOrderedDescending)
                    (*to)[out++] = std::move((*from)[right++]);
                else
                    (*to)[out++] = std::move((*from)[left++]);
            }
            while (left < middle)
                (*to)[out++] = std::move((*from)[left++]);
            while (right < end)
                (*to)[out++] = std::move((*from)[right++]);
        }
        std::swap(from, to);
    }
    if (from != &items)
        items = std::move(*from);
}
