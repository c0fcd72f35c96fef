/*
 * Runs one synchronisation. Run builds the kind filter and sets the mode flags, then hands
 * single-item operations to SyncSingleItem. Every other operation goes through runSteps. That path
 * first propagates lookup changes in the local database, then connects and fills the work list
 * from uc_products. One branch marks actions on the list: missing covers, discounts, delete-all,
 * or the comparison. Then dispatch walks the list and publishes or withdraws each product. An
 * abort request is honoured at checkAbort by throwing SyncAbort, which Run's handler catches.
 * finish then closes the session and re-enables the window's commands.
 */
#include "sync/engine/SyncEngine.h"

#include "catalogue/DataModule.h"
#include "catalogue/data/Script.h"
#include "core/Config.h"
#include "core/ScopedValue.h"
#include "sync/remote/ShopContract.h"

// Context is declared first, so it is built before any of the parts that receive it.
SyncEngine::SyncEngine(TArc &arc, Preferences &prefs)
    : Context(arc, prefs), Items(Context, Images), Images(Context), Cleanup(Context), Discounts(Context)
{}

// The sub-select's INNER JOIN on AUTORI keeps only items that have at least one author row. Flags
// are cleared after the items are marked, so a lookup change marks its items once.
QString SyncEngine::ChangePropagationScript()
{
    return QStringLiteral("UPDATE LIBRI SET MODIFICATO = 1\n"
                          "WHERE LIBRI.ID IN (\n"
                          "  SELECT DISTINCT LIBRI.ID\n"
                          "  FROM LIBRI\n"
                          "     LEFT OUTER JOIN EDITORI ON (LIBRI.EDITORE = EDITORI.ID)\n"
                          "     LEFT OUTER JOIN CATEGORIE ON (LIBRI.CATEGORIA = CATEGORIE.ID)\n"
                          "     LEFT OUTER JOIN COLLANE ON (LIBRI.COLLANA = COLLANE.ID)\n"
                          "     LEFT OUTER JOIN LINGUE ON (LIBRI.LINGUA = LINGUE.ID)\n"
                          "     LEFT OUTER JOIN AUTORILIBRI ON (LIBRI.ID = AUTORILIBRI.LIBRO)\n"
                          "     LEFT OUTER JOIN IMMAGINI ON (LIBRI.ID = IMMAGINI.LIBRO)\n"
                          "     INNER JOIN AUTORI ON (AUTORILIBRI.AUTORE = AUTORI.ID)\n"
                          "  WHERE CATEGORIE.MODIFICATO = 1 OR\n"
                          "      EDITORI.MODIFICATO = 1 OR\n"
                          "      COLLANE.MODIFICATO = 1 OR\n"
                          "      LINGUE.MODIFICATO = 1 OR\n"
                          "      AUTORI.MODIFICATO = 1 OR\n"
                          "      IMMAGINI.MODIFICATO = 1\n"
                          ");\n"
                          "UPDATE AUTORI SET MODIFICATO = 0;\n"
                          "UPDATE EDITORI SET MODIFICATO = 0;\n"
                          "UPDATE CATEGORIE SET MODIFICATO = 0;\n"
                          "UPDATE COLLANE SET MODIFICATO = 0;\n"
                          "UPDATE LINGUE SET MODIFICATO = 0;\n"
                          "UPDATE IMMAGINI SET MODIFICATO = 0;\n"
                          "COMMIT;");
}

void SyncEngine::ApplyOperation()
{
    // Operation 0 (nothing chosen) or any value past Count becomes 1, so the first entry's flags
    // apply.
    if (Operation < 1 || Operation > SyncOperations::Count)
        Operation = 1;
    SyncOperations::Apply(Operation, Context.Flags);
    if (Context.ProgressBar1)
        Context.ProgressBar1->setPosition(0);
}

// For example, kinds 0, 2 and 5 give "Tipo IN (0, 2, 5)", and kind 3 alone gives "Tipo = 3". All
// eight, or none, give an empty filter.
QString SyncEngine::KindFilterFor(const std::array<bool, 8> &kinds)
{
    QStringList codes;
    for (int i = 0; i < 8; ++i)
        if (kinds[size_t(i)])
            codes.append(QString::number(i));
    if (codes.size() == 8 || codes.isEmpty())
        return {};
    if (codes.size() == 1)
        return QStringLiteral("Tipo = ") + codes.first();
    return QStringLiteral("Tipo IN (") + codes.join(QStringLiteral(", ")) + QLatin1Char(')');
}

