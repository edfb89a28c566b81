#pragma once
// "Repair" for a folder with a root file that nothing follows beside the proper root (left by an
// interrupted compaction): moves each such root aside under a name that no longer ends in ".zip",
// so the next graph ignores it. The roots and the file manager come in the error's user
// information (XMLBarrenRootRecoveryRootsKey, XMLBarrenRootRecoveryFileManagerKey).
#include "foundation/ErrorRecovery/TQErrorRecovery.h"

class XMLBarrenRootRecovery : public TQErrorRecovery {
    VORN_DECLARE_CLASS(XMLBarrenRootRecovery)
public:
    Ref<NSString> defaultLocalizedRecoveryOption() override;
    // Moves every root it can; answers true even when a move failed (each is logged).
    bool attemptRecoveryFromError(NSError* error) override;
};
