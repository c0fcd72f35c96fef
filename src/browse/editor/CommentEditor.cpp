/*
 * Edits TESTO of DSLibriEdit as rich text, with a two-row toolbar and the pmCommento context menu,
 * and keeps the toolbar in step with the text. Each action that changes text or format first calls
 * startFormatting. That call refuses when the item is not editable or cannot go into edit state,
 * and otherwise puts the item into edit. Copy and select all skip it, since they change nothing.
 * reCommentoSelectionChange copies the format and alignment at the cursor into the toolbar. It
 * sets m_updating meanwhile, so the font controls it moves do not write back into the text.
 */
#include "browse/editor/CommentEditor.h"

#include "browse/logic/ItemCommands.h"
#include "catalogue/DataModule.h"
#include "widgets/DBRichEdit.h"
#include "widgets/ToolButton.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QMenu>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

CommentEditor::CommentEditor(TArc &arc, ItemCommands &commands, QWidget *parent) : QWidget(parent), m_commands(commands)
{
    m_re = new DBRichEdit(this);
    m_re->setObjectName(QStringLiteral("reCommento"));
    m_re->SetDataSource(&arc.DSLibriEdit);
    m_re->SetDataField(QStringLiteral("TESTO"));

    m_fontName = new QComboBox(this);
    m_fontName->setObjectName(QStringLiteral("FontName"));
    m_fontName->setEditable(false);
    m_fontName->setMinimumContentsLength(16);
    m_fontSize = new QSpinBox(this);
    m_fontSize->setObjectName(QStringLiteral("FontSize"));
    m_fontSize->setRange(1, 120);
    // The size box shows 10 until the first cursor move sets it from the text.
    m_fontSize->setValue(10);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addWidget(m_fontName);
    bar->addWidget(m_fontSize);
    m_bold = toolButton(QStringLiteral("BoldButton"), QStringLiteral("G"), QStringLiteral("Grassetto"), true);
    m_italic = toolButton(QStringLiteral("ItalicButton"), QStringLiteral("C"), QStringLiteral("Corsivo"), true);
    m_underline =
        toolButton(QStringLiteral("UnderlineButton"), QStringLiteral("S"), QStringLiteral("Sottolineato"), true);
    // Each style button shows its own effect on its letter.
    QFont f = m_bold->font();
    f.setBold(true);
    m_bold->setFont(f);
    f = m_italic->font();
    f.setItalic(true);
    m_italic->setFont(f);
    f = m_underline->font();
    f.setUnderline(true);
    m_underline->setFont(f);
    for (QToolButton *b : {m_bold, m_italic, m_underline})
        bar->addWidget(b);

    // Tags: 0 left, 1 right, 2 centre.
    m_align[0] =
        toolButton(QStringLiteral("LeftAlign"), QStringLiteral("Sx"), QStringLiteral("Allinea a sinistra"), true);
    m_align[1] =
        toolButton(QStringLiteral("RightAlign"), QStringLiteral("Dx"), QStringLiteral("Allinea a destra"), true);
    m_align[2] = toolButton(QStringLiteral("CenterAlign"), QStringLiteral("Centro"), QStringLiteral("Centra"), true);
    // The exclusive group keeps one alignment checked. Its ids equal the tags, which also index
    // m_align and the alignments table in TextAlignClick.
    auto *alignGroup = new QButtonGroup(this);
    alignGroup->setExclusive(true);
    for (int tag = 0; tag < 3; ++tag) {
        alignGroup->addButton(m_align[tag], tag);
        bar->addWidget(m_align[tag]);
        // The lambda drops the clicked signal's checked argument and passes the button's tag.
        connect(m_align[tag], &QToolButton::clicked, this, [this, tag] { TextAlignClick(tag); });
    }

    QToolButton *cut =
        toolButton(QStringLiteral("CutButton"), QStringLiteral("Taglia"), QStringLiteral("Taglia"), false);
    QToolButton *copy =
        toolButton(QStringLiteral("CopyButton"), QStringLiteral("Copia"), QStringLiteral("Copia"), false);
    QToolButton *paste =
        toolButton(QStringLiteral("PasteButton"), QStringLiteral("Incolla"), QStringLiteral("Incolla"), false);
    QToolButton *undo =
        toolButton(QStringLiteral("UndoButton"), QStringLiteral("Annulla"), QStringLiteral("Annulla"), false);
    QToolButton *all = toolButton(QStringLiteral("tbSelezionaTutto"), QStringLiteral("Tutto"),
                                  QStringLiteral("Seleziona tutto"), false);
    bar->addStretch(1);
    // The editing commands get a row of their own: in one row with the
    // formatting they made the item editor wider than a 1280 screen.
    auto *editRow = new QHBoxLayout;
    editRow->setContentsMargins(0, 0, 0, 0);
    for (QToolButton *b : {cut, copy, paste, undo, all})
        editRow->addWidget(b);
    editRow->addStretch(1);

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addLayout(bar);
    v->addLayout(editRow);
    v->addWidget(m_re, 1);

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("pmCommento"));
    connect(m_popup->addAction(QStringLiteral("&Taglia")), &QAction::triggered, this, &CommentEditor::CutButtonClick);
    connect(m_popup->addAction(QStringLiteral("&Copia")), &QAction::triggered, this, &CommentEditor::CopyButtonClick);
    connect(m_popup->addAction(QStringLiteral("&Incolla")), &QAction::triggered, this,
            &CommentEditor::PasteButtonClick);
    m_popup->addSeparator();
    connect(m_popup->addAction(QStringLiteral("&Seleziona tutto")), &QAction::triggered, this,
            &CommentEditor::tbSelezionaTuttoClick);
    // The editor's default menu is replaced by pmCommento, shown at the click point mapped to
    // screen coordinates.
    m_re->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_re, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_popup->popup(m_re->mapToGlobal(at)); });

    connect(cut, &QToolButton::clicked, this, &CommentEditor::CutButtonClick);
    connect(copy, &QToolButton::clicked, this, &CommentEditor::CopyButtonClick);
    connect(paste, &QToolButton::clicked, this, &CommentEditor::PasteButtonClick);
    connect(undo, &QToolButton::clicked, this, &CommentEditor::UndoButtonClick);
    connect(all, &QToolButton::clicked, this, &CommentEditor::tbSelezionaTuttoClick);
    connect(m_bold, &QToolButton::clicked, this, &CommentEditor::BoldButtonClick);
    connect(m_italic, &QToolButton::clicked, this, &CommentEditor::ItalicButtonClick);
    connect(m_underline, &QToolButton::clicked, this, &CommentEditor::UnderlineButtonClick);
    // activated fires only on a user's choice, not on setCurrentIndex, whereas valueChanged also
    // fires when the toolbar sync sets the size; that is why both handlers pass through the
    // m_updating guard.
    connect(m_fontName, &QComboBox::activated, this, &CommentEditor::FontNameChange);
    connect(m_fontSize, &QSpinBox::valueChanged, this, &CommentEditor::FontSizeChange);
    // Both cursor moves and selection changes resync the toolbar to the format at the cursor.
    connect(m_re, &QTextEdit::cursorPositionChanged, this, &CommentEditor::reCommentoSelectionChange);
    connect(m_re, &QTextEdit::selectionChanged, this, &CommentEditor::reCommentoSelectionChange);
    RefillFonts();
}