bool SyncEngine::BuildKindFilter()
{
    KindFilter = KindFilterFor(Kinds);
    const bool any = std::find(Kinds.begin(), Kinds.end(), true) != Kinds.end();
    // With no kind ticked only the single-item operations may run, since they ignore the filter.
    return any || SyncOperations::IsSingle(Operation);
}

void SyncEngine::setCommands(bool enabled)
{
    if (EnableCommands)
        EnableCommands(enabled);
}

void SyncEngine::checkAbort() const
{
    if (Context.AbortRequested)
        throw SyncAbort();
}

bool SyncEngine::Run()
{
    // A blocked start still returns true, because false is kept for runs stopped by an error.
    if (!BuildKindFilter())
        return true;
    // Operation 0 logs the first entry's text, matching ApplyOperation's fallback.
    Context.Log(SyncOperations::Text(Operation < 1 ? 1 : Operation));
    ApplyOperation();
    // The single-item path returns before the guards below and sets up its own.
    if (Context.Flags.SingleBook)
        return SyncSingleItem();

    ScopedMark suppress(Context.Arc.SuppressModifiedMark, true);
    // The item table moves through every item: its controls (and the data
    // module's following of the edited row) rest meanwhile, as in the window.
    ControlsDisabled frozen(Context.Arc.TLibri);
    setCommands(false);
    // The flag is cleared here, so an abort asked for before the run does not stop it.
    Context.AbortRequested = false;
    m_counts = Counts();
    bool ok = true;
    try {
        // Every exception, including the SyncAbort raised after a failed connection, ends in the
        // "Sync" message box; finish runs either way.
        runSteps();
    } catch (const std::exception &e) {
        ok = false;
        Context.Message(QStringLiteral("Sync"), SyncContext::ErrorText(e));
    }
    finish(true);
    return ok;
}

void SyncEngine::runSteps()
{
    SyncContext &c = Context;
    if (c.ClearLog)
        c.ClearLog();
    // Runs inside the local transaction; commitRetaining commits without closing the open
    // datasets.
    Script propagation(&c.Arc.TransFB, ChangePropagationScript());
    propagation.Execute();
    c.Arc.TransFB.commitRetaining();
    // The comparison must see the flags the script has just set.
    if (c.Arc.TLibri.Active())
        c.Arc.TLibri.Refresh();

    // With Debug on, the FTP traffic log is written to the program folder. A failure has already
    // been shown, and the throw only ends the run.
    if (!c.InitConnections(c.Debug ? c.ProgramFolder : QString()))
        throw SyncAbort();
    c.Log(QStringLiteral("Apertura database remoto"));
    if (!c.OpenRemoteTables())
        throw SyncAbort();

    // Four phase steps: the list filled, the comparison, and the start and end of dispatch; the
    // other branches step three times.
    if (c.ProgressBar1)
        c.ProgressBar1->reset(4);
    c.vtProduct.Fill(c.Session.Table(QStringLiteral("uc_products")));
    c.StepBar1();

    if (Operation == SyncOperations::MissingCovers) {
        Cleanup.SearchMissingCovers();
    } else if (Operation == SyncOperations::DiscountsOnly) {
        Discounts.PublishDiscounts();
    } else if (Operation == SyncOperations::DeleteAll) {
        MemTable &list = c.vtProduct.Table();
        // One item-bar step per ten products, rounded up: 25 products give a maximum of 3.
        c.ResetBar2((c.vtProduct.Count() + 9) / 10);
        int n = 0;
        for (list.First(); !list.Eof(); list.Next()) {
            c.vtProduct.SetAction(WorkList::Delete);
            ++n;
            if (n % 10 == 0)
                c.StepBar2();
            if (n % 200 == 0)
                c.PumpEvents();
        }
        m_counts.deleted = n;
        c.Log(QString::asprintf("Cancella: %d", n));
    } else {
        compare();
    }
    // Every branch ends here, so the actions just marked are carried out in the same run.
    dispatch();
}

