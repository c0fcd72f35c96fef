/*
 * Builds one editor widget per scanner option. Options whose keys are in kMain become labelled
 * rows of the form at the top, in kMain's order, and every other option becomes a row of the
 * "Avanzate" tree in the driver's order. Each editor carries its option's name in its "option"
 * property, so Editor can find it again and each user change is emitted as optionChanged with that
 * name. SetOptions throws away all editors and rebuilds them from the list it is given.
 */
#include "images/ScanOptionsPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <limits>

namespace {

// The settings a user looks for first, in this order, by the driver's key.
const std::pair<const char *, const char *> kMain[] = {
    {"mode", "Modo"},       {"resolution", "Risoluzione"}, {"tl-x", "Area: sinistra"},
    {"tl-y", "Area: alto"}, {"br-x", "Area: destra"},      {"br-y", "Area: basso"},
};

// Ten significant digits in the shortest form: 300.0 gives "300" and 0.25 gives "0.25". The combo
// uses this same text for its item data and for the current value, so both must go through here to
// match.
QString numberText(double v)
{
    return QString::number(v, 'g', 10);
}

} // namespace

ScanOptionsPanel::ScanOptionsPanel(QWidget *parent)
    : QWidget(parent), m_main(new QFormLayout), m_advancedBox(new QGroupBox(QStringLiteral("Avanzate"), this)),
      m_advanced(new QTreeWidget(m_advancedBox))
{
    setObjectName(QStringLiteral("pOpzioni"));
    m_advancedBox->setObjectName(QStringLiteral("gbAvanzate"));
    m_advanced->setObjectName(QStringLiteral("tvAvanzate"));
    m_advanced->setColumnCount(2);
    m_advanced->setHeaderLabels({QStringLiteral("Opzione"), QStringLiteral("Valore")});
    m_advanced->setRootIsDecorated(false);
    // Drivers' long titles must leave the values in view.
    m_advanced->header()->setSectionResizeMode(0, QHeaderView::Interactive);
    // The title column starts at 140 pixels and the user can widen it; the stretched last column
    // takes whatever width is left.
    m_advanced->setColumnWidth(0, 140);
    m_advanced->header()->setStretchLastSection(true);
    auto *box = new QVBoxLayout(m_advancedBox);
    box->addWidget(m_advanced);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addLayout(m_main);
    // Stretch factor 1 gives the tree all the height the form leaves.
    v->addWidget(m_advancedBox, 1);
}

// A linear search over kMain; an empty result is how SetOptions tells the advanced options from
// the main ones.
QString ScanOptionsPanel::MainLabel(const QString &name)
{
    for (const auto &[key, label] : kMain)
        if (name == QLatin1String(key))
            return QString::fromUtf8(label);
    return {};
}

// Searches only the editors built by the last SetOptions; with duplicate names the first one built
// wins, and main-row editors are built before advanced ones.
QWidget *ScanOptionsPanel::Editor(const QString &name) const
{
    for (QWidget *w : m_editors)
        if (w->property("option").toString() == name)
            return w;
    return nullptr;
}

void ScanOptionsPanel::SetOptions(const QList<ScanOption> &options)
{
    // removeRow deletes each row's label and editor widgets, and clear deletes the tree items
    // together with their item widgets, so the pointers in m_editors are dropped after both.
    while (m_main->rowCount() > 0)
        m_main->removeRow(0);
    m_advanced->clear();
    m_editors.clear();
    // kMain drives the outer loop, so main rows follow kMain's order whatever order the driver
    // uses; a key missing from OPTIONS gets no row.
    for (const auto &[key, label] : kMain)
        for (const ScanOption &o : options)
            if (o.name == QLatin1String(key)) {
                QWidget *e = editorFor(o);
                m_main->addRow(QString::fromUtf8(label), e);
            }
    for (const ScanOption &o : options) {
        if (!MainLabel(o.name).isEmpty())
            continue;
        auto *item = new QTreeWidgetItem(m_advanced);
        // The driver's title, or its key when the title is empty, with the description as the
        // tooltip.
        item->setText(0, o.title.isEmpty() ? o.name : o.title);
        item->setToolTip(0, o.description);
        m_advanced->setItemWidget(item, 1, editorFor(o));
    }
    // The group box is hidden when every option went to the main form.
    m_advancedBox->setVisible(m_advanced->topLevelItemCount() > 0);
}

