/*
 * Copies items from another catalogue file into the open one. OpenSource copies the chosen file
 * into a private temporary folder, attaches that copy on m_sourceTr and opens SourceList on it,
 * and SetTitleFilter narrows the list. ImportCurrent copies the current row and ImportFiltered
 * walks every listed row; both run each item through copyInBatch, which wraps CopyItem in an
 * ImportBatch item and then accepts or discards the resolvers' work. CopyItem reads the source row
 * and its linked names through cached source statements, turns names into target ids through
 * Resolvers on m_arc.TransFB, appends the TLibri row and inserts its link rows through cached
 * target statements.
 */
#include "import/CatalogueCopier.h"

#include "catalogue/CatalogueSql.h"
#include "catalogue/DataModule.h"
#include "catalogue/data/DataError.h"
#include "catalogue/fb/FbStatement.h"
#include "core/Seams.h"
#include "import/ImportBatch.h"
#include "import/LookupResolver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#endif

#include <tuple>

// Built on first use by CopyItem on the target transaction and dropped at the start of each
// import, so each import starts from the target's current state.
struct CatalogueCopier::Resolvers
{
    explicit Resolvers(fb::Transaction &tr)
        : authors(tr, QStringLiteral("AUTORI"), QStringLiteral("NOME"), true),
          categories(tr, QStringLiteral("CATEGORIE"), QStringLiteral("NOME"), true),
          audio(tr, QStringLiteral("TIPOAUDIO"), QStringLiteral("NOME"), false),
          supports(tr, QStringLiteral("SUPPORTI"), QStringLiteral("NOME"), false),
          formats(tr, QStringLiteral("FORMATI"), QStringLiteral("NOME"), false),
          publishers(tr, QStringLiteral("EDITORI"), QStringLiteral("NOME"), true),
          series(tr, QStringLiteral("COLLANE"), QStringLiteral("NOME"), true),
          keywords(tr, QStringLiteral("PAROLE"), QStringLiteral("PAROLA"), false),
          languages(tr, QStringLiteral("LINGUE"), QStringLiteral("NOME"), true)
    {
    }
    // Lets copyInBatch accept or discard all nine resolvers together after each item.
    QList<LookupResolver *> all()
    {
        return {&authors, &categories, &audio, &supports, &formats, &publishers, &series, &keywords, &languages};
    }
    LookupResolver authors, categories, audio, supports, formats, publishers, series, keywords, languages;
};

namespace {

// The LEFT JOIN keeps author rows whose AUTORI entry is missing, with a null name, so CopyItem can
// report them instead of dropping the author silently.
const QString kSourceAuthors = QStringLiteral(
    "SELECT AL.AUTORE, AL.TIPO, A.NOME, A.LINK FROM AUTORILIBRI AL LEFT JOIN AUTORI A ON (A.ID = AL.AUTORE) "
    "WHERE AL.LIBRO = :LIBRO");
const QString kSourceKeywords = QStringLiteral(
    "SELECT P.PAROLA FROM PAROLELIBRI PL LEFT JOIN PAROLE P ON (P.ID = PL.PAROLA) WHERE PL.LIBRO = :LIBRO");
// %1 is the link table, LINGUESUBT or LINGUEEX; a missing LINGUE row gives a null name, which the
// names lambda turns into an empty string.
const QString kSourceLanguages = QStringLiteral(
    "SELECT L.NOME FROM %1 X LEFT JOIN LINGUE L ON (L.ID = X.LINGUA) WHERE X.LIBRO = :LIBRO");
const QString kSourceImages = QStringLiteral("SELECT PATH, TIPO FROM IMMAGINI WHERE LIBRO = :LIBRO ORDER BY ID");

QString notFound(const QString &what)
{
    return QStringLiteral("Import: %1 non trovato.").arg(what);
}

// Null, or an empty string or memo; a numeric zero is not empty. ifSet skips empty fields, so the
// target row keeps whatever Append gave it.
bool empty(const Field &f)
{
    return f.IsNull() || ((f.DataType() == FieldType::String || f.DataType() == FieldType::Memo) && f.AsString().isEmpty());
}

} // namespace

