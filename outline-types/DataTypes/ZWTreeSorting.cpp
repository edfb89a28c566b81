#include "outline-types/DataTypes/ZWTreeSorting.h"

#include "platform/Foundation/MergeSort.h"
#include "platform/Foundation/NSSortDescriptor.h"

namespace {

struct SortEntry {
    id node;
    std::vector<id> values;
};

}  // namespace

bool ZWSortNodesByDescriptors(std::vector<id>& nodes, NSArray* sortDescriptors) {
    std::vector<NSSortDescriptor*> descriptors;
    for (const id& object : *sortDescriptors) {
        if (auto* descriptor = cast<NSSortDescriptor>(object.get()))
            descriptors.push_back(descriptor);
    }
    if (nodes.size() < 2 || descriptors.empty())
        return false;
    std::vector<SortEntry> entries;
    entries.reserve(nodes.size());
    for (const id& node : nodes) {
        SortEntry entry{node, {}};
        for (NSSortDescriptor* descriptor : descriptors)
            entry.values.push_back(descriptor->key() ? node->valueForKeyPath(descriptor->key()) : node);
        entries.push_back(std::move(entry));
    }
    auto compare = [&descriptors](const SortEntry& a, const SortEntry& b) {
        for (size_t i = 0; i < descriptors.size(); ++i) {
            auto result = sendMessage<NSComparisonResult>(a.values[i], descriptors[i]->selector(), b.values[i]);
            if (result != NSOrderedSame)
                return descriptors[i]->ascending() ? result : static_cast<NSComparisonResult>(-result);
        }
        return NSOrderedSame;
    };
    // Most passes find the children in order already.
    bool sorted = true;
    for (size_t i = 1; i < entries.size() && sorted; ++i)
        sorted = compare(entries[i - 1], entries[i]) != NSOrderedDescending;
    if (sorted)
        return false;
    mergeSort(entries, compare);
    bool changed = false;
    for (size_t i = 0; i < entries.size(); ++i) {
        changed = changed || entries[i].node != nodes[i];
        nodes[i] = std::move(entries[i].node);
    }
    return changed;
}