QToolButton *CommentEditor::toolButton(const QString &name, const QString &text, const QString &hint, bool checkable)
{
    QToolButton *b = NamedToolButton(this, name, text, hint);
    b->setCheckable(checkable);
    b->setAutoRaise(true);
    return b;
}

void CommentEditor::RefillFonts()
{
    // The blocker keeps the clear and refill from emitting the combo's signals.
    const QSignalBlocker quiet(m_fontName);
    const QString current = m_fontName->currentText();
    QStringList families = QFontDatabase::families();
    families.sort(Qt::CaseInsensitive);
    m_fontName->clear();
    m_fontName->addItems(families);
    // If the previous family is gone, or the combo was empty as on the first call, findText gives
    // -1 and the combo is left with no selection.
    m_fontName->setCurrentIndex(m_fontName->findText(current));
}

bool CommentEditor::startFormatting(bool guarded)
{
    // GUARDED is true for the format controls, whose handlers can also run while
    // reCommentoSelectionChange moves those controls. Such calls must neither format the text nor
    // put the item into edit.
    if (guarded && m_updating)
        return false;
    if (!m_commands.Editable())
        return false;
    try {
        // The item goes into edit before the text or format is touched.
        m_commands.EnsureEdit();
        return true;
    } catch (...) {
        // The item cannot go into edit now: the key is simply not taken.
        return false;
    }
}