// Only prepares SourceList (browse query with Modo 0, read-only, on m_sourceTr); nothing is opened
// until OpenSource.
CatalogueCopier::CatalogueCopier(TArc &arc) : m_arc(arc)
{
    SourceList.SetName(QStringLiteral("QSorgente"));
    SourceList.SetTransaction(&m_sourceTr);
    SourceList.SetSQL(QString::fromUtf8(catalogue_sql::Browse));
    SourceList.ParamByName(QStringLiteral("Modo")).SetAsInteger(0);
    SourceList.SetReadOnly(true);
    DSSourceList.SetName(QStringLiteral("DSSorgente"));
    DSSourceList.SetDataSet(&SourceList);
    DSSourceList.SetAutoEdit(false);
}

CatalogueCopier::~CatalogueCopier()
{
    CloseSource();
}

// Dataset and cached statements go first because the statements were prepared on m_sourceTr;
// engine errors are swallowed so the snapshot folder is always released at the end.
void CatalogueCopier::CloseSource()
{
    SourceList.Close();
    m_sourceStatements.clear();
    try {
        if (m_sourceTr.isActive())
            m_sourceTr.rollback();
        m_source.detach();
    } catch (const std::exception &) {
        // The snapshot goes away below whatever the engine says.
    }
    m_snapshot.reset();
}

QString CatalogueCopier::SnapshotPrefix()
{
    return QStringLiteral("varnok-sorgente-");
}

