// The editing rules of the data module: item numbers and defaults, change
// marks, commits after saves, the browse list's position after saves and
// deletes, refused deletes of values in use, link rows and lookup rows.
#include "catalogue/DataModule.h"

#include "catalogue/data/DataError.h"
#include "catalogue/fb/FbError.h"
#include "catalogue/fb/FbStatement.h"
#include "core/Config.h"
#include "core/ScopedValue.h"
#include "core/Seams.h"

namespace {

// Runs FN and drops any error: rules that the user must not be bothered with.
template <typename Fn> void quietly(Fn fn)
{
    try {
        fn();
    } catch (...) {
        // These rules only follow the user's action; failing them must not undo it.
    }
}

// Another transaction holds the row (the engine's nowait conflicts).
bool isLockConflict(const QString &text)
{
    return text.contains(QStringLiteral("update conflicts with concurrent update")) ||
           text.contains(QStringLiteral("lock conflict on no wait transaction"));
}

int idOf(const DataSet &ds)
{
    return ds.FieldByName(QStringLiteral("ID")).AsInteger();
}

} // namespace
// Said in plain words, the same for a save and a delete of an item held elsewhere.
void showLockMessage()
{
    userDialogs().message(QStringLiteral("Attenzione:"),
                          QStringLiteral("Il libro è in modifica su un altro computer. Riprova fra poco."),
                          UserDialogs::Icon::Warning);
}

void TArc::wireRules()
{
    connect(&DSLibriBrowse, &DataSource::dataChanged, this, [this](Field *field) {
        if (!field)
            followBrowseRow();
    });
    connect(&DSLibriBrowse, &DataSource::stateChanged, this, [this] {
        if (OnBrowseCount && Varnok.Active())
            OnBrowseCount(Varnok.RecordCount());
    });
    connect(&DSLibriEdit, &DataSource::dataChanged, this, [this](Field *field) {
        if (!field)
            followEditRow();
    });
    connect(&DSLibriEdit, &DataSource::stateChanged, this, [this] { ApplyLinkEditability(); });
    wireItemRules();
    wireLinkRules();
    wireLookupRules();
}

void TArc::followBrowseRow()
{
    if (!Varnok.Active() || Varnok.IsEmpty()) {
        m_lastBrowseId = -1;
        return;
    }
    if (!TLibri.Active())
        return;
    if (TLibri.Editing()) {
        leaveEditedItem();
        return;
    }
    // The editor goes wherever it is not on the highlighted row: commands that
    // write through the edit table (imports, bulk commands) leave it on
    // another item while the list stays on its row, and a re-opened catalogue
    // starts the edit table on its first stored row.
    const int id = idOf(Varnok);
    m_lastBrowseId = id;
    if (!TLibri.IsEmpty() && idOf(TLibri) == id)
        return;
    // An item stored by other means since the table was read: read it again.
    if (!TLibri.Locate(QStringLiteral("ID"), id)) {
        TLibri.Refresh();
        TLibri.Locate(QStringLiteral("ID"), id);
    }
}

void TArc::followEditRow()
{
    if (TAutoriLibri.Editing())
        quietly([this] { TAutoriLibri.Post(); });
    const QString filter = QStringLiteral("Libro = %1").arg(TLibri.Active() ? idOf(TLibri) : 0);
    for (SqlTable *t : {&TAutoriLibri, &TParoleLibri, &TLingueEX, &TLingueSubt, &TImmagini})
        t->SetFilter(filter);
    Timer1.stop();
    Timer1.start();
}

void TArc::leaveEditedItem()
{
    // The list moved while the item is being edited: save it (or drop an
    // unchanged edit) before the editor follows, as the navigator does, so the
    // list and the editor never show different items.
    const int target = idOf(Varnok);
    const int editedId = TLibri.IsEmpty() ? -1 : idOf(TLibri);
    if (target == editedId || m_leavingItem)
        return;
    ScopedMark leaving(m_leavingItem, true);
    try {
        if (TLibri.Modified() || TLibri.State() == DataSetState::Insert)
            TLibri.Post();
        else
            TLibri.Cancel();
    } catch (const std::exception &e) {
        // Not saved: the list goes back to the item the editor still holds.
        if (!dynamic_cast<const EAbort *>(&e))
            userDialogs().message(QStringLiteral("Attenzione:"), ErrorText(e), UserDialogs::Icon::Error);
        Varnok.Locate(QStringLiteral("ID"), editedId);
        m_lastBrowseId = editedId;
        return;
    }
    Varnok.Locate(QStringLiteral("ID"), target);
    m_leavingItem = false;
    followBrowseRow();
}

