// varnok-gen --items N [--seed S] [--profile uniform|shop] FILE.fdb
// Writes a synthetic catalogue of N items from the template beside this
// program: reproducible for a seed, with a realistic spread of kinds, states,
// lookups, authors, keywords, languages, prices and image rows. The shop
// profile is a bookseller's stock: nearly everything for sale or sold, few
// items in the other states, several authors on many items.
#include "catalogue/fb/FbConnection.h"
#include "catalogue/fb/FbError.h"
#include "catalogue/fb/FbStatement.h"
#include "catalogue/fb/FbTransaction.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <cmath>
#include <functional>
#include <random>

namespace {

// Each pool is sampled uniformly through Gen::pick, so adding or removing an entry changes the
// data produced for every seed.
const char *const kWords[] = {"rosa", "notte", "mare", "città", "guerra", "amore", "viaggio", "storia", "tempo",
                              "luce", "ombra", "fiume", "montagna", "segreto", "giardino", "lettera", "isola",
                              "ritorno", "silenzio", "destino", "vento", "sogno", "casa", "strada", "fuoco"};
const char *const kFirst[] = {"Mario", "Giulia", "Luca", "Anna", "Paolo", "Elena", "Marco", "Sara", "Giorgio",
                              "Chiara", "Umberto", "Italo", "Natalia", "Dino", "Alda", "Primo", "Cesare", "Grazia"};
const char *const kLast[] = {"Rossi", "Bianchi", "Verdi", "Esposito", "Romano", "Colombo", "Ricci", "Marino",
                             "Greco", "Bruno", "Gallo", "Conti", "De Luca", "Costa", "Giordano", "Mancini",
                             "Rizzo", "Lombardi", "Moretti", "Barbieri", "Fontana", "Santoro", "Mariani"};

// One std::mt19937 seeded from --seed drives every random choice, and each call builds a fresh
// distribution. Output therefore depends only on the seed and the exact sequence of calls, and
// repeats with the same standard library.
class Gen
{
public:
    explicit Gen(unsigned seed) : rng(seed) {}
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; }
    template <size_t N> const char *pick(const char *const (&a)[N]) { return a[between(0, int(N) - 1)]; }
    // Skewed pick: a few values are very common, as publishers and series are.
    int skewed(int n) { return std::min(n, 1 + int(std::pow(std::uniform_real_distribution<double>(0, 1)(rng), 2.2) * n)); }
    // Public so that the std::discrete_distribution objects in main draw from the same stream as
    // the helpers.
    std::mt19937 rng;
};