void SyncEngine::compare()
{
    SyncContext &c = Context;
    SqlTable &items = c.Arc.TLibri;
    MemTable &list = c.vtProduct.Table();

    // Withdrawals: products whose item is gone or no longer for sale.
    c.Log(QStringLiteral("Confronto database"));
    c.ResetBar2((c.vtProduct.Count() + 9) / 10);
    // The withdrawal pass sees every item, not only the chosen kinds.
    items.SetFilter(QString());
    if (!items.Active())
        items.Open();
    // One pass over each side with hashed look-ups keeps the comparison linear.
    QHash<qint64, int> states;
    states.reserve(items.RecordCount());
    {
        const Field &idField = items.FieldByName(QStringLiteral("ID"));
        const Field &stateField = items.FieldByName(QStringLiteral("STATO"));
        for (items.First(); !items.Eof(); items.Next())
            states.insert(idField.AsLargeInt(), stateField.AsInteger());
    }
    int n = 0;
    for (list.First(); !list.Eof(); list.Next()) {
        // A product whose code holds no item ID throws, which stops the whole run through Run's
        // handler.
        const qint64 id = SyncContext::ItemIdOf(c.vtProduct.Model());
        const auto state = states.constFind(id);
        // A product is withdrawn when its item is gone or no longer publishable, for example state
        // 1 with PrenotatiSito off.
        const bool keep = state != states.constEnd() && c.Publishable(*state);
        if (!keep) {
            c.vtProduct.SetAction(WorkList::Delete);
            ++m_counts.deleted;
        }
        ++n;
        if (n % 10 == 0)
            c.StepBar2();
        if (n % 200 == 0)
            c.PumpEvents();
    }
    c.StepBar1();
    c.PumpEvents();
    checkAbort();

    // New and changed items of the chosen kinds.
    items.SetFilter(KindFilter);
    c.ResetBar2(items.RecordCount());
    // New products join the list after the pass: appending while looking up
    // would make every look-up re-index the list.
    QStringList added;
    for (items.First(); !items.Eof(); items.Next()) {
        const int id = items.FieldByName(QStringLiteral("ID")).AsInteger();
        // Locate makes the found product the list's current row, so Action and SetAction below act
        // on it.
        if (c.vtProduct.Locate(ShopContract::ProductModel(id))) {
            const Field &flag = items.FieldByName(QStringLiteral("MODIFICATO"));
            // A product already marked for withdrawal, or one whose MODIFICATO is null or 0,
            // counts as up to date.
            if (c.vtProduct.Action() == WorkList::None && !flag.IsNull() && flag.AsInteger() > 0) {
                c.vtProduct.SetAction(WorkList::Update);
                ++m_counts.changed;
            } else {
                ++m_counts.upToDate;
            }
        } else if (c.Publishable(items.FieldByName(QStringLiteral("STATO")).AsInteger())) {
            added.append(ShopContract::ProductModel(id));
            ++m_counts.added;
        }
        c.StepBar2();
        // Without a second bar the position stays 0, so events are pumped after every item.
        if (c.Bar2Position() % 100 == 0)
            c.PumpEvents();
        checkAbort();
    }
    for (const QString &model : std::as_const(added))
        c.vtProduct.AppendNew(model, WorkList::Insert);

    items.SetFilter(QString());
    // For example, 100 rows including 5 new ones, with 3 marked for withdrawal, give a total of
    // 97.
    m_counts.total = c.vtProduct.Count() - m_counts.deleted;
    c.Log(QString::asprintf("OK      : %d", m_counts.upToDate));
    c.Log(QString::asprintf("Modifica: %d", m_counts.changed));
    c.Log(QString::asprintf("Nuovi:    %d", m_counts.added));
    c.Log(QString::asprintf("Cancella: %d", m_counts.deleted));
    c.Log(QString::asprintf("Totale:  %d", m_counts.total));
    c.Log(QString());
}

