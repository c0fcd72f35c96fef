#include "browse/logic/ItemCommands.h"

#include "browse/logic/RepeatedValues.h"
#include "catalogue/DataModule.h"
#include "catalogue/data/DataError.h"
#include "catalogue/fb/FbStatement.h"
#include "catalogue/fb/FbTransaction.h"
#include "core/Config.h"
#include "core/ScopedValue.h"
#include "core/Seams.h"

namespace {

void cancelQuietly(DataSet &ds)
{
    try {
        if (ds.Editing())
            ds.Cancel();
    } catch (...) {
        // Cancelling after a failure: the first error is the one reported.
    }
}

const QString kSuggestSql = QStringLiteral(
    "SELECT CAST(LIBRI.CODICE AS INTEGER) AS C FROM LIBRI WHERE CODICE SIMILAR TO '[[:DIGIT:]]+[[:SPACE:]]*' "
    "ORDER BY C DESC ROWS 1");

} // namespace

ItemCommands::ItemCommands(TArc &arc) : m_arc(arc) {}

bool ItemCommands::Editing() const
{
    return m_arc.TLibri.Editing();
}

bool ItemCommands::Editable() const
{
    return Editing() || prefs().AutoEdit;
}

void ItemCommands::EnsureEdit()
{
    if (!Editing())
        m_arc.TLibri.Edit();
}

void ItemCommands::BeforeBrowseMove()
{
    if (Editing())
        m_arc.TLibri.Post();
}

void ItemCommands::BeforeInsertOrEdit()
{
    if (!m_arc.TransFB.isActive())
        m_arc.TransFB.start();
}

void ItemCommands::BeforeCancel()
{
    if (m_arc.TransFB.isActive())
        m_arc.TransFB.rollbackRetaining();
}

void ItemCommands::AfterRefresh()
{
    if (!m_arc.Varnok.Active())
        m_arc.Varnok.Open();
    m_arc.Varnok.Refresh();
}

void ItemCommands::AdvanceBrowse()
{
    if (m_arc.Varnok.Active())
        m_arc.Varnok.Next();
}

void ItemCommands::PrepareNewItem(const RepeatDefaults *repeat)
{
    SqlTable &item = m_arc.TLibri;
    ScopedMark suspend(m_arc.SuspendAfterPost, true);
    try {
        // The title is required: a placeholder lets the item exist at once, so
        // author, keyword, language and image rows can refer to it.
        item.FieldByName(QStringLiteral("TITOLO")).SetAsString(QStringLiteral("_"));
        item.Post();
        item.Edit();
        if (repeat)
            ApplyRepeatedValues(m_arc, *repeat);
        // Empty, not blank: the title stays required when the user confirms.
        item.FieldByName(QStringLiteral("TITOLO")).Clear();
    } catch (const std::exception &e) {
        if (item.State() != DataSetState::Insert)
            return; // stored: the item stays in edit with what could be set, the user sees it
        // Never stored, it could never be saved either: say why and drop it.
        if (!dynamic_cast<const EAbort *>(&e))
            userDialogs().message(QStringLiteral("Attenzione:"), ErrorText(e), UserDialogs::Icon::Error);
        cancelQuietly(item);
    }
}

