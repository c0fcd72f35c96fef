#pragma once
// The "Commento/Riassunto" tab: TESTO as rich text with its toolbar (font,
// size, bold, italic, underline, alignment, clipboard, undo, select all) and
// the popup pmCommento. Formatting works only while the item is editable.
#include <QWidget>

class DBRichEdit;
class QAction;
class QComboBox;
class QMenu;
class QSpinBox;
class QToolButton;
class TArc;
class ItemCommands;

class CommentEditor : public QWidget
{
    Q_OBJECT
public:
    CommentEditor(TArc &arc, ItemCommands &commands, QWidget *parent = nullptr);

    DBRichEdit *Editor() const { return m_re; }
    QComboBox *FontName() const { return m_fontName; }
    QSpinBox *FontSize() const { return m_fontSize; }
    QMenu *Popup() const { return m_popup; }

    // The font list: the installed fonts, sorted.
    void RefillFonts();

    void CutButtonClick();
    void CopyButtonClick();
    void PasteButtonClick();
    void tbSelezionaTuttoClick();
    void UndoButtonClick();
    void FontNameChange();
    void FontSizeChange();
    void BoldButtonClick();
    void ItalicButtonClick();
    void UnderlineButtonClick();
    // TAG: 0 left, 1 right, 2 centre.
    void TextAlignClick(int tag);
    void reCommentoSelectionChange();

private:
    // Editable and the toolbar not being updated: the item goes into edit state.
    bool startFormatting(bool guarded);
    QToolButton *toolButton(const QString &name, const QString &text, const QString &hint, bool checkable);

    ItemCommands &m_commands;
    DBRichEdit *m_re;
    QComboBox *m_fontName;
    QSpinBox *m_fontSize;
    QToolButton *m_bold, *m_italic, *m_underline;
    QToolButton *m_align[3];
    QMenu *m_popup;
    bool m_updating = false;
};