TArc::BrowseWindow TArc::browseWindowAroundCurrent()
{
    // Without a grid: ten rows either side of the current one stand for the screen.
    BrowseWindow w;
    if (!Varnok.Active() || Varnok.IsEmpty())
        return w;
    const int cur = Varnok.RecNo();
    Varnok.FetchTo(cur + 10);
    const int first = std::max(1, cur - 10);
    const int last = std::min(Varnok.FetchedCount(), cur + 10);
    for (int r = first; r <= last; ++r)
        Varnok.WithRecord(r, [&] { w.ids << idOf(Varnok); });
    w.current = cur - first;
    return w;
}

int TArc::computeNeighbour()
{
    const BrowseWindow w = VisibleBrowseRows ? VisibleBrowseRows() : browseWindowAroundCurrent();
    if (w.ids.isEmpty() || w.current < 0)
        return -1;
    int p = w.current + 1;
    if (!(p < w.ids.size() && p < Varnok.RecordCount()))
        p -= 2;
    for (int i = std::min<int>(p, int(w.ids.size()) - 1); i >= 0; --i)
        if (w.ids[i] > 0)
            return w.ids[i];
    return -1;
}

void TArc::wireItemRules()
{
    TLibri.BeforeInsert = [this](DataSet &) {
        try {
            CurrentItemId = nextItemNumber(1);
            PendingItemId = CurrentItemId;
            NewItemPending = true;
        } catch (const std::exception &) {
            // No new number: the insert goes on with the previous one and its save reports the clash.
        }
    };
    TLibri.OnNewRecord = [this](DataSet &ds) {
        ds.FieldByName(QStringLiteral("ID")).SetAsInteger(CurrentItemId);
        ds.FieldByName(QStringLiteral("LINGUA")).SetAsInteger(prefs().DefaultLingua);
        for (const char *zero : {"STATO", "ANTOLOGIA", "LETTO", "TIPO"})
            ds.FieldByName(QString::fromLatin1(zero)).SetAsInteger(0);
    };
    TLibri.BeforeEdit = [this](DataSet &ds) { CurrentItemId = idOf(ds); };
    TLibri.BeforePost = [this](DataSet &ds) {
        if (PostingAuthorLink)
            return;
        // An update of a row another desk deleted touches nothing: the save would be lost without a word.
        if (ds.State() == DataSetState::Edit && !itemStored(idOf(ds)))
            itemDeletedElsewhere(ds);
        Field &modified = ds.FieldByName(QStringLiteral("MODIFICATO"));
        if (!SuppressModifiedMark && (modified.IsNull() || modified.AsInteger() != 1))
            modified.SetAsInteger(1);
        ds.FieldByName(QStringLiteral("DATAMOD")).SetAsDate(appClock().today());
        NeighbourItemId = BulkUpdate ? -1 : computeNeighbour();
        m_numberRetries = 0;
    };
    TLibri.OnPostError = [this](DataSet &ds, const std::exception &e, DataAction &action) {
        const QString text = ErrorText(e);
        const bool locked = isLockConflict(text);
        if (ds.State() == DataSetState::Insert && text.contains(QStringLiteral("PK_LIBRI")) && m_numberRetries < 100) {
            // Another program took this number meanwhile: move on to the next free one.
            ++m_numberRetries;
            const int id = nextItemNumber(idOf(ds) + 1);
            ds.FieldByName(QStringLiteral("ID")).SetAsInteger(id);
            if (NewItemPending && PendingItemId == CurrentItemId)
                PendingItemId = id;
            CurrentItemId = id;
            action = DataAction::Retry;
        } else if (locked) {
            // The edit stays open so the user can save again once the other program lets go.
            showLockMessage();
            action = DataAction::Abort;
        }
    };
    TLibri.OnDeleteError = [](DataSet &, const std::exception &e, DataAction &action) {
        if (isLockConflict(ErrorText(e))) {
            showLockMessage();
            action = DataAction::Abort;
        }
    };
    TLibri.AfterPost = [this](DataSet &) {
        if (BulkUpdate || Duplicating || SuspendAfterPost || SuspendCommits)
            return;
        if (TAutoriLibri.Editing())
            TAutoriLibri.Post();
        TransFB.commitRetaining();
        NewItemPending = false;
        PendingItemId = -1;
        if (!SuppressModifiedMark && OnItemPosted)
            OnItemPosted(TLibri);
    };
    TLibri.AfterCancel = [this](DataSet &) {
        if (NewItemPending)
            dropPendingItem();
        NewItemPending = false;
        PendingItemId = -1;
    };
    TLibri.BeforeDelete = [this](DataSet &ds) {
        const int id = idOf(ds);
        if (Varnok.Active() && !Varnok.IsEmpty()) {
            // The browse list is frozen while its cursor looks at the neighbours.
            Varnok.DisableControls();
            const int here = Varnok.RecNo();
            Varnok.Next();
            if (Varnok.Eof()) {
                Varnok.Prior();
                if (Varnok.RecNo() == here)
                    Varnok.Prior();
            }
            AfterDeleteItemId = idOf(Varnok);
            Varnok.SetRecNo(here);
            Varnok.EnableControls();
        }
        if (idOf(ds) != id)
            Abort();
    };
    TLibri.AfterDelete = [this](DataSet &) {
        if (TransFB.isActive())
            TransFB.commitRetaining();
        NewItemPending = false;
        PendingItemId = -1;
        if (Varnok.Active()) {
            Varnok.Locate(QStringLiteral("ID"), AfterDeleteItemId);
            Varnok.Refresh();
        }
    };
}

