#pragma once
// Small helpers the shop benchmarks share.
#include "Bench.h"

#include <QList>

namespace shopbench {

double median(QList<double> values);
// A whole-number option (--NAME VALUE) or FALLBACK when absent or not a number.
int intOption(const bench::Options &opt, const QString &name, int fallback);

} // namespace shopbench
