#pragma once
// pFastMusic of the "Musica" tab: the fields most used for records, with
// their own author list (role "Musica").
#include <QWidget>

class DBComboBox;
class DBLookupComboBox;
class QToolButton;
class TArc;
class AuthorEntry;
class ItemCommands;

class MusicPanel : public QWidget
{
    Q_OBJECT
public:
    // The author role of authors added on this tab.
    static constexpr int AuthorRole = 7;

    MusicPanel(TArc &arc, ItemCommands &commands, QWidget *parent = nullptr);

    DBComboBox *Kind() const { return m_tipo; }
    DBComboBox *State() const { return m_stato; }
    DBLookupComboBox *Publisher() const { return m_editore; }
    DBLookupComboBox *Series() const { return m_collana; }
    DBLookupComboBox *Category() const { return m_categoria; }
    DBLookupComboBox *Support() const { return m_supporto; }
    DBLookupComboBox *Format() const { return m_formato; }
    DBLookupComboBox *Audio() const { return m_audio; }
    QToolButton *NewPublisher() const { return m_newEditore; }
    QToolButton *NewSeries() const { return m_newCollana; }
    QToolButton *NewCategory() const { return m_newCategoria; }
    QToolButton *AcquireImage() const { return m_acquire; }
    AuthorEntry *Authors() const { return m_authors; }

private:
    DBComboBox *m_tipo, *m_stato;
    DBLookupComboBox *m_editore, *m_collana, *m_categoria, *m_supporto, *m_formato, *m_audio;
    QToolButton *m_newEditore, *m_newCollana, *m_newCategoria, *m_acquire;
    AuthorEntry *m_authors;
};