bool TArc::itemStored(int id)
{
    fb::Statement st(TransFB, QStringLiteral("SELECT 1 FROM LIBRI WHERE ID = :ID"));
    st.setParam(QStringLiteral("ID"), id);
    st.open();
    const bool found = st.fetch();
    st.close();
    return found;
}

void TArc::itemDeletedElsewhere(DataSet &ds)
{
    const int id = idOf(ds);
    const QString gone = QStringLiteral("Il libro %1 è stato cancellato su un altro computer: le modifiche non "
                                        "sono state salvate.")
                             .arg(id);
    // Commands that walk many items report it as their error; nobody is there to answer.
    if (BulkUpdate || SuspendCommits)
        throw DataError(gone);
    // The edit stays open either way, so the user's text is never lost here.
    if (!userDialogs().question(QStringLiteral("Attenzione:"),
                                gone + QStringLiteral("\nVuoi salvarlo come nuovo libro?")))
        Abort();
    QList<QPair<QString, QVariant>> values;
    for (Field *f : ds.Fields())
        if (f->Kind() == FieldKind::Data && f->FieldName() != QLatin1String("ID"))
            values.append({f->FieldName(), f->AsVariant()});
    // The table is half-way through this save: the new item is stored once it has unwound.
    QMetaObject::invokeMethod(
        this, [this, values] { saveAsNewItem(values); }, Qt::QueuedConnection);
    Abort();
}

void TArc::saveAsNewItem(const QList<QPair<QString, QVariant>> &values)
{
    try {
        if (TLibri.Editing())
            TLibri.Cancel();
        TLibri.Append();
        for (const auto &[name, value] : values)
            TLibri.FieldByName(name).SetAsVariant(value);
        TLibri.Post();
    } catch (const EAbort &) {
        // Already reported by the rule that stopped it; the new item stays open in the editor.
    } catch (const std::exception &e) {
        userDialogs().message(QStringLiteral("Attenzione:"), ErrorText(e), UserDialogs::Icon::Error);
    }
}

int TArc::nextItemNumber(int atLeast)
{
    fb::Statement st(TransFB, QStringLiteral("SELECT MAX(ID) FROM LIBRI"));
    st.open();
    const int highest = st.fetch() && !st.isNull(0) ? st.value(0).toInt() : 0;
    return std::max(highest + 1, atLeast);
}

