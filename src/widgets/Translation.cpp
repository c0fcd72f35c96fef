#include "widgets/Translation.h"

#include "core/Config.h"
#include "core/IniFile.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>

#include <optional>

namespace {
const QString kTraslated = QStringLiteral("Traslated");
const QString kUntraslated = QStringLiteral("Untraslated");
const QString kMissing = QStringLiteral("@");
const char *const kTranslatedMark = "varnokTranslated";

// Text boxes hold the user's data, not captions.
bool isEditBox(const QWidget *c)
{
    return qobject_cast<const QLineEdit *>(c) || qobject_cast<const QTextEdit *>(c) ||
           qobject_cast<const QPlainTextEdit *>(c);
}

// Qt names its own inner parts "qt_...".
bool isOwnName(const QString &name)
{
    return !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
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

// Windows of their own inside this one are translated under their own name.
bool isOtherWindow(const QWidget *c)
{
    return c->isWindow() && !qobject_cast<const QMenu *>(c);
}

class Translator
{
public:
    Translator(QWidget *window, IniFile &lang)
        : m_window(window), m_lang(lang), m_prefix(window->objectName() + QLatin1Char('_'))
    {}

    void walk(QObject *parent)
    {
        for (QObject *o : parent->children()) {
            if (auto *a = qobject_cast<QAction *>(o)) {
                action(a);
            } else if (o->isWidgetType()) {
                auto *c = static_cast<QWidget *>(o);
                if (isOtherWindow(c))
                    continue;
                control(c);
                walk(c);
            }
        }
    }

private:
    void control(QWidget *c)
    {
        if (isEditBox(c) || c->objectName().startsWith(QLatin1String("qt_")))
            return;
        // The button shows its action's caption, translated with the action.
        if (auto *t = qobject_cast<QToolButton *>(c); t && t->defaultAction())
            return;
        // Made first, so that an unnamed control's place does not depend on its neighbours' texts now.
        const QString key = keyOf(c);
        const std::optional<QString> caption = captionOf(c);
        const QString hint = c->toolTip();
        if (caption && !caption->isEmpty()) {
            if (auto text = lookUp(key, *caption))
                setCaption(c, *text);
        }
        if (!hint.isEmpty()) {
            if (auto text = lookUp(key + QStringLiteral("_Hint"), hint))
                c->setToolTip(*text);
        }
    }

    void action(QAction *a)
    {
        // Qt's own actions ("qt_...", "_q_...") are not the window's commands.
        const QString name = a->objectName();
        if (a->isSeparator() || name.startsWith(QLatin1String("qt_")) || name.startsWith(QLatin1String("_q_")))
            return;
        const QString key = keyOf(a);
        if (a->text().isEmpty())
            return;
        if (auto text = lookUp(key, a->text()))
            a->setText(*text);
    }

    // The control's own name; for an unnamed one a name made of its caption's
    // owner (a label's buddy) or of the nearest named control around it, its
    // class and its place among the unnamed controls of that class there.
    QString keyOf(QObject *o)
    {
        if (isOwnName(o->objectName()))
            return m_prefix + o->objectName();
        if (auto *l = qobject_cast<QLabel *>(o); l && l->buddy() && isOwnName(l->buddy()->objectName()))
            return m_prefix + l->buddy()->objectName() + QStringLiteral("_Label");
        QString around;
        for (QObject *p = o->parent(); p && p != m_window; p = p->parent())
            if (isOwnName(p->objectName())) {
                around = p->objectName() + QLatin1Char('_');
                break;
            }
        const QString base = m_prefix + around + QString::fromLatin1(o->metaObject()->className());
        return base + QString::number(++m_unnamed[base]);
    }

    // The translation of KEY, or nothing after recording TEXT as untranslated.
    std::optional<QString> lookUp(const QString &key, const QString &text)
    {
        const QString value = m_lang.readString(kTraslated, key, kMissing);
        if (value != kMissing)
            return value;
        m_lang.writeString(kUntraslated, key, text);
        return std::nullopt;
    }

    QWidget *m_window;
    IniFile &m_lang;
    const QString m_prefix;
    QHash<QString, int> m_unnamed;
};

// Qt's own dialogs speak through Qt's translation; menus and tips belong to other windows.
bool isProgramWindow(const QWidget *w)
{
    if (!w->isWindow() || !isOwnName(w->objectName()))
        return false;
    switch (w->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop:
        return false;
    default:
        break;
    }
    for (const char *qtDialog :
         {"QMessageBox", "QInputDialog", "QFileDialog", "QColorDialog", "QFontDialog", "QProgressDialog",
          "QErrorMessage", "QAbstractPrintDialog", "QPrintPreviewDialog", "QPageSetupDialog"})
        if (w->inherits(qtDialog))
            return false;
    return true;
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
    Translator(w, lang).walk(w);
}

WindowTranslator::WindowTranslator(const QString &language, QObject *parent) : QObject(parent), m_language(language)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        translateOnce(w);
    qApp->installEventFilter(this);
}

WindowTranslator::~WindowTranslator()
{
    qApp->removeEventFilter(this);
}

bool WindowTranslator::eventFilter(QObject *watched, QEvent *event)
{
    // Before the window's own show handling, so that it shows translated.
    if (event->type() == QEvent::Show && watched->isWidgetType())
        translateOnce(static_cast<QWidget *>(watched));
    return QObject::eventFilter(watched, event);
}

void WindowTranslator::translateOnce(QWidget *w)
{
    if (!isProgramWindow(w) || w->property(kTranslatedMark).toBool())
        return;
    w->setProperty(kTranslatedMark, true);
    TranslateWindow(w, m_language);
}