void SyncEngine::dispatch()
{
    SyncContext &c = Context;
    SqlTable &items = c.Arc.TLibri;
    MemTable &list = c.vtProduct.Table();

    c.StepBar1();
    c.Log(QStringLiteral("Aggiornamento dati"));
    c.ResetBar2(c.vtProduct.Count());
    if (!items.Active())
        items.Open();
    // Every row cached lets the look-ups below use the hash index.
    items.FetchAll();
    // With discounts only, the walk starts at the last row, and Next then reaches the end. Only
    // that row is visited.
    if (Operation == SyncOperations::DiscountsOnly)
        list.Last();
    else
        list.First();
    while (list.Active() && !list.Eof() && !list.IsEmpty()) {
        const QString model = c.vtProduct.Model();
        const qint64 id = SyncContext::ItemIdOf(model);
        int action = c.vtProduct.Action();
        // ForceAll turns untouched products into updates; rows marked Insert or Delete keep their
        // action.
        if (c.Flags.ForceAll && action == WorkList::None)
            action = WorkList::Update;
        if (action == WorkList::Update || action == WorkList::Insert) {
            // The item row must exist before publishing; a missing one is logged with its code and
            // counted as failed.
            if (!items.Locate(QStringLiteral("ID"), id)) {
                c.Log(QStringLiteral("Errore: ") + model);
                ++m_counts.failed;
            } else if (!Items.PublishItem(int(id), action)) {
                ++m_counts.failed;
            }
        } else if (action == WorkList::Delete) {
            if (!Items.DeleteProduct(int(id)))
                ++m_counts.failed;
            else if (c.Debug)
                c.Log(QStringLiteral("%1 - cancellato").arg(id));
        }
        c.StepBar2();
        // Events are pumped, and the caption is set, when the item ID is a multiple of ten, not on
        // every tenth row.
        if (id % 10 == 0) {
            if (c.Debug && c.SetCaption)
                c.SetCaption(QStringLiteral("Sincronizzazione remota - %1").arg(id));
            c.PumpEvents();
        }
        // The abort is checked only between products, so the one in progress always completes.
        checkAbort();
        list.Next();
    }
    c.StepBar1();
    c.Log(QStringLiteral("Sincronizzazione terminata."));
}

void SyncEngine::finish(bool touchFilter)
{
    SyncContext &c = Context;
    c.Log(QStringLiteral("Fine: ") + SyncContext::TimeText());
    if (touchFilter) {
        // A failure to clear the filter is only logged, so the commands are still re-enabled and
        // the session still closed.
        try {
            c.Arc.TLibri.SetFilter(QString());
        } catch (const std::exception &e) {
            c.Log(SyncContext::ErrorText(e));
        }
    }
    setCommands(true);
    c.Session.Close();
    // The traffic log ("Debug") belongs to one run.
    FtpSettings plain = c.Session.Ftp().settings();
    plain.logFolder.clear();
    c.Session.Ftp().setSettings(plain);
}

bool SyncEngine::SyncSingleItem()
{
    SyncContext &c = Context;
    ScopedMark suppress(c.Arc.SuppressModifiedMark, true);
    // The item table moves through every item: its controls (and the data
    // module's following of the edited row) rest meanwhile, as in the window.
    ControlsDisabled frozen(c.Arc.TLibri);
    bool ok = true;
    m_counts = Counts();
    try {
        // Text that is not an integer throws and shows as "Sync.Single".
        const qint64 id = SyncContext::ToInteger(SingleText);
        SqlTable &items = c.Arc.TLibri;
        // Clearing the filter lets an item outside the chosen kinds be found.
        if (!items.Filter().isEmpty())
            items.SetFilter(QString());
        if (!items.Active())
            items.Open();
        // An unknown item returns before any connection is made and before the commands are
        // switched off.
        if (!items.Locate(QStringLiteral("ID"), id)) {
            c.Log(QStringLiteral("Il libro non esiste: ") + SingleText);
            m_counts.failed = 1;
            return true;
        }
        setCommands(false);
        c.AbortRequested = false;
        if (!c.InitConnections(c.Debug ? c.ProgramFolder : QString()) || !c.OpenRemoteTables())
            throw SyncAbort();
        bool published = false;
        // The delete-and-insert operation ignores the deletion's result. The item row is located
        // again before the insert.
        if (c.Flags.ForceAll) {
            Items.DeleteProduct(int(id));
            items.Locate(QStringLiteral("ID"), id);
            published = Items.PublishItem(int(id), ItemPublisher::Insert);
        } else {
            // Otherwise the mirror of uc_products decides: a product with the item's code is
            // updated, and an absent one is inserted.
            const bool exists = c.Session.Table(QStringLiteral("uc_products"))
                                    .locate({{QStringLiteral("model"), ShopContract::ProductModel(id)}}) >= 0;
            published = Items.PublishItem(int(id), exists ? ItemPublisher::Update : ItemPublisher::Insert);
        }
        if (!published)
            m_counts.failed = 1;
        c.Log(QStringLiteral("Libro: ") + SingleText);
        c.Log(QStringLiteral("Sincronizzazione terminata."));
    } catch (const std::exception &e) {
        ok = false;
        c.Message(QStringLiteral("Sync.Single"), SyncContext::ErrorText(e));
    }
    // false leaves the item table's filter as this method set it.
    finish(false);
    return ok;
}