QWidget *ScanOptionsPanel::editorFor(const ScanOption &o)
{
    // Copied so the lambdas below hold the name by value after O is gone.
    const QString name = o.name;
    QWidget *editor = nullptr;
    // With unit "dpi" the suffix is " dpi"; an empty unit gives no suffix.
    const QString suffix = o.unit.isEmpty() ? QString() : QLatin1Char(' ') + o.unit;
    // A button emits an invalid QVariant: the name alone is the action.
    if (o.type == ScanOption::Type::Button) {
        auto *b = new QPushButton(o.title.isEmpty() ? o.name : o.title);
        connect(b, &QPushButton::clicked, this, [this, name] { emit optionChanged(name, QVariant()); });
        editor = b;
    } else if (o.type == ScanOption::Type::Bool) {
        auto *c = new QCheckBox;
        c->setChecked(o.value.toBool());
        connect(c, &QCheckBox::toggled, this, [this, name](bool on) { emit optionChanged(name, on); });
        editor = c;
    } else if (!o.strings.isEmpty() || !o.numbers.isEmpty()) {
        auto *c = new QComboBox;
        for (const QString &s : o.strings)
            c->addItem(s, s);
        // Numbers are shown with the unit but carry the bare text as data, so 300 with unit dpi
        // shows "300 dpi" and emits "300".
        for (double n : o.numbers)
            c->addItem(numberText(n) + suffix, numberText(n));
        // The current value is matched as text: a string as it is, anything else through
        // numberText, so 300.0 finds the item "300"; with no match findData gives -1 and the combo
        // shows no selection.
        const QString current =
            o.value.typeId() == QMetaType::QString ? o.value.toString() : numberText(o.value.toDouble());
        c->setCurrentIndex(c->findData(current));
        // activated fires only on a user choice, not on the setCurrentIndex above.
        connect(c, &QComboBox::activated, this, [this, name, c](int i) { emit optionChanged(name, c->itemData(i)); });
        editor = c;
    } else if (o.type == ScanOption::Type::String) {
        auto *e = new QLineEdit(o.value.toString());
        connect(e, &QLineEdit::editingFinished, this, [this, name, e] {
            // editingFinished fires on Return or focus loss; the check keeps it silent until the
            // user has edited the text.
            if (e->isModified())
                emit optionChanged(name, e->text());
        });
        editor = e;
    } else if (o.type == ScanOption::Type::Int) {
        auto *s = new QSpinBox;
        // Without a range the whole int span is allowed; a driver's min and max are truncated to
        // int.
        s->setRange(o.range ? int(o.min) : std::numeric_limits<int>::min(),
                    o.range ? int(o.max) : std::numeric_limits<int>::max());
        // A step below 1, such as 0.5, falls back to 1 because the box holds whole numbers.
        s->setSingleStep(o.range && o.step >= 1 ? int(o.step) : 1);
        s->setSuffix(suffix);
        // The value is set before connecting, so the initial value is not emitted.
        s->setValue(o.value.toInt());
        // With keyboard tracking off, valueChanged waits for Return or focus loss, so typing 600
        // does not send 6 and 60 first.
        s->setKeyboardTracking(false);
        connect(s, &QSpinBox::valueChanged, this, [this, name](int v) { emit optionChanged(name, v); });
        editor = s;
    } else {
        auto *s = new QDoubleSpinBox;
        // Decimals are set before the range and the value because the box rounds both to its
        // decimals.
        s->setDecimals(2);
        // Without a range the box accepts anything from -1e9 to 1e9.
        s->setRange(o.range ? o.min : -1e9, o.range ? o.max : 1e9);
        s->setSingleStep(o.range && o.step > 0 ? o.step : 1);
        s->setSuffix(suffix);
        s->setValue(o.value.toDouble());
        s->setKeyboardTracking(false);
        connect(s, &QDoubleSpinBox::valueChanged, this, [this, name](double v) { emit optionChanged(name, v); });
        editor = s;
    }
    // Editor looks editors up by this property; the object name opt_<name> lets each editor be
    // found by name.
    editor->setProperty("option", name);
    editor->setObjectName(QStringLiteral("opt_") + name);
    editor->setToolTip(o.description);
    // Shown but disabled when the driver reports the option inactive or not settable.
    editor->setEnabled(o.active && o.settable);
    m_editors.append(editor);
    return editor;
}
