// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "people_file/people_file.h"

#include <QStringList>

namespace PeopleFile {

// The generator's random numbers: SplitMix64, so that a seed gives the same draws on every machine and compiler
// (the standard library's distributions may differ between them).
class Rng {
public:
    explicit Rng(quint64 seed) : m_state(seed) {}
    quint64 next() {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A number in [0, 1).
    double u() { return double(next() >> 11) * 0x1.0p-53; }
    int below(int n) { return int(u() * n); }
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    bool chance(double p) { return u() < p; }
    const QString& pick(const QStringList& items) { return items[below(int(items.size()))]; }
    // n decimal digits, leading zeros kept.
    QString digits(int n);

private:
    quint64 m_state;
};

// One ordinary person drawn from rng: within every limit, quotes only where a reader keeps them.
Person ordinaryPerson(Rng& rng);

} // namespace PeopleFile
