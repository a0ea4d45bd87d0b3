// Ordering of a tab's bookmark list.
#include "config/Bookmarks.h"

#include <QStringList>

#include <utility>

namespace quillet {

bool SortBookmarks(TabEntry &entry)
{
    const QStringList parts = entry.Bookmarks.split(QLatin1Char('-'));
    std::vector<qint32> positions;
    positions.reserve(parts.size());
    for (const QString &part : parts) {
        bool ok = false;
        const qint32 value = part.trimmed().toInt(&ok);
        if (!ok)
            return false;
        positions.push_back(value);
    }

    QuickSortLongs(positions, 0, int(positions.size()) - 1);

    QStringList sorted;
    sorted.reserve(int(positions.size()));
    for (qint32 value : positions)
        sorted.append(QString::number(value));
    entry.Bookmarks = sorted.join(QLatin1Char('-'));
    return true;
}

void QuickSortLongs(std::vector<qint32> &values, int low, int high)
{
    // The partition below reads the pivot before checking the range, so guard it here.
    if (low >= high || low < 0 || high >= int(values.size()))
        return;

    const qint32 pivot = values[(low + high) / 2];
    int i = low;
    int j = high;
    while (i <= j) {
        while (values[i] < pivot && i < high)
            ++i;
        while (pivot < values[j] && j > low)
            --j;
        if (i <= j) {
            std::swap(values[i], values[j]);
            ++i;
            --j;
        }
    }
    if (low < j)
        QuickSortLongs(values, low, j);
    if (i < high)
        QuickSortLongs(values, i, high);
}

} // namespace quillet
