#include "catalogue/CoverImages.h"

#include "catalogue/CoverPaths.h"
#include "catalogue/DataModule.h"

#include <algorithm>

namespace {

const QString kId = QStringLiteral("ID");
const QString kPath = QStringLiteral("PATH");
const QString kKind = QStringLiteral("TIPO");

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
    const int at = t.IsEmpty() ? 0 : t.RecNo();
    for (t.First(); !t.Eof(); t.Next()) {
        const Field &kind = t.FieldByName(kKind);
        rows.append(Row{t.FieldByName(kId).AsInteger(), t.FieldByName(kPath).AsString(),
                        kind.IsNull() ? -1 : kind.AsInteger()});
    }
    if (at > 0)
        t.SetRecNo(at);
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
        const bool hadImages = !t.IsEmpty();
        t.Append();
        t.FieldByName(kPath).SetAsString(CoverRelativePath(file));
        t.FieldByName(kKind).SetAsInteger(hadImages ? OtherCover : FrontCover);
        t.Post();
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
        if (t.FieldByName(kKind).AsInteger() != kind || t.FieldByName(kKind).IsNull()) {
            // The former front cover, found before this row's save moves the cursor.
            int former = -1;
            if (kind == FrontCover)
                for (const Row &r : Rows())
                    if (r.id != imageId && r.kind == FrontCover) {
                        former = r.id;
                        break;
                    }
            locate(imageId);
            t.Edit();
            t.FieldByName(kKind).SetAsInteger(kind);
            t.Post();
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
    m_arc.MarkItemChanged();
    return true;
}

bool CoverImages::Delete(int imageId)
{
    SqlTable &t = m_arc.TImmagini;
    try {
        if (!locate(imageId))
            return false;
        if (t.FieldByName(kKind).AsInteger() == FrontCover)
            m_arc.MarkItemChanged();
        locate(imageId);
        t.Delete();
        return true;
    } catch (...) {
        // The row stays; the caller rebuilds the strip from what is stored.
        return false;
    }
}
