/*
 * Edits the image rows of the item being edited through the data module's TImmagini table, and
 * finds the rows of any item that name a file through statements on the same transaction. Each row
 * edit locates the row by ID, writes and posts. The row edits catch their failures, cancel any
 * edit they started, and report false or -1. Stored paths are written relative to the covers
 * folder and compared by file identity, so two spellings of one file match.
 */
#include "catalogue/CoverImages.h"

#include "catalogue/CoverPaths.h"
#include "catalogue/DataModule.h"
#include "catalogue/fb/FbStatement.h"
#include "core/Config.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString kId = QStringLiteral("ID");
const QString kPath = QStringLiteral("PATH");
const QString kKind = QStringLiteral("TIPO");

// Runs after a failed write; a cancel that throws too is swallowed, so the caller's own false or
// -1 stands.
void cancelEdit(DataSet &ds)
{
    try {
        if (ds.Editing())
            ds.Cancel();
    } catch (...) {
        // The row stays as the catalogue has it; nothing more to undo.
    }
}

} // namespace

CoverImages::CoverImages(TArc &arc) : m_arc(arc) {}

QStringList CoverImages::KindTexts()
{
    return {QStringLiteral("Prima di Copertina"), QStringLiteral("Altre copertine"), QStringLiteral("Interno"),
            QStringLiteral("Varie")};
}

QString CoverImages::KindText(int kind)
{
    const QStringList texts = KindTexts();
    return kind >= 0 && kind < texts.size() ? texts.at(kind) : QString();
}

QList<CoverImages::Row> CoverImages::Rows() const
{
    QList<Row> rows;
    SqlTable &t = m_arc.TImmagini;
    if (!t.Active())
        return rows;
    // 0 stands for an empty table, where there is no row to go back to.
    const int at = t.IsEmpty() ? 0 : t.RecNo();
    for (t.First(); !t.Eof(); t.Next()) {
        const Field &kind = t.FieldByName(kKind);
        rows.append(Row{t.FieldByName(kId).AsInteger(), t.FieldByName(kPath).AsString(),
                        kind.IsNull() ? -1 : kind.AsInteger()});
    }
    if (at > 0)
        t.SetRecNo(at);
    // Sorted by ID whatever order the table reads in; the stable sort keeps equal IDs in the order
    // read.
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.id < b.id; });
    return rows;
}

bool CoverImages::locate(int imageId) const
{
    SqlTable &t = m_arc.TImmagini;
    return t.Active() && t.Locate(kId, imageId);
}

int CoverImages::AddImage(const QString &file)
{
    SqlTable &t = m_arc.TImmagini;
    try {
        if (!t.Active())
            t.Open();
        // Checked before Append, since the new row itself makes the table non-empty: the first
        // image becomes the front cover, later ones other covers.
        const bool hadImages = !t.IsEmpty();
        t.Append();
        // Stored relative to the covers folder when the file lies inside it, else as given.
        t.FieldByName(kPath).SetAsString(CoverRelativePath(file));
        t.FieldByName(kKind).SetAsInteger(hadImages ? OtherCover : FrontCover);
        t.Post();
        // The table rereads its row after writing, so the ID given by the key generator can be
        // read here.
        const int id = t.FieldByName(kId).AsInteger();
        return id;
    } catch (...) {
        // No message: the row is dropped and the caller reports nothing added.
        cancelEdit(t);
        return -1;
    }
}

bool CoverImages::SetKind(int imageId, int kind)
{
    SqlTable &t = m_arc.TImmagini;
    try {
        if (!locate(imageId))
            return false;
        // The IsNull test makes a row without a kind get written even when its value reads equal
        // to KIND.
        if (t.FieldByName(kKind).AsInteger() != kind || t.FieldByName(kKind).IsNull()) {
            // The former front cover, found before this row's save moves the cursor.
            int former = -1;
            // Only a new front cover has a former one to demote; Rows() walks the table, so it
            // runs before the row is located again.
            if (kind == FrontCover)
                for (const Row &r : Rows())
                    if (r.id != imageId && r.kind == FrontCover) {
                        former = r.id;
                        break;
                    }
            // Rows() left the cursor elsewhere; the edit must start on IMAGEID's row.
            locate(imageId);
            t.Edit();
            t.FieldByName(kKind).SetAsInteger(kind);
            t.Post();
            // Demoted after the new front cover is saved; if this write fails, the new one stays
            // saved and false is returned.
            if (former >= 0 && locate(former)) {
                t.Edit();
                t.FieldByName(kKind).SetAsInteger(OtherCover);
                t.Post();
            }
        }
    } catch (...) {
        // No message: the row keeps what is stored.
        cancelEdit(t);
        return false;
    }
    // Reached also when the row already had KIND, so the item is marked changed either way.
    m_arc.MarkItemChanged();
    return true;
}