void TArc::commitAfterSave()
{
    if (!SuspendCommits && !NewItemPending)
        TransFB.commitRetaining();
}

void TArc::dropPendingItem()
{
    // Nothing was committed since the insert began: rolling back removes the
    // placeholder with every row saved for it, and nothing else of the user's.
    const int pending = PendingItemId;
    NewItemPending = false;
    PendingItemId = -1;
    if (TransFB.isActive())
        TransFB.rollbackRetaining();
    if (pending > 0) {
        // A command may have committed it meanwhile: remove that row only, by its number.
        fb::Statement st(TransFB, QStringLiteral("DELETE FROM LIBRI WHERE ID = :ID"));
        st.setParam(QStringLiteral("ID"), pending);
        st.execute();
        TransFB.commitRetaining();
    }
    for (DataSet *ds : CatalogueDataSets())
        if (ds != &Varnok && ds->Active() && ds->State() == DataSetState::Browse)
            ds->Refresh();
    // The editor goes back to the browse list's row.
    if (TLibri.Active() && Varnok.Active() && !Varnok.IsEmpty())
        TLibri.Locate(QStringLiteral("ID"), idOf(Varnok));
}

bool TArc::SettleItemEdit()
{
    if (!TLibri.Active() || !TLibri.Editing()) {
        if (NewItemPending)
            dropPendingItem();
        return true;
    }
    if (NewItemPending) {
        TLibri.Cancel();
        return true;
    }
    if (!TLibri.Modified()) {
        TLibri.Cancel();
        return true;
    }
    if (!userDialogs().question(QStringLiteral("Attenzione:"),
                                QStringLiteral("Salvare le modifiche al libro corrente?"))) {
        TLibri.Cancel();
        return true;
    }
    try {
        TLibri.Post();
        return true;
    } catch (const EAbort &) {
        return false;
    } catch (const std::exception &e) {
        userDialogs().message(QStringLiteral("Attenzione:"), ErrorText(e), UserDialogs::Icon::Error);
        return false;
    }
}

void TArc::MarkItemChanged()
{
    quietly([this] {
        Field &modified = TLibri.FieldByName(QStringLiteral("MODIFICATO"));
        if (!modified.IsNull() && modified.AsInteger() == 1)
            return;
        if (!TLibri.Editing())
            TLibri.Edit();
        modified.SetAsInteger(1);
    });
}

void TArc::RelocateBrowseAfterSave()
{
    // Only the saved item can have moved, come or gone: the list is not read again.
    Varnok.RefreshKey(CurrentItemId);
    if (!Varnok.IsEmpty() && idOf(Varnok) == CurrentItemId)
        return;
    if (!Varnok.Locate(QStringLiteral("ID"), CurrentItemId))
        Varnok.Locate(QStringLiteral("ID"), NeighbourItemId);
}

void TArc::ApplyLinkEditability()
{
    // With AutoEdit the links are always editable (also after it was turned on).
    const bool isEditing = prefs().AutoEdit || TLibri.Editing();
    for (SqlTable *t : {&TAutoriLibri, &TParoleLibri, &TLingueEX, &TLingueSubt})
        t->SetReadOnly(!isEditing);
    if (OnLinkGridsEditability)
        OnLinkGridsEditability(isEditing);
}

void TArc::wireLinkRules()
{
    TAutoriLibri.OnNewRecord = [this](DataSet &ds) {
        ds.FieldByName(QStringLiteral("LIBRO")).SetAsInteger(idOf(TLibri));
    };
    TAutoriLibri.BeforePost = [this](DataSet &ds) {
        ScopedMark posting(PostingAuthorLink, true);
        if (!SuppressModifiedMark) {
            quietly([&] {
                if (TLibri.Active() && !TLibri.IsEmpty() && idOf(TLibri) == CurrentItemId) {
                    MarkItemChanged();
                } else {
                    // Another item's link: mark that item changed directly.
                    fb::Statement st(TransFB, QStringLiteral("UPDATE LIBRI SET MODIFICATO = 1 WHERE ID = :ID AND "
                                                             "MODIFICATO IS DISTINCT FROM 1"));
                    st.setParam(QStringLiteral("ID"), ds.FieldByName(QStringLiteral("LIBRO")).AsInteger());
                    st.execute();
                }
            });
        }
    };
    TAutoriLibri.AfterPost = [this](DataSet &) { commitAfterSave(); };
    TAutoriLibri.AfterDelete = [this](DataSet &) {
        if (!SuppressModifiedMark)
            MarkItemChanged();
    };

    for (SqlTable *t : {&TParoleLibri, &TLingueEX, &TLingueSubt, &TImmagini}) {
        t->OnNewRecord = [this](DataSet &ds) { ds.FieldByName(QStringLiteral("LIBRO")).SetAsInteger(idOf(TLibri)); };
        t->AfterPost = [this, t](DataSet &) {
            commitAfterSave();
            t->Refresh();
        };
    }
    TImmagini.BeforePost = [](DataSet &ds) { ds.FieldByName(QStringLiteral("MODIFICATO")).SetAsInteger(1); };
    TImmagini.AfterDelete = [this](DataSet &) {
        if (OnImagesRefresh)
            OnImagesRefresh();
    };
}

