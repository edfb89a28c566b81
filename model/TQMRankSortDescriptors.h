#pragma once
// The sort orders of siblings shared by the model: by "rank", ties by "dateAdded"; and by
// "rankPath", ties by "dateAdded". Both ascending, each list built once.
class NSArray;

NSArray* TQMRankSortDescriptors();
NSArray* TQMRankPathSortDescriptors();
