#pragma once
// pGenerale of the "Normale" tab: kind, code, state, titles, publisher,
// series, number and category, with the author list.
#include <QWidget>

class DBComboBox;
class DBEdit;
class DBLookupComboBox;
class QAction;
class QToolButton;
class TArc;
class AuthorEntry;
class ItemCommands;

class GeneralPanel : public QWidget
{
    Q_OBJECT
public:
    GeneralPanel(TArc &arc, ItemCommands &commands, QWidget *parent = nullptr);

    DBComboBox *Kind() const { return m_tipo; }
    DBComboBox *State() const { return m_stato; }
    DBEdit *Code() const { return m_codice; }
    DBLookupComboBox *Publisher() const { return m_editore; }
    DBLookupComboBox *Series() const { return m_collana; }
    DBLookupComboBox *Category() const { return m_categoria; }
    QToolButton *NewPublisher() const { return m_newEditore; }
    QToolButton *NewSeries() const { return m_newCollana; }
    QToolButton *NewCategory() const { return m_newCategoria; }
    AuthorEntry *Authors() const { return m_authors; }
    // "Suggerisci" on the code box's popup.
    QAction *SuggestAction() const { return m_suggest; }

private:
    DBComboBox *m_tipo, *m_stato;
    DBEdit *m_codice;
    DBLookupComboBox *m_editore, *m_collana, *m_categoria;
    QToolButton *m_newEditore, *m_newCollana, *m_newCategoria;
    AuthorEntry *m_authors;
    QAction *m_suggest;
};
