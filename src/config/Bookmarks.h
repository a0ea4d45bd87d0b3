// Ordering of a tab's bookmark list ("0-p1-p2..."), as the loader keeps it.
#pragma once

#include "config/TabList.h"

#include <QtGlobal>

#include <vector>

namespace quillet {

// Rewrites entry.Bookmarks with its numbers in ascending order. Every part, the leading "0"
// included, must convert to a 32-bit integer (white space around it is ignored); when one does
// not, the entry is left untouched and the result is false. The "0" stays first because caret
// positions are never negative.
bool SortBookmarks(TabEntry &entry);

// Sorts values[low..high] (both inclusive) in place, ascending, with the classic two-index
// partition around the middle element. An empty or one-element range is left alone.
void QuickSortLongs(std::vector<qint32> &values, int low, int high);

} // namespace quillet
