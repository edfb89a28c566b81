#pragma once
// Index paths as lists and tables use them: a section, then a row within it.
#include "platform/Foundation/NSIndexPath.h"

Ref<NSIndexPath> indexPathForRow_inSection(NSInteger row, NSInteger section);
// The second index, or NSNotFound when the path is shorter.
NSInteger row(const NSIndexPath* indexPath);
// The first index, or NSNotFound for an empty path.
NSInteger section(const NSIndexPath* indexPath);
