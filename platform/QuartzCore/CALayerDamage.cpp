// The thread's log of changed layers, for a host that draws only what changed.
#include <unordered_set>

#include "platform/QuartzCore/CALayer.h"

namespace {

// Past this many layers changed in one frame, drawing everything costs less than working out
// where.
constexpr size_t MostLayersLogged = 512;

struct LayerChange {
    Ref<CALayer> layer;
    // Where the layer stood before its first change.
    Ref<CALayer> root;
    CGRect rect;
};

struct DamageLog {
    bool everything = true;
    std::vector<LayerChange> changes;
    // The layers logged, each once: its first change tells where it stood when last drawn.
    std::unordered_set<const CALayer*> logged;
};

DamageLog& damageLog() {
    thread_local DamageLog log;
    return log;
}

}  // namespace

void CALayer::noteDamage() {
    DamageLog& log = damageLog();
    // A presentation copy is drawn from its model, whose changes are logged.
    if (log.everything || _model || !log.logged.insert(this).second)
        return;
    if (log.changes.size() >= MostLayersLogged) {
        log.everything = true;
        log.changes.clear();
        log.logged.clear();
        return;
    }
    CALayer* root = nullptr;
    const CGRect rect = areaInRoot(&root);
    log.changes.push_back({this, root, rect});
}

vorn_quartz::LayerDamageReport vorn_quartz::takeLayerDamage() {
    DamageLog& log = damageLog();
    LayerDamageReport report;
    report.everything = log.everything;
    for (LayerChange& change : log.changes) {
        report.areas.push_back({change.root, change.rect});
        CALayer* root = nullptr;
        const CGRect now = change.layer->areaInRoot(&root);
        report.areas.push_back({root, now});
    }
    log = DamageLog{};
    log.everything = false;
    return report;
}