void CommentEditor::CutButtonClick()
{
    // Cut, paste and undo pass false: they come only from buttons and the menu, never from the
    // toolbar sync.
    if (startFormatting(false))
        m_re->cut();
}

void CommentEditor::CopyButtonClick()
{
    m_re->copy();
}

void CommentEditor::PasteButtonClick()
{
    if (startFormatting(false))
        m_re->paste();
}

void CommentEditor::tbSelezionaTuttoClick()
{
    m_re->selectAll();
}

void CommentEditor::UndoButtonClick()
{
    if (startFormatting(false))
        m_re->undo();
}

void CommentEditor::FontNameChange()
{
    if (!startFormatting(true))
        return;
    QTextCharFormat fmt;
    fmt.setFontFamilies({m_fontName->currentText()});
    // mergeCurrentCharFormat applies to the selection, or, with no selection, to the text typed
    // next.
    m_re->mergeCurrentCharFormat(fmt);
}

void CommentEditor::FontSizeChange()
{
    if (!startFormatting(true))
        return;
    QTextCharFormat fmt;
    fmt.setFontPointSize(m_fontSize->value());
    m_re->mergeCurrentCharFormat(fmt);
}

void CommentEditor::BoldButtonClick()
{
    // When refused, the toolbar is still resynced, so the button the click toggled goes back to
    // the text's real state.
    if (!startFormatting(true)) {
        reCommentoSelectionChange();
        return;
    }
    QTextCharFormat fmt;
    // Any weight from Bold (700) up counts as bold, so bold or heavier text becomes Normal and
    // anything lighter becomes Bold.
    fmt.setFontWeight(m_re->currentCharFormat().fontWeight() >= QFont::Bold ? QFont::Normal : QFont::Bold);
    m_re->mergeCurrentCharFormat(fmt);
    reCommentoSelectionChange();
}

void CommentEditor::ItalicButtonClick()
{
    if (!startFormatting(true)) {
        reCommentoSelectionChange();
        return;
    }
    QTextCharFormat fmt;
    fmt.setFontItalic(!m_re->currentCharFormat().fontItalic());
    m_re->mergeCurrentCharFormat(fmt);
    reCommentoSelectionChange();
}

void CommentEditor::UnderlineButtonClick()
{
    if (!startFormatting(true)) {
        reCommentoSelectionChange();
        return;
    }
    QTextCharFormat fmt;
    fmt.setFontUnderline(!m_re->currentCharFormat().fontUnderline());
    m_re->mergeCurrentCharFormat(fmt);
    reCommentoSelectionChange();
}

void CommentEditor::TextAlignClick(int tag)
{
    if (startFormatting(true)) {
        static const Qt::Alignment alignments[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
        // An out-of-range tag changes nothing, but the toolbar is still resynced.
        if (tag >= 0 && tag < 3)
            m_re->setAlignment(alignments[tag]);
    }
    reCommentoSelectionChange();
}

void CommentEditor::reCommentoSelectionChange()
{
    m_updating = true;
    const QTextCharFormat fmt = m_re->currentCharFormat();
    m_bold->setChecked(fmt.fontWeight() >= QFont::Bold);
    m_italic->setChecked(fmt.fontItalic());
    m_underline->setChecked(fmt.fontUnderline());
    // A format with no explicit size reports 0, so the editor's base font size is shown instead;
    // plain text in a 10-point editor shows 10. A size below 1 leaves the spin box as it was.
    const qreal size = fmt.fontPointSize() > 0 ? fmt.fontPointSize() : m_re->font().pointSizeF();
    if (size >= 1)
        m_fontSize->setValue(qRound(size));
    const QStringList families = fmt.fontFamilies().toStringList();
    // With no family in the format, the editor's own font family is looked up instead.
    const QString family = families.isEmpty() ? m_re->font().family() : families.first();
    const int at = m_fontName->findText(family);
    // A family missing from the list leaves the combo on its current entry.
    if (at >= 0)
        m_fontName->setCurrentIndex(at);
    const Qt::Alignment a = m_re->alignment();
    // Centre is tested first. Anything neither centred nor right-aligned shows as left, justified
    // text included.
    const int tag = a & Qt::AlignHCenter ? 2 : (a & Qt::AlignRight ? 1 : 0);
    // Checking one button unchecks the others through the exclusive group.
    m_align[tag]->setChecked(true);
    m_updating = false;
}
