/*
 * Builds two-level index paths and reads them back, turning the unsigned stored indexes into
 * signed ones.
 */
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"

namespace {
// NSNotFound is passed on by name, so a missing level does not rest on the cast.
NSInteger signedIndex(NSUInteger index) { return index == NSNotFound ? NSNotFound : static_cast<NSInteger>(index); }
}

Ref<NSIndexPath> indexPathForRow_inSection(NSInteger row, NSInteger section) {
    return make<NSIndexPath>(std::vector<NSUInteger>{static_cast<NSUInteger>(section), static_cast<NSUInteger>(row)});
}

NSInteger row(const NSIndexPath* indexPath) { return signedIndex(indexPath->indexAtPosition(1)); }

NSInteger section(const NSIndexPath* indexPath) { return signedIndex(indexPath->indexAtPosition(0)); }