// Fills IDs 1 to count, naming row i through the callback. It then sets <table>_ID_GEN to count,
// so IDs generated later start at count + 1.
void insertLookups(fb::Transaction &tr, const QString &table, int count, const std::function<QString(int)> &name,
                   bool hasLink)
{
    const QString sql = hasLink ? QStringLiteral("INSERT INTO %1 (ID, NOME, LINK, MODIFICATO) VALUES (:ID, :NOME, :LINK, 0)")
                                : QStringLiteral("INSERT INTO %1 (ID, NOME, MODIFICATO) VALUES (:ID, :NOME, 0)");
    fb::Statement st(tr, sql.arg(table));
    for (int i = 1; i <= count; ++i) {
        st.setParam(QStringLiteral("ID"), i);
        st.setParam(QStringLiteral("NOME"), name(i));
        if (hasLink)
            st.setParam(QStringLiteral("LINK"), i % 3 == 0 ? QVariant(QStringLiteral("www.example.org/%1").arg(i)) : QVariant());
        st.execute();
    }
    fb::Statement gen(tr, QStringLiteral("SET GENERATOR %1_ID_GEN TO %2").arg(table).arg(count));
    gen.execute();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Each option takes the following argument as its value only when one is left.
    QStringList args = app.arguments().mid(1);
    int items = 1000;
    unsigned seed = 1;
    QString profile = QStringLiteral("uniform");
    QString file;
    bool bad = false;
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        if (a == QLatin1String("--items") && !args.isEmpty())
            items = args.takeFirst().toInt();
        else if (a == QLatin1String("--seed") && !args.isEmpty())
            seed = args.takeFirst().toUInt();
        else if (a == QLatin1String("--profile") && !args.isEmpty())
            profile = args.takeFirst();
        else if (a.startsWith(QLatin1String("--")) || !file.isEmpty())
            bad = true; // an unknown option is not a file name
        else
            file = a;
    }
    const bool shop = profile == QLatin1String("shop");
    // A non-numeric --items parses as 0 and passes this check, giving lookups but no items.
    if (bad || file.isEmpty() || items < 0 || (!shop && profile != QLatin1String("uniform"))) {
        std::fprintf(stderr, "usage: varnok-gen --items N [--seed S] [--profile uniform|shop] FILE.fdb\n");
        return 2;
    }
    const QString templ = QCoreApplication::applicationDirPath() + QStringLiteral("/libriempty.fdb.private");
    // QFile::copy does not overwrite, so an existing output is removed first; if that removal
    // fails, the copy fails and is reported.
    QFile::remove(file);
    if (!QFile::copy(templ, file)) {
        std::fprintf(stderr, "cannot copy %s to %s\n", qPrintable(templ), qPrintable(file));
        return 1;
    }
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);

    QElapsedTimer timer;
    timer.start();
    Gen g(seed);
    try {
        fb::Connection conn;
        // Synchronous page writes off while loading, on again at the end.
        conn.attach(QString(), file, {QStringLiteral("SYSDBA"), QString()}, 0);
        fb::Transaction tr(conn);

        // Sizes scale with the item count within bounds. For 1000 items this gives 5 publishers,
        // 16 series and 333 authors. For 100000 items it gives 400 publishers (capped from 500),
        // 1500 series (capped from 1666) and 33333 authors.
        const int publishers = std::max(5, std::min(400, items / 200));
        const int series = std::max(8, std::min(1500, items / 60));
        const int categories = 30;
        const int authors = std::max(10, items / 3);
        const int keywords = 200;
        // The name callbacks draw from g, so the order of these inserts is part of the random
        // stream: reordering them changes every item for the same seed. The index in each name
        // keeps names distinct when picks repeat.
        insertLookups(tr, QStringLiteral("EDITORI"), publishers, [&](int i) { return QStringLiteral("Editore %1 %2").arg(g.pick(kLast)).arg(i); }, true);
        insertLookups(tr, QStringLiteral("COLLANE"), series, [&](int i) { return QStringLiteral("Collana %1 %2").arg(g.pick(kWords)).arg(i); }, true);
        insertLookups(tr, QStringLiteral("CATEGORIE"), categories, [&](int i) { return QStringLiteral("Categoria %1").arg(i); }, false);
        insertLookups(tr, QStringLiteral("AUTORI"), authors, [&](int i) { return QStringLiteral("%1 %2 %3").arg(g.pick(kLast), g.pick(kFirst)).arg(i); }, true);
        {
            fb::Statement st(tr, QStringLiteral("INSERT INTO PAROLE (ID, PAROLA) VALUES (:ID, :P)"));
            for (int i = 1; i <= keywords; ++i) {
                st.setParam(QStringLiteral("ID"), i);
                st.setParam(QStringLiteral("P"), QStringLiteral("%1%2").arg(g.pick(kWords)).arg(i));
                st.execute();
            }
            fb::Statement(tr, QStringLiteral("SET GENERATOR PAROLE_ID_GEN TO %1").arg(keywords)).execute();
        }
        tr.commit();

        // Every column is bound again on each pass, so no value carries over from the previous
        // item.
        fb::Statement item(tr, QStringLiteral(
            "INSERT INTO LIBRI (ID, CATEGORIA, EDITORE, COLLANA, PREZZO, LEM, TITOLO, ISBN, CONDIZIONI, NUMCOLL, "
            "POSIZIONE, LINGUA, MODIFICATO, VENDICHI, VENDIDATA, COMPRADOVE, COMPRADATA, COMPRAPREZZO, TIPO, NOTE, "
            "ANNO, STATO, LETTO, DURATA, ANTOLOGIA, SUPPORTO, DATAMOD, CODICE) VALUES (:ID, :CATEGORIA, :EDITORE, "
            ":COLLANA, :PREZZO, :LEM, :TITOLO, :ISBN, :CONDIZIONI, :NUMCOLL, :POSIZIONE, :LINGUA, :MODIFICATO, "
            ":VENDICHI, :VENDIDATA, :COMPRADOVE, :COMPRADATA, :COMPRAPREZZO, :TIPO, :NOTE, :ANNO, :STATO, :LETTO, "
            ":DURATA, :ANTOLOGIA, :SUPPORTO, :DATAMOD, :CODICE)"));
        fb::Statement author(tr, QStringLiteral("INSERT INTO AUTORILIBRI (AUTORE, LIBRO, TIPO) VALUES (:A, :L, :T)"));
        fb::Statement word(tr, QStringLiteral("INSERT INTO PAROLELIBRI (LIBRO, PAROLA) VALUES (:L, :P)"));
        fb::Statement lang(tr, QStringLiteral("INSERT INTO LINGUEEX (LIBRO, LINGUA) VALUES (:L, :G)"));
        fb::Statement image(tr, QStringLiteral(
            "INSERT INTO IMMAGINI (ID, LIBRO, PATH, TIPO, MODIFICATO) VALUES (GEN_ID(IMMAGINI_ID_GEN, 1), :L, :P, :T, 0)"));

        // Kinds: mostly books, then music, films and comics.
        const int kindWeights[] = {60, 12, 10, 8, 3, 3, 2, 2};
        // Each weight array here sums to 100, so a weight reads as a percentage: kind 0 for 60% of
        // items.
        std::discrete_distribution<int> kindDist(std::begin(kindWeights), std::end(kindWeights));
        const int uniformStates[] = {55, 5, 20, 12, 3, 3, 2};
        const int shopStates[] = {46, 2, 46, 2, 1, 2, 1};
        const int *stateWeights = shop ? shopStates : uniformStates;
        // Both profiles put their largest weights on states 0 and 2. State 2 is the one treated as
        // sold below, so about 46% of shop items get a buyer and a sale date, against 20% in the
        // uniform profile.
        std::discrete_distribution<int> stateDist(stateWeights, stateWeights + 7);
        // Authors per item in the shop: 1 to 5, co-authored books and anthologies being common.
        const int shopAuthors[] = {0, 4, 3, 2, 1, 1};
        // The drawn index is the author count. Weight 0 rules out no authors; of the remaining 11
        // parts, one author gets 4, two get 3, three get 2, and four and five get 1 each.
        std::discrete_distribution<int> authorDist(std::begin(shopAuthors), std::end(shopAuthors));
        const QDate base(2015, 1, 1);
        // Draws for one item happen in a fixed order: columns, then authors, keywords, extra
        // language and images. Changing that order or a probability shifts the data of every later
        // item.
        for (int id = 1; id <= items; ++id) {
            const int kind = kindDist(g.rng);
            const int state = stateDist(g.rng);
            // Purchase dates fall anywhere up to 4000 days after the base date.
            const QDate bought = base.addDays(g.between(0, 4000));
            // A draw of 1250 gives 12.50; LEM, when set, is then 15.00 and COMPRAPREZZO is about
            // 4.17.
            const double price = g.between(100, 9000) / 100.0;
            item.setParam(QStringLiteral("ID"), id);
            // chance is drawn first and skewed only when it succeeds. skewed(30) with a uniform
            // draw of 0.5 gives 1 + int(0.5^2.2 × 30) = 1 + int(6.5) = 7, so half of all
            // categories land in 1 to 7. Results stay in 1..n, matching the lookup IDs.
            item.setParam(QStringLiteral("CATEGORIA"), g.chance(0.8) ? QVariant(g.skewed(categories)) : QVariant());
            item.setParam(QStringLiteral("EDITORE"), g.chance(0.95) ? QVariant(g.skewed(publishers)) : QVariant());
            item.setParam(QStringLiteral("COLLANA"), g.chance(0.7) ? QVariant(g.skewed(series)) : QVariant());
            item.setParam(QStringLiteral("PREZZO"), price);
            item.setParam(QStringLiteral("LEM"), g.chance(0.3) ? QVariant(price * 1.2) : QVariant());
            item.setParam(QStringLiteral("TITOLO"), QStringLiteral("%1 %2 %3").arg(QString::fromUtf8(g.pick(kWords)).toUpper(), QString::fromUtf8(g.pick(kWords)), QString::number(id)));
            item.setParam(QStringLiteral("ISBN"), QStringLiteral("978%1").arg(g.between(100000000, 999999999)));
            item.setParam(QStringLiteral("CONDIZIONI"), g.chance(0.5) ? QVariant(QStringLiteral("Buone condizioni")) : QVariant());
            item.setParam(QStringLiteral("NUMCOLL"), QString::number(g.between(1, 999)));
            item.setParam(QStringLiteral("POSIZIONE"), QStringLiteral("S%1-%2").arg(g.between(1, 40)).arg(g.between(1, 9)));
            // About 85% of items get language 1; the rest, like the extra LINGUEEX row added for
            // 10% of items, use 2 to 6.
            item.setParam(QStringLiteral("LINGUA"), g.chance(0.85) ? 1 : g.between(2, 6));
            item.setParam(QStringLiteral("MODIFICATO"), g.chance(0.1) ? 1 : 0);
            // Only state 2 gets a buyer and a sale date, placed 1 to 600 days after purchase so it
            // never precedes it.
            const bool sold = state == 2;
            item.setParam(QStringLiteral("VENDICHI"), sold ? QVariant(QStringLiteral("Cliente %1").arg(g.between(1, 500))) : QVariant());
            item.setParam(QStringLiteral("VENDIDATA"), sold ? QVariant(bought.addDays(g.between(1, 600))) : QVariant());
            item.setParam(QStringLiteral("COMPRADOVE"), QStringLiteral("Mercatino %1").arg(g.between(1, 20)));
            item.setParam(QStringLiteral("COMPRADATA"), bought);
            item.setParam(QStringLiteral("COMPRAPREZZO"), price / 3.0);
            item.setParam(QStringLiteral("TIPO"), kind);
            item.setParam(QStringLiteral("NOTE"), g.chance(0.1) ? QVariant(QStringLiteral("Nota %1").arg(id)) : QVariant());
            item.setParam(QStringLiteral("ANNO"), QString::number(g.between(1950, 2026)));
            item.setParam(QStringLiteral("STATO"), state);
            item.setParam(QStringLiteral("LETTO"), g.between(0, 4));
            item.setParam(QStringLiteral("DURATA"), g.between(60, 900));
            item.setParam(QStringLiteral("ANTOLOGIA"), g.chance(0.05) ? 1 : 0);
            item.setParam(QStringLiteral("SUPPORTO"), kind == 0 ? 1 : g.between(2, 8));
            item.setParam(QStringLiteral("DATAMOD"), bought);
            item.setParam(QStringLiteral("CODICE"), g.chance(0.3) ? QVariant(QString::number(id)) : QVariant());
            item.execute();

            // The shop profile uses the weighted 1-to-5 count; the uniform profile draws 1, 2 or 3
            // with equal chance.
            const int nAuthors = shop ? authorDist(g.rng) : g.between(1, 3);
            for (int a = 0; a < nAuthors; ++a) {
                author.setParam(QStringLiteral("A"), g.between(1, authors));
                author.setParam(QStringLiteral("L"), id);
                // The first author's role depends on the kind, 7 for kind 1 and 0 otherwise;
                // further authors get a random role from 0 to 4.
                author.setParam(QStringLiteral("T"), a == 0 ? (kind == 1 ? 7 : 0) : g.between(0, 4));
                author.execute();
            }
            for (int k = g.between(0, 3); k > 0; --k) {
                word.setParam(QStringLiteral("L"), id);
                word.setParam(QStringLiteral("P"), g.between(1, keywords));
                word.execute();
            }
            if (g.chance(0.1)) {
                lang.setParam(QStringLiteral("L"), id);
                lang.setParam(QStringLiteral("G"), g.between(2, 6));
                lang.execute();
            }
            // 60% of items get one or two images. The loop counts down, so with two images the _2
            // path (type 1) is inserted before _1 (type 0).
            for (int k = g.chance(0.6) ? g.between(1, 2) : 0; k > 0; --k) {
                image.setParam(QStringLiteral("L"), id);
                image.setParam(QStringLiteral("P"), QStringLiteral("copertine/%1_%2.jpg").arg(id).arg(k));
                image.setParam(QStringLiteral("T"), k == 1 ? 0 : 1);
                image.execute();
            }
            // Commit retaining makes the rows so far permanent every 5000 items while keeping the
            // transaction context, so the same statements carry on.
            if (id % 5000 == 0)
                tr.commitRetaining();
        }
        tr.commit();
        conn.detach();
        // After the final commit and detach, this second attach with 1 restores synchronous writes
        // for the finished file.
        conn.attach(QString(), file, {QStringLiteral("SYSDBA"), QString()}, 1);
        conn.detach();
    } catch (const fb::Error &e) {
        // A database error ends the run with exit code 1 and leaves the partly written file in
        // place.
        std::fprintf(stderr, "varnok-gen: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "varnok-gen: %d items in %.1f s\n", items, timer.elapsed() / 1000.0);
    return 0;
}
