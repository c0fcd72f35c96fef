/*
 * Helpers the shop benchmarks share: the median of a list of timings, and reading a whole-number
 * option.
 */
#include "ShopBenchUtil.h"

#include <algorithm>

namespace shopbench {

// Sorts its own copy of the list. {3,1,2} gives 2, {4,1,3,2} gives (2+3)/2 = 2.5, and an empty
// list gives 0.
double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

int intOption(const bench::Options &opt, const QString &name, int fallback)
{
    bool ok = false;
    const int v = opt.extra.value(name).toInt(&ok);
    return ok && v >= 0 ? v : fallback;
}

} // namespace shopbench
