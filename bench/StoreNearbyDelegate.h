#pragma once
// The location features' delegate of the benchmarks: it answers their store's editing context
// and shows nothing.
#include "app/Nearby/NearbyAppDelegate.h"

namespace vorn_bench {

class StoreNearbyDelegate : public NearbyAppDelegate {
public:
    explicit StoreNearbyDelegate(TQMEditingContext* context) : _context(context) {}
    TQMEditingContext* editingContext() override { return _context; }
    void displayMapControllerAndSelectPinForContext(TQMContext*) override {}

private:
    TQMEditingContext* _context;
};

}  // namespace vorn_bench