// Folder names carry the owner's pid, e.g. "varnok-sorgente-4312-aB9xQz": mid drops the prefix,
// leaving "4312-aB9xQz", and section 0 gives 4312. Names without a positive pid, and this
// process's own folder, are skipped.
int CatalogueCopier::RemoveStaleSnapshots()
{
    int removed = 0;
    const QDir temp(QDir::tempPath());
    for (const QFileInfo &fi :
         temp.entryInfoList({SnapshotPrefix() + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        // varnok-sorgente-PID-XXXXXX
        bool ok = false;
        const qint64 pid = fi.fileName().mid(SnapshotPrefix().size()).section(QLatin1Char('-'), 0, 0).toLongLong(&ok);
        if (!ok || pid <= 0 || pid == QCoreApplication::applicationPid())
            continue;
#ifdef Q_OS_UNIX
        // kill with signal 0 only probes; only ESRCH, no such process, lets the folder go. Off
        // Unix the probe is skipped and any other pid's folder is removed.
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue; // still running, or not ours to judge
#endif
        if (QDir(fi.absoluteFilePath()).removeRecursively())
            ++removed;
    }
    return removed;
}

// A path that is not a file leaves the source closed with only m_sourcePath recorded. Otherwise
// the engine works on a copy in a folder named after this process, so RemoveStaleSnapshots of a
// later run can tell whether its owner still lives.
void CatalogueCopier::OpenSource(const QString &path)
{
    CloseSource();
    m_sourcePath = path;
    if (!QFileInfo(path).isFile())
        return;
    // A copy left by a run that was killed would stay in the temporary folder for good.
    RemoveStaleSnapshots();
    m_snapshot = std::make_unique<QTemporaryDir>(QDir::tempPath() + QLatin1Char('/') + SnapshotPrefix() +
                                                 QString::number(QCoreApplication::applicationPid()) +
                                                 QStringLiteral("-XXXXXX"));
    if (!m_snapshot->isValid())
        throw DataError(QStringLiteral("Impossibile creare una cartella temporanea per \"%1\"").arg(path));
    const QString copy = m_snapshot->filePath(QStringLiteral("sorgente.fdb"));
    if (!QFile::copy(path, copy)) {
        // Releases the empty folder before throwing, so a failed copy leaves nothing behind.
        m_snapshot.reset();
        throw DataError(QStringLiteral("Impossibile leggere il file \"%1\"").arg(path));
    }
    // Gives the copy owner read and write rights whatever the original file's permissions were.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    try {
        m_source.attach(QString(), copy, {QStringLiteral("SYSDBA"), QString()});
        SourceList.Open();
    } catch (const std::exception &e) {
        // The user knows the file chosen, not its private copy.
        QString text = ErrorText(e);
        text.replace(copy, path);
        text.replace(QDir::toNativeSeparators(copy), path);
        // Closing first releases the attachment and the snapshot before the error leaves the
        // method.
        CloseSource();
        throw DataError(QStringLiteral("Il catalogo \"%1\" non si apre: %2").arg(path, text));
    }
}

// Upper-casing matches the UPPER() on the column, and doubling quotes keeps the text a valid SQL
// literal: "l'isola" becomes UPPER(LIBRI.TITOLO) LIKE '%L''ISOLA%'.
void CatalogueCopier::SetTitleFilter(const QString &text)
{
    if (text.isEmpty()) {
        SourceList.SetFilter(QString());
        return;
    }
    QString literal = text.toUpper();
    literal.replace(QLatin1Char('\''), QStringLiteral("''"));
    SourceList.SetFilter(QStringLiteral("UPPER(LIBRI.TITOLO) LIKE '%") + literal + QStringLiteral("%'"));
}

// Statements are cached by KEY for the life of the source; a later call with the same key reuses
// the cached statement and ignores SQL.
std::unique_ptr<fb::Statement> &CatalogueCopier::sourceStatement(const QString &key, const QString &sql)
{
    std::unique_ptr<fb::Statement> &st = m_sourceStatements[key];
    if (!st)
        st = std::make_unique<fb::Statement>(m_sourceTr, sql);
    return st;
}

// A null ID gives -1, which CopyItem's key lambda takes as leave the target field unset; a
// non-null ID with no row throws "Import: WHAT non trovato."; otherwise the name is resolved into
// the target's id. Cache keys are table names, kept apart from CopyItem's lowercase keys.
int CatalogueCopier::sourceLookup(const QString &table, const QVariant &id, const QString &what,
                                  LookupResolver &target)
{
    if (id.isNull())
        return -1;
    fb::Statement &st = *sourceStatement(table, QStringLiteral("SELECT NOME FROM %1 WHERE ID = :ID").arg(table));
    st.setParam(QStringLiteral("ID"), id);
    st.open();
    if (!st.fetch())
        throw DataError(notFound(what));
    const QString name = st.value(0).toString();
    st.close();
    return target.resolve(name);
}

// Every source read and name resolution happens before Append, so a missing lookup throws before
// any target row is written.
void CatalogueCopier::CopyItem()
{
    if (!m_targets)
        m_targets = std::make_unique<Resolvers>(m_arc.TransFB);
    Resolvers &t = *m_targets;
    DataSet &src = SourceList;
    const auto in = [&](const char *name) -> Field & { return src.FieldByName(QString::fromLatin1(name)); };
    const QVariant sourceId = in("ID").AsVariant();

    // Authors, in the source's order, with their roles by number.
    std::vector<std::pair<int, int>> authors;
    {
        fb::Statement &st = *sourceStatement(QStringLiteral("authors"), kSourceAuthors);
        st.setParam(QStringLiteral("LIBRO"), sourceId);
        st.open();
        // Columns: 2 is the name, 3 the link passed along to the resolver, 1 the role number.
        std::vector<std::tuple<QString, QVariant, int>> rows;
        while (st.fetch()) {
            if (st.isNull(2))
                throw DataError(notFound(QStringLiteral("AUTORE")));
            rows.emplace_back(st.value(2).toString(), st.value(3), st.value(1).toInt());
        }
        for (const auto &[name, link, role] : rows)
            authors.emplace_back(t.authors.resolve(name, QStringLiteral("LINK"), link), role);
    }

    const int category = sourceLookup(QStringLiteral("CATEGORIE"), in("CATEGORIA").AsVariant(),
                                      QStringLiteral("CATEGORIA"), t.categories);
    const int audio =
        sourceLookup(QStringLiteral("TIPOAUDIO"), in("AUDIO").AsVariant(), QStringLiteral("TIPOAUDIO"), t.audio);
    const int support =
        sourceLookup(QStringLiteral("SUPPORTI"), in("SUPPORTO").AsVariant(), QStringLiteral("SUPPORTO"), t.supports);
    const int format =
        sourceLookup(QStringLiteral("FORMATI"), in("FORMATO").AsVariant(), QStringLiteral("FORMATO"), t.formats);
    const int publisher =
        sourceLookup(QStringLiteral("EDITORI"), in("EDITORE").AsVariant(), QStringLiteral("EDITORE"), t.publishers);
    const int series =
        sourceLookup(QStringLiteral("COLLANE"), in("COLLANA").AsVariant(), QStringLiteral("COLLANA"), t.series);

    // Null names become empty strings and are still resolved, so the link row is kept.
    const auto names = [&](const QString &key, const QString &sql) {
        QStringList out;
        fb::Statement &st = *sourceStatement(key, sql);
        st.setParam(QStringLiteral("LIBRO"), sourceId);
        st.open();
        while (st.fetch())
            out << (st.isNull(0) ? QString() : st.value(0).toString());
        return out;
    };
    QList<int> keywords, subtitles, extras;
    for (const QString &k : names(QStringLiteral("keywords"), kSourceKeywords))
        keywords << t.keywords.resolve(k);
    for (const QString &l : names(QStringLiteral("subt"), kSourceLanguages.arg(QStringLiteral("LINGUESUBT"))))
        subtitles << t.languages.resolve(l);
    for (const QString &l : names(QStringLiteral("extra"), kSourceLanguages.arg(QStringLiteral("LINGUEEX"))))
        extras << t.languages.resolve(l);
    // Tests the id column but resolves the name column: a null LINGUA gives -1, otherwise
    // CLINGUA's text is looked up.
    const auto language = [&](const char *key, const char *nameField) {
        return in(key).IsNull() ? -1 : t.languages.resolve(in(nameField).AsString());
    };
    const int lingua = language("LINGUA", "CLINGUA");
    const int linguaOrig = language("LINGUA_ORIG", "CLINGUA_ORIG");

    SqlTable &item = m_arc.TLibri;
    const auto out = [&](const char *name) -> Field & { return item.FieldByName(QString::fromLatin1(name)); };
    const auto text = [&](std::initializer_list<const char *> fields) {
        for (const char *f : fields)
            out(f).SetAsString(in(f).AsString());
    };
    const auto ifSet = [&](std::initializer_list<const char *> fields) {
        for (const char *f : fields)
            if (!empty(in(f)))
                out(f).SetAsVariant(in(f).AsVariant());
    };
    const auto key = [&](const char *f, int id) {
        if (id != -1)
            out(f).SetAsInteger(id);
    };
    // Null PREZZO, LEM and REGIONE become 0, a null or zero ANTOLOGIA becomes false, and the ifSet
    // fields are copied only when not empty.
    item.Append();
    text({"TITOLO"});
    key("CATEGORIA", category);
    key("EDITORE", publisher);
    key("COLLANA", series);
    text({"NUMCOLL", "EDIZIONE"});
    out("PREZZO").SetAsFloat(in("PREZZO").IsNull() ? 0.0 : in("PREZZO").AsFloat());
    out("LEM").SetAsFloat(in("LEM").IsNull() ? 0.0 : in("LEM").AsFloat());
    text({"ISBN", "CONDIZIONI", "NOVITA", "COPERTINA", "POSIZIONE"});
    key("LINGUA", lingua);
    text({"TITORIGINALE", "SITO"});
    key("LINGUA_ORIG", linguaOrig);
    ifSet({"VENDICHI", "VENDIDATA", "COMPRADOVE", "COMPRADATA", "COMPRAPREZZO", "NOTE", "UTENTE"});
    text({"ANNO", "ANNOORIG", "CICLO", "VOLNUM"});
    out("ANTOLOGIA").SetAsBoolean(!in("ANTOLOGIA").IsNull() && in("ANTOLOGIA").AsInteger() != 0);
    key("SUPPORTO", support);
    out("TIPO").SetAsInteger(in("TIPO").AsInteger());
    key("FORMATO", format);
    ifSet({"ASPECTRATIO", "DURATA", "NUMSUPP", "VOTO"});
    if (!in("LETTO").IsNull())
        out("LETTO").SetAsInteger(in("LETTO").AsInteger());
    ifSet({"ALTEZZA", "LARGHEZZA"});
    out("REGIONE").SetAsInteger(in("REGIONE").IsNull() ? 0 : in("REGIONE").AsInteger());
    if (!in("TESTO").IsNull())
        out("TESTO").SetAsVariant(in("TESTO").AsVariant());
    ifSet({"COPIE", "IMDB"});
    key("AUDIO", audio);
    text({"CODICE"});
    // Sold, hidden and collection items stay what they are unless put on sale on purpose.
    if (ForSale)
        out("STATO").SetAsInteger(0);
    else if (!in("STATO").IsNull())
        out("STATO").SetAsInteger(in("STATO").AsInteger());
    // ID is read only after Post, where the new row holds its id for the link rows below.
    item.Post();

    // Link rows straight in: the item is new, so the link tables' own rules
    // (the item marked changed, a re-read after each row) have nothing to add.
    const int newId = item.FieldByName(QStringLiteral("ID")).AsInteger();
    // Cached by SQL text, so each link table's insert is prepared once per import.
    const auto link = [&](const QString &table, const QString &column, int id) {
        fb::Statement &st = targetStatement(QStringLiteral("INSERT INTO %1 (LIBRO, %2) VALUES (:LIBRO, :V)").arg(table, column));
        st.setParam(QStringLiteral("LIBRO"), newId);
        st.setParam(QStringLiteral("V"), id);
        st.execute();
    };
    for (int k : keywords)
        link(QStringLiteral("PAROLELIBRI"), QStringLiteral("PAROLA"), k);
    for (int l : subtitles)
        link(QStringLiteral("LINGUESUBT"), QStringLiteral("LINGUA"), l);
    for (int l : extras)
        link(QStringLiteral("LINGUEEX"), QStringLiteral("LINGUA"), l);
    for (const auto &[author, role] : authors) {
        fb::Statement &st =
            targetStatement(QStringLiteral("INSERT INTO AUTORILIBRI (AUTORE, LIBRO, TIPO) VALUES (:AUTORE, :LIBRO, :TIPO)"));
        st.setParam(QStringLiteral("AUTORE"), author);
        st.setParam(QStringLiteral("LIBRO"), newId);
        st.setParam(QStringLiteral("TIPO"), role);
        st.execute();
    }

    // Only the image rows are copied, paths as they stand. All rows are fetched before the first
    // insert.
    if (CopyImages) {
        fb::Statement &st = *sourceStatement(QStringLiteral("images"), kSourceImages);
        st.setParam(QStringLiteral("LIBRO"), sourceId);
        st.open();
        std::vector<std::pair<QString, QVariant>> images;
        while (st.fetch())
            images.emplace_back(st.value(0).toString(), st.value(1));
        // New image rows are marked changed, as the image table's rule marks them.
        fb::Statement &add = targetStatement(QStringLiteral(
            "INSERT INTO IMMAGINI (ID, LIBRO, PATH, TIPO, MODIFICATO) VALUES (GEN_ID(IMMAGINI_ID_GEN, 1), :LIBRO, :PATH, "
            ":TIPO, 1)"));
        for (const auto &[path, kind] : images) {
            add.setParam(QStringLiteral("LIBRO"), newId);
            add.setParam(QStringLiteral("PATH"), path);
            add.setParam(QStringLiteral("TIPO"), kind);
            add.execute();
        }
    }
}

// Keyed by the whole SQL text and prepared on m_arc.TransFB; the imports clear the cache after
// committing.
fb::Statement &CatalogueCopier::targetStatement(const QString &sql)
{
    std::unique_ptr<fb::Statement> &st = m_targetStatements[sql];
    if (!st)
        st = std::make_unique<fb::Statement>(m_arc.TransFB, sql);
    return *st;
}

// Resolvers are accepted only once the batch has kept the item. On failure the item is dropped, or
// the whole batch rolled back when dropping throws, the resolvers discard this item's work, the
// error is shown and false is returned.
bool CatalogueCopier::copyInBatch(ImportBatch &batch)
{
    try {
        batch.beginItem();
        CopyItem();
        batch.keepItem();
        for (LookupResolver *r : m_targets->all())
            r->accept();
        return true;
    } catch (const std::exception &e) {
        try {
            batch.dropItem();
        } catch (const std::exception &) {
            // The batch's own rollback undoes the item when this cannot.
            batch.rollback();
        }
        // CopyItem may throw before m_targets exists.
        if (m_targets)
            for (LookupResolver *r : m_targets->all())
                r->discard();
        userDialogs().message(QStringLiteral("Import2.Scegli"), ErrorText(e), UserDialogs::Icon::Error);
        return false;
    }
}

namespace {

// Opens the catalogue's link tables the copy writes through.
void openLinkTables(TArc &arc)
{
    // Opens each table not yet active and leaves open ones as they are.
    for (SqlTable *t : {&arc.TLibri, &arc.TAutoriLibri, &arc.TParoleLibri, &arc.TLingueEX, &arc.TLingueSubt,
                        &arc.TImmagini})
        if (!t->Active())
            t->Open();
}

} // namespace

// Returns false with nothing done when no source is open or it lists nothing. The batch commits
// even after a failed item, which copyInBatch has already dropped; statements are released inside
// the block, before the batch goes.
bool CatalogueCopier::ImportCurrent()
{
    if (!SourceList.Active() || SourceList.IsEmpty())
        return false;
    m_targets.reset();
    m_targetStatements.clear();
    bool ok = false;
    {
        openLinkTables(m_arc);
        ImportBatch batch(m_arc, {&m_arc.TLibri, &m_arc.TAutoriLibri});
        ok = copyInBatch(batch);
        batch.commit();
        m_targetStatements.clear();
    }
    return ok;
}

// COUNT is taken before the loop and done counts only copied items; a failed item stops the walk.
// Aborted is cleared before OnStart and looked at only after each item.
int CatalogueCopier::ImportFiltered(bool ask)
{
    if (!SourceList.Active())
        return 0;
    const int count = SourceList.RecordCount();
    if (ask && userDialogs().message(QStringLiteral("Attenzione"),
                                     QStringLiteral("Vuoi importare %1 libri?").arg(count),
                                     UserDialogs::Icon::Warning, UserDialogs::Yes | UserDialogs::No) != UserDialogs::Yes)
        return 0;
    m_targets.reset();
    m_targetStatements.clear();
    m_completed = false;
    int done = 0;
    bool stopped = false;
    {
        openLinkTables(m_arc);
        ImportBatch batch(m_arc, {&m_arc.TLibri, &m_arc.TAutoriLibri, &SourceList});
        SourceList.First();
        Aborted = false;
        if (OnStart)
            OnStart(count);
        while (!SourceList.Eof()) {
            if (!copyInBatch(batch)) {
                stopped = true;
                break;
            }
            ++done;
            // Items are whole by their savepoints; commits come in groups, for speed.
            if (done % CommitEvery == 0)
                batch.commit();
            if (OnItem)
                OnItem(done);
            // The pump lets the window run, which is where Aborted can become true between items.
            if (done % PumpEvery == 0)
                eventPump().pump();
            if (Aborted) {
                if (userDialogs().message(QStringLiteral("Attenzione"), QStringLiteral("Interrompi l'importazione?"),
                                          UserDialogs::Icon::Warning,
                                          UserDialogs::Yes | UserDialogs::No) == UserDialogs::Yes) {
                    stopped = true;
                    break;
                }
                // Answering No clears the request and the walk goes on.
                Aborted = false;
            }
            SourceList.Next();
        }
        batch.commit();
        m_targetStatements.clear();
        // True only when the loop ran out by itself and every counted row was copied.
        m_completed = !stopped && done == count;
        if (OnFinish)
            OnFinish();
    }
    return done;
}
