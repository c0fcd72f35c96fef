#pragma once
// Seeded bad inputs: valid samples damaged the ways files and peers damage
// them (bytes changed, cut, repeated, NULs and line breaks put in). The same
// seed gives the same inputs; VARNOK_FUZZ_SEED and VARNOK_FUZZ_ITERATIONS
// (tools/fuzz-long.sh) change how many and which.
#include <QByteArray>
#include <QList>
#include <QString>

#include <random>

class Mutator
{
public:
    // SALT keeps the readers' sequences apart under one seed.
    explicit Mutator(quint32 salt);

    static int iterations();
    static quint32 seed();

    // One of SAMPLES with one to four damages.
    QByteArray next(const QList<QByteArray> &samples);
    QByteArray damage(QByteArray bytes);

    int number(int from, int to);
    // Text from ALPHABET (any character of it), LENGTH characters.
    QString text(const QString &alphabet, int length);

private:
    std::mt19937 m_rng;
};

// Tells which input broke a check: its number, and the seed to run it again.
QString fuzzTrace(int iteration);
