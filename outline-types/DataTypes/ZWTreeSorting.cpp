#include "outline-types/DataTypes/ZWTreeSorting.h"

#include <cstdint>

#include "platform/Foundation/NSSortDescriptor.h"

namespace {

using ComparisonResult = vorn_messaging::Result<NSComparisonResult>::type;

struct SortEntry {
    id node;
    std::vector<id> values;
};

// One descriptor's comparison, with the operation found once per class of value rather than
// at every comparison.
class DescriptorComparison {
public:
    explicit DescriptorComparison(NSSortDescriptor* descriptor) : _descriptor(descriptor) {}

    NSSortDescriptor* descriptor() const { return _descriptor; }

    NSComparisonResult compare(NSObject* first, NSObject* second) {
        // As a message to nothing, a missing first value compares as the same.
        if (!first)
            return NSOrderedSame;
        Class* cls = first->objectClass();
        if (cls != _class) {
            _method = vorn_messaging::methodForSend(first, _descriptor->selector(),
                                                    vorn_messaging::code<ComparisonResult>(),
                                                    vorn_messaging::argumentTypes<NSObject*>());
            _class = cls;
        }
        auto result = static_cast<NSComparisonResult>(vorn_messaging::callAs<ComparisonResult>(_method, first, second));
        return _descriptor->ascending() ? result : static_cast<NSComparisonResult>(-result);
    }

private:
    NSSortDescriptor* _descriptor;
    Class* _class = nullptr;
    Method* _method = nullptr;
};

}  // namespace

bool ZWSortNodesByDescriptors(std::vector<id>& nodes, NSArray* sortDescriptors) {
    std::vector<DescriptorComparison> comparisons;
    for (const id& object : *sortDescriptors) {
        if (auto* descriptor = cast<NSSortDescriptor>(object.get()))
            comparisons.emplace_back(descriptor);
    }
    if (nodes.size() < 2 || comparisons.empty())
        return false;
    std::vector<SortEntry> entries;
    entries.reserve(nodes.size());
    for (const id& node : nodes) {
        SortEntry entry{node, {}};
        for (const DescriptorComparison& comparison : comparisons) {
            NSString* key = comparison.descriptor()->key();
            entry.values.push_back(key ? node->valueForKeyPath(key) : node);
        }
        entries.push_back(std::move(entry));
    }
    auto compare = [&comparisons](const SortEntry& a, const SortEntry& b) {
        for (size_t i = 0; i < comparisons.size(); ++i) {
            NSComparisonResult result = comparisons[i].compare(a.values[i], b.values[i]);
            if (result != NSOrderedSame)
                return result;
        }
        return NSOrderedSame;
    };
    // A pass usually follows a change of few children: the others still stand in ascending runs,
    // and merging the runs costs a few sweeps rather than a full sort. Merging takes the left
    // element unless it compares above the right one, which keeps equal elements in order and
    // always ends with a permutation, whatever the comparison answers.
    std::vector<uint32_t> order(entries.size());
    for (uint32_t index = 0; index < order.size(); ++index)
        order[index] = index;
    std::vector<size_t> runStarts{0};
    for (size_t i = 1; i < entries.size(); ++i) {
        if (compare(entries[i - 1], entries[i]) == NSOrderedDescending)
            runStarts.push_back(i);
    }
    if (runStarts.size() == 1)
        return false;
    std::vector<uint32_t> buffer(order.size());
    while (runStarts.size() > 1) {
        std::vector<size_t> merged;
        for (size_t run = 0; run < runStarts.size(); run += 2) {
            size_t start = runStarts[run];
            size_t middle = run + 1 < runStarts.size() ? runStarts[run + 1] : order.size();
            size_t end = run + 2 < runStarts.size() ? runStarts[run + 2] : order.size();
            size_t left = start, right = middle, out = start;
            while (left < middle && right < end) {
                if (compare(entries[order[left]], entries[order[right]]) == NSOrderedDescending)
                    buffer[out++] = order[right++];
                else
                    buffer[out++] = order[left++];
            }
            while (left < middle)
                buffer[out++] = order[left++];
            while (right < end)
                buffer[out++] = order[right++];
            merged.push_back(start);
        }
        order.swap(buffer);
        runStarts.swap(merged);
    }
    bool changed = false;
    std::vector<id> sorted;
    sorted.reserve(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        changed = changed || order[i] != i;
        sorted.push_back(std::move(entries[order[i]].node));
    }
    nodes = std::move(sorted);
    return changed;
}
