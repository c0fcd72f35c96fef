#pragma once
// The "Tabelle" page: categories, languages, author roles, supports, audio
// kinds and formats in six groups, two rows of three equal cells, and the
// keywords in a seventh group as high as the page on their right.
#include <QWidget>

class DBGrid;
class QGroupBox;
class QMenu;
class QToolButton;
class TArc;

class TablesPage : public QWidget
{
    Q_OBJECT
public:
    explicit TablesPage(TArc &arc, QWidget *parent = nullptr);

    // Lays the groups out over the page's client area: four equal columns,
    // the six small tables in the first three, the keywords in the fourth.
    void tsTabelleResize();

    // In layout order: Categorie, Lingue, Tipo Autori, Supporti, Audio, Formati, Parole chiave.
    QList<QGroupBox *> groups() const { return m_groups; }
    // The print buttons of the first six groups, in the same order.
    QList<QToolButton *> printButtons() const { return m_printButtons; }

    DBGrid *GCategorie = nullptr;
    DBGrid *GLingue = nullptr;
    DBGrid *gTipoAutori = nullptr;
    DBGrid *gSupporti = nullptr;
    DBGrid *gTipoAudio = nullptr;
    DBGrid *gFormati = nullptr;
    DBGrid *GParoleChiave = nullptr;

signals:
    void setFilterRequested(int tag);
    void clearFilterRequested(int tag);
    // "&Merge..." of the categories grid.
    void mergeRequested(int tag);

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void addPopup(DBGrid *grid, const QString &name, int setTag, int clearTag);

    TArc &m_arc;
    QList<QGroupBox *> m_groups;
    QList<QToolButton *> m_printButtons;
};
