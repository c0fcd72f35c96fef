#pragma once
// The "Tabelle" page: categories, languages, author roles, supports, audio
// kinds and formats in six groups, two rows of three equal cells.
#include <QWidget>

class DBGrid;
class QGroupBox;
class QMenu;
class TArc;

class TablesPage : public QWidget
{
    Q_OBJECT
public:
    explicit TablesPage(TArc &arc, QWidget *parent = nullptr);

    // Lays the six groups out over the page's client area.
    void tsTabelleResize();

    // In layout order: Categorie, Lingue, Tipo Autori, Supporti, Audio, Formati.
    QList<QGroupBox *> groups() const { return m_groups; }

    DBGrid *GCategorie = nullptr;
    DBGrid *GLingue = nullptr;
    DBGrid *gTipoAutori = nullptr;
    DBGrid *gSupporti = nullptr;
    DBGrid *gTipoAudio = nullptr;
    DBGrid *gFormati = nullptr;

signals:
    void setFilterRequested(int tag);
    void clearFilterRequested(int tag);

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void addPopup(DBGrid *grid, const QString &name, int setTag, int clearTag);

    TArc &m_arc;
    QList<QGroupBox *> m_groups;
};
