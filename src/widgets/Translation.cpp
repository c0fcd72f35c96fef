#include "widgets/Translation.h"

#include "core/Config.h"
#include "core/IniFile.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>

#include <optional>

namespace {
const QString kTraslated = QStringLiteral("Traslated");
const QString kUntraslated = QStringLiteral("Untraslated");
const QString kMissing = QStringLiteral("@");

// Text boxes hold the user's data, not captions.
bool isEditBox(const QWidget *c)
{
    return qobject_cast<const QLineEdit *>(c) || qobject_cast<const QTextEdit *>(c)
        || qobject_cast<const QPlainTextEdit *>(c);
}

// A tab page's caption belongs to its tab widget.
QTabWidget *tabOf(QWidget *page)
{
    auto *stack = qobject_cast<QStackedWidget *>(page->parentWidget());
    auto *tabs = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
    return tabs && tabs->indexOf(page) >= 0 ? tabs : nullptr;
}

std::optional<QString> captionOf(QWidget *c)
{
    if (auto *b = qobject_cast<QAbstractButton *>(c))
        return b->text();
    if (auto *l = qobject_cast<QLabel *>(c))
        return l->text();
    if (auto *g = qobject_cast<QGroupBox *>(c))
        return g->title();
    if (QTabWidget *tabs = tabOf(c))
        return tabs->tabText(tabs->indexOf(c));
    return std::nullopt;
}

void setCaption(QWidget *c, const QString &text)
{
    if (auto *b = qobject_cast<QAbstractButton *>(c))
        b->setText(text);
    else if (auto *l = qobject_cast<QLabel *>(c))
        l->setText(text);
    else if (auto *g = qobject_cast<QGroupBox *>(c))
        g->setTitle(text);
    else if (QTabWidget *tabs = tabOf(c))
        tabs->setTabText(tabs->indexOf(c), text);
}

// The translation of KEY, or nothing after recording TEXT as untranslated.
std::optional<QString> lookUp(IniFile &lang, const QString &key, const QString &text)
{
    const QString value = lang.readString(kTraslated, key, kMissing);
    if (value != kMissing)
        return value;
    lang.writeString(kUntraslated, key, text);
    return std::nullopt;
}
} // namespace

void TranslateWindow(QWidget *w, const QString &language)
{
    const QString folder = QFileInfo(settingsFile().path()).absolutePath();
    const QString path = folder + QLatin1Char('/') + language + QStringLiteral(".ini");
    if (!QFileInfo::exists(path))
        return;
    IniFile lang(path);
    IniFile::Batch batch(lang);
    const QString windowName = w->objectName();
    for (QWidget *c : w->findChildren<QWidget *>()) {
        const QString name = c->objectName();
        // Unnamed widgets and Qt's own inner parts are not the window's controls.
        if (isEditBox(c) || name.isEmpty() || name.startsWith(QLatin1String("qt_")))
            continue;
        const QString key = windowName + QLatin1Char('_') + name;
        const std::optional<QString> caption = captionOf(c);
        if (caption && !caption->isEmpty()) {
            if (auto text = lookUp(lang, key, *caption))
                setCaption(c, *text);
        }
        const QString hint = c->toolTip();
        if (!hint.isEmpty()) {
            if (auto text = lookUp(lang, key + QStringLiteral("_Hint"), hint))
                c->setToolTip(*text);
        }
    }
}
