/*
 * Produces seeded damaged inputs: one std::mt19937 per Mutator, seeded from the environment's seed
 * mixed with a salt, drives every random choice. next picks a sample and applies one to four
 * rounds of damage, each choosing among eight kinds of change. text draws characters from an
 * alphabet. Since every choice comes from that engine in call order, the same seed, salt and call
 * sequence give the same inputs.
 */
#include "Mutator.h"

#include <algorithm>

namespace {

// An unset or non-numeric variable makes toUInt report failure, so the default is used.
quint32 envNumber(const char *name, quint32 def)
{
    bool ok = false;
    const quint32 v = qEnvironmentVariable(name).toUInt(&ok);
    return ok ? v : def;
}

// Bytes that mean something to the readers.
const char kSpecialBytes[] = "\0\r\n[]=;#\"'\\{}|,\t-/* \xEF\xBB\xBF\x80\xFF";
// sizeof counts the literal's terminating NUL, so one is subtracted; the explicit length keeps the
// NUL byte written at the literal's start.
const QByteArray kSpecial(kSpecialBytes, sizeof(kSpecialBytes) - 1);

} // namespace

// The scaled salt is XORed into the seed, so different salts give different sequences under the
// same seed.
Mutator::Mutator(quint32 salt) : m_rng(seed() ^ (salt * 2654435761u)) {}

int Mutator::iterations()
{
    return int(envNumber("VARNOK_FUZZ_ITERATIONS", 300));
}

quint32 Mutator::seed()
{
    return envNumber("VARNOK_FUZZ_SEED", 20310303);
}

int Mutator::number(int from, int to)
{
    return std::uniform_int_distribution<int>(from, to)(m_rng);
}

QString Mutator::text(const QString &alphabet, int length)
{
    QString out;
    for (int i = 0; i < length; ++i)
        out += alphabet[number(0, int(alphabet.size()) - 1)];
    return out;
}

QByteArray Mutator::next(const QList<QByteArray> &samples)
{
    QByteArray bytes = samples[number(0, int(samples.size()) - 1)];
    for (int n = number(1, 4); n > 0; --n)
        bytes = damage(bytes);
    return bytes;
}

QByteArray Mutator::damage(QByteArray b)
{
    // An empty input uses position 0, where inserts still work and removals or truncation leave it
    // empty.
    const int at = b.isEmpty() ? 0 : number(0, int(b.size()) - 1);
    switch (number(0, 7)) {
    case 0: // a byte changed
        if (!b.isEmpty())
            b[at] = char(number(0, 255));
        break;
    case 1: // a meaningful byte put in
        b.insert(at, kSpecial[number(0, int(kSpecial.size()) - 1)]);
        break;
    case 2: // a piece cut out
        b.remove(at, number(1, 64));
        break;
    case 3: // cut short
        b.truncate(at);
        break;
    case 4: { // a piece repeated many times
        const QByteArray piece = b.mid(at, number(1, 40));
        b.insert(at, piece.repeated(number(2, 3000)));
        break;
    }
    case 5: // a very long line
        b.insert(at, QByteArray(number(1000, 200000), char(number(32, 126))));
        break;
    case 6: // random bytes
        for (int n = number(1, 16); n > 0; --n)
            b.insert(at, char(number(0, 255)));
        break;
    default: // two lines swapped
    {
        QList<QByteArray> lines = b.split('\n');
        if (lines.size() > 1) {
            // Both indices may come out equal, which leaves the lines unchanged.
            std::swap(lines[number(0, int(lines.size()) - 1)], lines[number(0, int(lines.size()) - 1)]);
            b = lines.join('\n');
        }
        break;
    }
    }
    return b;
}

QString fuzzTrace(int iteration)
{
    return QStringLiteral("input %1 of seed %2").arg(iteration).arg(Mutator::seed());
}