bool CoverImages::Delete(int imageId)
{
    SqlTable &t = m_arc.TImmagini;
    try {
        if (!locate(imageId))
            return false;
        // Only deleting a front cover marks the item changed.
        if (t.FieldByName(kKind).AsInteger() == FrontCover)
            m_arc.MarkItemChanged();
        // The delete acts on the cursor row, so the row is located again right before it.
        locate(imageId);
        t.Delete();
        return true;
    } catch (...) {
        // The row stays; the caller rebuilds the strip from what is stored.
        return false;
    }
}

int CoverImages::currentItem() const
{
    SqlTable &item = m_arc.TLibri;
    return item.Active() && !item.IsEmpty() ? item.FieldByName(kId).AsInteger() : -1;
}

QList<CoverImages::Use> CoverImages::uses(const QString &file) const
{
    QList<Use> found;
    if (file.isEmpty())
        return found;
    // Stored paths hold the file's name, with or without its extension: the
    // engine narrows the rows down, the file system decides.
    fb::Statement st(m_arc.TransFB, QStringLiteral("SELECT I.ID, I.LIBRO, I.PATH, L.TITOLO FROM IMMAGINI I "
                                                   "JOIN LIBRI L ON L.ID = I.LIBRO "
                                                   "WHERE I.PATH CONTAINING :NAME ORDER BY I.LIBRO, I.ID"));
    // Example: for ".../covers/a/pic.jpg" the engine returns rows whose PATH contains "pic" in any
    // letter case, as CONTAINING matches, such as "a/pic" or "picnic.jpg"; the identity check
    // below keeps only the real matches.
    st.setParam(QStringLiteral("NAME"), QFileInfo(file).completeBaseName());
    st.open();
    const QString covers = prefs().CopertinePathAbs;
    while (st.fetch()) {
        const QString stored = st.value(2).toString();
        // The stored path is made a file path as CoverLocalPath does, whether or not that file
        // exists; SameCoverFile then compares the two files.
        bool names = SameCoverFile(CoverLocalPath(stored, covers), file);
        // Older rows hold "/name" under a folder text without its separator.
        if (!names && stored.startsWith(QLatin1Char('/')) && !covers.isEmpty())
            names = SameCoverFile(CoverLocalPath(covers + stored, QString()), file);
        if (names)
            found.append(Use{st.value(0).toInt(), st.value(1).toInt(), st.value(3).toString()});
    }
    return found;
}

QList<CoverImages::Use> CoverImages::OtherUses(const QString &file) const
{
    QList<Use> others = uses(file);
    const int current = currentItem();
    // With no item being edited, current is -1 and no row is removed.
    others.removeIf([current](const Use &u) { return u.itemId == current; });
    return others;
}

QString CoverImages::PathTooLongText(const QString &file)
{
    return QStringLiteral("Il percorso %1 è troppo lungo: l'archivio ne conserva al massimo %2 caratteri. "
                          "Scegliere un nome più corto o una cartella dentro la cartella delle copertine.")
        .arg(QDir::toNativeSeparators(file))
        .arg(MaxPathLength);
}

QString CoverImages::UsesText(const QString &file, const QList<Use> &uses)
{
    if (uses.isEmpty())
        return {};
    QStringList items;
    for (const Use &u : uses) {
        // One text per item: an item with two rows naming FILE is listed once.
        const QString item = QStringLiteral("%1 \"%2\"").arg(u.itemId).arg(u.title);
        if (!items.contains(item))
            items << item;
    }
    const QString name = QDir::toNativeSeparators(file);
    // One item gives the singular sentence; several give the plural, with the items joined by
    // commas.
    return items.size() == 1 ? QStringLiteral("Il file %1 è già l'immagine del libro %2.").arg(name, items.first())
                             : QStringLiteral("Il file %1 è già l'immagine dei libri %2.")
                                   .arg(name, items.join(QStringLiteral(", ")));
}

void CoverImages::MarkUsersChanged(const QString &file)
{
    const QList<Use> all = uses(file);
    const int current = currentItem();
    for (const Use &u : all) {
        // The item being edited is marked through MarkItemChanged instead of an UPDATE on its row.
        if (u.itemId == current) {
            m_arc.MarkItemChanged();
            continue;
        }
        fb::Statement item(m_arc.TransFB, QStringLiteral("UPDATE LIBRI SET MODIFICATO = 1 WHERE ID = :ID"));
        item.setParam(QStringLiteral("ID"), u.itemId);
        item.execute();
    }
    // Every image row naming FILE is marked, the current item's included.
    for (const Use &u : all) {
        fb::Statement image(m_arc.TransFB, QStringLiteral("UPDATE IMMAGINI SET MODIFICATO = 1 WHERE ID = :ID"));
        image.setParam(QStringLiteral("ID"), u.imageId);
        image.execute();
    }
    // Committed only when something was marked and neither SuspendCommits nor NewItemPending
    // holds; commitRetaining keeps the transaction, and so the open tables, running.
    if (!all.isEmpty() && !m_arc.SuspendCommits && !m_arc.NewItemPending)
        m_arc.TransFB.commitRetaining();
    SqlTable &t = m_arc.TImmagini;
    // Refreshed so the shown rows carry the new marks; skipped while a row is being edited.
    if (!all.isEmpty() && t.Active() && !t.Editing())
        t.Refresh();
}
