/*
 * Fills the item being inserted in TLibri from a RepeatDefaults set. Lookup keys are written only
 * when positive, type and state only when not negative, and each non-zero author slot becomes its
 * own posted row of TAutoriLibri. Texts are cut first to the repeated-text length, then to the
 * column size. ClearRepeatDefaults sets type and state to 0 so the next apply writes them, and
 * keeps the purchase date but switches it off.
 */
#include "browse/logic/RepeatedValues.h"

#include "catalogue/DataModule.h"
#include "core/Config.h"

namespace {

// Texts go in as far as the column holds them, so the item can still be saved.
void setText(Field &f, const QString &text)
{
    // An empty text clears the field instead of storing an empty string; a column size of 0 or
    // less leaves the text whole.
    if (text.isEmpty())
        f.Clear();
    else
        f.SetAsString(f.Size() > 0 ? text.left(f.Size()) : text);
}

} // namespace

QString CutRepeatText(const QString &text)
{
    return text.left(RepeatDefaults::TextLength);
}

void ApplyRepeatedValues(TArc &arc, const RepeatDefaults &v)
{
    SqlTable &item = arc.TLibri;
    const auto field = [&](const char *name) -> Field & { return item.FieldByName(QString::fromLatin1(name)); };

    if (v.Tipo >= 0)
        field("TIPO").SetAsInteger(v.Tipo);
    SqlTable &links = arc.TAutoriLibri;
    for (int i = 0; i < RepeatDefaults::Slots; ++i) {
        // A zero slot adds no link; slots are independent, so slot 3 is linked even when slot 1 is
        // empty.
        if (v.Autore[size_t(i)] == 0)
            continue;
        links.Append();
        links.FieldByName(QStringLiteral("AUTORE")).SetAsInteger(v.Autore[size_t(i)]);
        links.FieldByName(QStringLiteral("TIPO")).SetAsInteger(v.TipoAutore[size_t(i)]);
        links.Post();
    }
    if (v.Editore > 0)
        field("EDITORE").SetAsInteger(v.Editore);
    if (v.Collana > 0)
        field("COLLANA").SetAsInteger(v.Collana);
    if (v.Categoria > 0)
        field("CATEGORIA").SetAsInteger(v.Categoria);
    setText(field("COMPRADOVE"), CutRepeatText(v.Compratoda));
    if (v.UsaCompratoil)
        field("COMPRADATA").SetAsDate(v.Compratoil);
    setText(field("POSIZIONE"), CutRepeatText(v.Posizione));
    if (v.Lingua > 0)
        field("LINGUA").SetAsInteger(v.Lingua);
    if (v.LinguaOrig > 0)
        field("LINGUA_ORIG").SetAsInteger(v.LinguaOrig);
    // A state never chosen (-1) would store a code no list can show: the default stays.
    if (v.Stato >= 0)
        field("STATO").SetAsInteger(v.Stato);
    setText(field("NOVITA"), CutRepeatText(v.Novita));
}

void ClearRepeatDefaults(RepeatDefaults &v, const QDate &now)
{
    v = RepeatDefaults{};
    // Zero rather than -1, so the next ApplyRepeatedValues writes both fields.
    v.Tipo = 0;
    v.Stato = 0;
    v.Compratoil = now;
    v.UsaCompratoil = false;
}