void TArc::refusedDelete(DataSet &ds)
{
    ds.OnDeleteError = [](DataSet &, const std::exception &e, DataAction &action) {
        if (ErrorText(e).contains(QStringLiteral("violation of FOREIGN KEY constraint"))) {
            userDialogs().message(QStringLiteral("Attenzione:"),
                                  QStringLiteral("Non puoi cancellare un valore in uso!"), UserDialogs::Icon::Warning);
            action = DataAction::Abort;
        }
    };
}

void TArc::wireLookupRules()
{
    const auto markChanged = [](DataSet &ds) { ds.FieldByName(QStringLiteral("MODIFICATO")).SetAsInteger(1); };
    const struct
    {
        SqlTable *table;
        bool mark;
        QList<SqlTable *> reread;
    } rules[] = {
        {&TAutori, true, {&TAutoriAux, &TAutori}},
        {&TEditori, true, {&TEditori, &TEditoriAux}},
        {&TCollane, true, {&TCollane, &TCollaneAux}},
        {&TCategorie, true, {&TCategorie, &TCategorieAux}},
        {&TLingue, true, {&TLingue}},
        {&TFormati, false, {&TFormati, &TFormatiAux}},
        {&TSupporti, false, {&TSupporti, &TSupportiAux}},
        {&TTipoAudio, false, {&TTipoAudio, &TTipoAudioAux}},
        {&TParole, false, {&TParole}},
    };
    for (const auto &r : rules) {
        if (r.mark)
            r.table->BeforePost = markChanged;
        const QList<SqlTable *> reread = r.reread;
        r.table->AfterPost = [this, reread](DataSet &) {
            commitAfterSave();
            for (SqlTable *t : reread)
                if (t->Active())
                    t->Refresh();
        };
    }
    for (SqlTable *t : {&TCategorie, &TCollane, &TEditori, &TLingue, &TAutori, &TAutoriLibri, &TParole, &TFormati,
                        &TSupporti, &TTipoAudio, &TTipoAut})
        refusedDelete(*t);
    // A keyword filter finds one word: no blank word, no second spelling of a word already listed.
    TParole.BeforePost = [this](DataSet &ds) {
        Field &word = ds.FieldByName(QStringLiteral("PAROLA"));
        const QString text = word.AsString().trimmed();
        if (text.isEmpty())
            throw DataError(QStringLiteral("Una parola chiave vuota non si può aggiungere."));
        if (text != word.AsString())
            word.SetAsString(text);
        const Field &id = ds.FieldByName(QStringLiteral("ID"));
        fb::Statement st(TransFB, QStringLiteral("SELECT PAROLA FROM PAROLE WHERE UPPER(TRIM(PAROLA)) = UPPER(:W) "
                                                 "AND ID IS DISTINCT FROM :ID"));
        st.setParam(QStringLiteral("W"), text);
        st.setParam(QStringLiteral("ID"), id.IsNull() ? QVariant() : QVariant(id.AsInteger()));
        st.open();
        const QString existing = st.fetch() ? st.value(0).toString().trimmed() : QString();
        st.close();
        if (!existing.isEmpty())
            throw DataError(QStringLiteral("La parola chiave \"%1\" c'è già.").arg(existing));
    };
}