QString ItemCommands::AuthorFilter(const QString &text)
{
    QString up;
    up.reserve(text.size());
    for (const QChar c : text)
        up += (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ? QChar(c.unicode() - 'a' + 'A') : c;
    up.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QStringLiteral("Upper(NOME) LIKE '%") + up + QStringLiteral("%'");
}

bool ItemCommands::AddAuthor(int authorId, int role)
{
    SqlTable &links = m_arc.TAutoriLibri;
    try {
        links.Append();
        links.FieldByName(QStringLiteral("AUTORE")).SetAsInteger(authorId);
        links.FieldByName(QStringLiteral("TIPO")).SetAsInteger(role);
        links.Post();
        links.Refresh();
        return true;
    } catch (...) {
        // The caller tells the user that the author was not added.
        cancelQuietly(links);
        return false;
    }
}

bool ItemCommands::InsertNewAuthor(const QString &name, int role)
{
    try {
        m_arc.TAutoriAux.SetFilter(QString());
        m_arc.TAutoriAux.Refresh();
        SqlTable &authors = m_arc.TAutori;
        authors.Append();
        authors.FieldByName(QStringLiteral("NOME")).SetAsString(name);
        int id = 0;
        // The key comes from the generator while posting; keep it before the tables are re-read.
        auto previous = authors.AfterPost;
        authors.AfterPost = [&](DataSet &ds) {
            id = ds.FieldByName(QStringLiteral("ID")).AsInteger();
            if (previous)
                previous(ds);
        };
        try {
            authors.Post();
        } catch (...) {
            authors.AfterPost = previous;
            cancelQuietly(authors);
            throw;
        }
        authors.AfterPost = previous;
        if (id <= 0)
            id = authors.FieldByName(QStringLiteral("ID")).AsInteger();
        if (!m_arc.TAutoriAux.Locate(QStringLiteral("ID"), id))
            return false;
        return AddAuthor(id, role);
    } catch (...) {
        // The caller tells the user that the author was not added.
        return false;
    }
}

SqlTable &ItemCommands::lookupTable(Lookup kind) const
{
    switch (kind) {
    case Lookup::Editore:
        return m_arc.TEditori;
    case Lookup::Collana:
        return m_arc.TCollane;
    case Lookup::Categoria:
        break;
    }
    return m_arc.TCategorie;
}

SqlTable &ItemCommands::lookupAuxTable(Lookup kind) const
{
    switch (kind) {
    case Lookup::Editore:
        return m_arc.TEditoriAux;
    case Lookup::Collana:
        return m_arc.TCollaneAux;
    case Lookup::Categoria:
        break;
    }
    return m_arc.TCategorieAux;
}

QString ItemCommands::lookupField(Lookup kind)
{
    switch (kind) {
    case Lookup::Editore:
        return QStringLiteral("EDITORE");
    case Lookup::Collana:
        return QStringLiteral("COLLANA");
    case Lookup::Categoria:
        break;
    }
    return QStringLiteral("CATEGORIA");
}

bool ItemCommands::NewLookupValue(Lookup kind, const QString &name)
{
    // The name is required; an empty one is refused like a missing value.
    if (name.trimmed().isEmpty())
        return false;
    SqlTable &table = lookupTable(kind);
    int id = 0;
    try {
        // Committed on its own, outside the item's transaction: cancelling a
        // pending new item must not take the value the user just created with it.
        fb::Transaction own(m_arc.UCFireBird);
        fb::Statement st(own,
                         QStringLiteral("INSERT INTO %1 (ID, NOME, MODIFICATO) VALUES (NEXT VALUE FOR %2, :NOME, 1) "
                                        "RETURNING ID")
                             .arg(table.TableName(), table.KeyGenerator()));
        st.setParam(QStringLiteral("NOME"), name);
        st.execute();
        id = st.value(0).toInt();
        own.commit();
    } catch (const std::exception &) {
        // A refused name (too long for the column) changes nothing, as the command promises.
        return false;
    }
    for (SqlTable *t : {&table, &lookupAuxTable(kind)})
        if (t->Active())
            t->Refresh();
    try {
        EnsureEdit();
        m_arc.TLibri.FieldByName(lookupField(kind)).SetAsInteger(id);
    } catch (const std::exception &) {
        // The value is stored; only the item could not take it (read-only outside editing).
        return false;
    }
    return true;
}

void ItemCommands::DuplicateItem()
{
    SqlTable &item = m_arc.TLibri;
    DataSet &source = m_arc.Varnok;
    // Set from the insert on, and still set while a failed copy is cancelled.
    std::optional<ScopedMark> duplicating;
    try {
        const int sourceId = source.FieldByName(QStringLiteral("ID")).AsInteger();
        if (item.Editing())
            item.Post();
        if (m_arc.TransFB.isActive())
            m_arc.TransFB.commitRetaining();
        duplicating.emplace(m_arc.Duplicating, true);
        item.Insert();

        const auto copy = [&](const char *name) {
            item.FieldByName(QString::fromLatin1(name))
                .SetAsVariant(source.FieldByName(QString::fromLatin1(name)).AsVariant());
        };
        for (const char *text : {"TITOLO", "NUMCOLL", "EDIZIONE", "ISBN", "CONDIZIONI", "COPERTINA", "POSIZIONE",
                                 "TITORIGINALE", "ANNO", "ANNOORIG", "CICLO", "VOLNUM", "TESTO", "CODICE"})
            copy(text);
        for (const char *number : {"PREZZO", "LEM"}) {
            const Field &f = source.FieldByName(QString::fromLatin1(number));
            item.FieldByName(QString::fromLatin1(number)).SetAsFloat(f.IsNull() ? 0.0 : f.AsFloat());
        }
        copy("ANTOLOGIA");
        copy("TIPO");
        const Field &region = source.FieldByName(QStringLiteral("REGIONE"));
        item.FieldByName(QStringLiteral("REGIONE")).SetAsInteger(region.IsNull() ? 0 : region.AsInteger());
        for (const char *optional :
             {"CATEGORIA", "EDITORE", "COLLANA", "LINGUA", "LINGUA_ORIG", "COMPRADATA", "SUPPORTO", "FORMATO",
              "ASPECTRATIO", "DURATA", "NUMSUPP", "VOTO", "LETTO", "ALTEZZA", "LARGHEZZA", "COPIE", "IMDB", "AUDIO"})
            if (!source.FieldByName(QString::fromLatin1(optional)).IsNull())
                copy(optional);

        item.Post();
        m_arc.TransFB.commitRetaining();
        m_arc.spDuplicaLibri.ParamByName(QStringLiteral("ORIG")).SetAsInteger(sourceId);
        m_arc.spDuplicaLibri.ParamByName(QStringLiteral("NUOVO"))
            .SetAsInteger(item.FieldByName(QStringLiteral("ID")).AsInteger());
        m_arc.spDuplicaLibri.ExecProc();
        if (item.Editing())
            item.Post();
        m_arc.TransFB.commitRetaining();
    } catch (const std::exception &e) {
        m_arc.NewItemPending = false;
        cancelQuietly(item);
        userDialogs().message(QStringLiteral("Duplica Libro"), ErrorText(e), UserDialogs::Icon::Error, UserDialogs::Ok);
    }
    duplicating.reset();
    try {
        if (item.AfterPost)
            item.AfterPost(item);
    } catch (const std::exception &e) {
        userDialogs().message(QStringLiteral("Duplica Libro"), ErrorText(e), UserDialogs::Icon::Error, UserDialogs::Ok);
    }
}

std::optional<int> ItemCommands::SuggestCode()
{
    SqlTable &item = m_arc.TLibri;
    SqlQuery &q = m_arc.UniQuery;
    std::optional<int> result;
    try {
        if (!item.Active() || !item.FieldByName(QStringLiteral("CODICE")).AsString().trimmed().isEmpty())
            return result;
        q.Close();
        q.SetSQL(kSuggestSql);
        q.Open();
        const int highest = q.IsEmpty() ? 0 : q.FieldByName(QStringLiteral("C")).AsInteger();
        EnsureEdit();
        item.FieldByName(QStringLiteral("CODICE")).SetAsString(QString::number(highest + 1));
        result = highest + 1;
    } catch (...) {
        // No suggestion: the code stays as the user left it.
    }
    try {
        q.Close();
    } catch (...) {
        // Closing a read-only query cannot lose anything.
    }
    return result;
}

bool ItemCommands::SetToday(const QString &fieldName)
{
    if (!Editable())
        return false;
    try {
        EnsureEdit();
        m_arc.TLibri.FieldByName(fieldName).SetAsDate(appClock().today());
        return true;
    } catch (...) {
        // The caller reports that the date was not set.
        return false;
    }
}

bool ItemCommands::IncludeKeyword()
{
    if (!Editable() || !m_arc.TParole.Active() || m_arc.TParole.IsEmpty())
        return false;
    SqlTable &links = m_arc.TParoleLibri;
    try {
        links.Append();
        links.FieldByName(QStringLiteral("PAROLA"))
            .SetAsInteger(m_arc.TParole.FieldByName(QStringLiteral("ID")).AsInteger());
        links.Post();
        return true;
    } catch (...) {
        // Already there, or not editable now.
        cancelQuietly(links);
        return false;
    }
}

bool ItemCommands::ExcludeKeyword()
{
    SqlTable &links = m_arc.TParoleLibri;
    try {
        if (!links.Active() || links.IsEmpty() || links.FieldByName(QStringLiteral("PAROLA")).IsNull())
            return false;
        links.Delete();
        return true;
    } catch (...) {
        // The caller reports that nothing was removed.
        return false;
    }
}

int ItemCommands::KeywordId(const QString &word)
{
    const QString wanted = word.trimmed();
    SqlTable &words = m_arc.TParole;
    // A word still being typed in the list is stored first, as including it would.
    if (words.Editing())
        words.Post();
    words.FetchAll();
    const QString folded = wanted.toCaseFolded();
    for (int r = 1; r <= words.FetchedCount(); ++r) {
        int id = -1;
        words.WithRecord(r, [&] {
            if (words.FieldByName(QStringLiteral("PAROLA")).AsString().trimmed().toCaseFolded() == folded)
                id = words.FieldByName(QStringLiteral("ID")).AsInteger();
        });
        if (id >= 0)
            return id;
    }
    try {
        words.Append();
        words.FieldByName(QStringLiteral("PAROLA")).SetAsString(wanted);
        words.Post();
    } catch (...) {
        cancelQuietly(words);
        throw;
    }
    // The re-read after the save keeps the cursor on the new row.
    return words.FieldByName(QStringLiteral("ID")).AsInteger();
}

bool ItemCommands::SetTypedKeyword(const QString &typed)
{
    SqlTable &links = m_arc.TParoleLibri;
    const QString word = typed.trimmed();
    const int longest = m_arc.TParole.FieldByName(QStringLiteral("PAROLA")).Size();
    QString refusal;
    if (word.isEmpty()) {
        refusal = QStringLiteral("Una parola chiave vuota non si può aggiungere.");
    } else if (longest > 0 && word.size() > longest) {
        refusal = QStringLiteral("Una parola chiave può avere al massimo %1 caratteri.").arg(longest);
    } else {
        const int id = KeywordId(word);
        const int current = links.RecNo();
        for (int r = 1; r <= links.FetchedCount() && refusal.isEmpty(); ++r) {
            if (r == current)
                continue;
            links.WithRecord(r, [&] {
                const Field &f = links.FieldByName(QStringLiteral("PAROLA"));
                if (!f.IsNull() && f.AsInteger() == id)
                    refusal =
                        QStringLiteral("Il libro ha già la parola chiave \"%1\".")
                            .arg(m_arc.TParole.Lookup(QStringLiteral("ID"), id, QStringLiteral("PAROLA")).toString());
            });
        }
        if (refusal.isEmpty()) {
            links.FieldByName(QStringLiteral("PAROLA")).SetAsInteger(id);
            return true;
        }
    }
    userDialogs().message(QStringLiteral("Attenzione:"), refusal, UserDialogs::Icon::Warning);
    return false;
}

QUrl ItemCommands::FilmPageUrl(const QVariant &imdb)
{
    if (imdb.isNull() || !imdb.isValid() || imdb.toString().trimmed().isEmpty())
        return {};
    return QUrl(QStringLiteral("http://www.imdb.com/title/tt") + QString::number(imdb.toLongLong()));
}
