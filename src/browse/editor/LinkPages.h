#pragma once
// The "Parole" and "Lingue" tabs of pgLibro: the item's keywords, other
// languages and subtitle languages, each a grid with its navigator.
#include <QObject>

class DBGrid;
class QToolButton;
class QWidget;
class TArc;
class ItemCommands;

class LinkPages : public QObject
{
    Q_OBJECT
public:
    LinkPages(TArc &arc, ItemCommands &commands, QWidget *owner);
    ~LinkPages() override;

    QWidget *KeywordsTab() const { return m_keywords; }
    QWidget *LanguagesTab() const { return m_languages; }
    DBGrid *AllKeywords() const { return m_parole; }
    DBGrid *ItemKeywords() const { return m_paroleLibri; }
    DBGrid *OtherLanguages() const { return m_lingueEx; }
    DBGrid *SubtitleLanguages() const { return m_lingueSubt; }

    void gParoleDblClick();
    void sbParoleIncludiClick();
    void sbParoleEscludiClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TArc &m_arc;
    ItemCommands &m_commands;
    QWidget *m_keywords, *m_languages;
    DBGrid *m_parole, *m_paroleLibri, *m_lingueEx, *m_lingueSubt;
};
