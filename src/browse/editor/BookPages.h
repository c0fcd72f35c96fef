/*
 * Declares BookPages, a QObject that builds the Libro, Commercio and Media pages. It hands out the
 * pages and the controls its owner wires up later. It also re-emits the discount box's double
 * click as a signal.
 */
#pragma once
// The "Libro", "Commercio" and "Media" tabs of pgLibro.
#include <QWidget>

#include <vector>

class DBEdit;
class DBLookupComboBox;
class QToolButton;
class TArc;

class BookPages : public QObject
{
    Q_OBJECT
public:
    BookPages(TArc &arc, QWidget *owner);

    QWidget *BookTab() const { return m_book; }
    QWidget *CommerceTab() const { return m_commerce; }
    QWidget *MediaTab() const { return m_media; }

    // Lookup boxes that a right click clears.
    std::vector<DBLookupComboBox *> ClearableLookups() const;
    QToolButton *SoldToday() const { return m_soldToday; }
    QToolButton *BoughtToday() const { return m_boughtToday; }
    QToolButton *FilmPage() const { return m_filmPage; }
    DBEdit *Discount() const { return m_sconto; }
    // The ISBN box and its "Cerca dati" button.
    DBEdit *IsbnEdit() const { return m_isbn; }
    QToolButton *FindByIsbn() const { return m_findByIsbn; }

signals:
    // Emitted from eventFilter on a double click in the discount box; the event itself still
    // reaches the box.
    void discountDoubleClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildBook(TArc &arc);
    void buildCommerce(TArc &arc);
    void buildMedia(TArc &arc);

    // The three pages, created in the constructor as children of the owner widget rather than of
    // this object.
    QWidget *m_book, *m_commerce, *m_media;
    DBLookupComboBox *m_lingua = nullptr, *m_linguaOrig = nullptr, *m_supporto = nullptr, *m_formato = nullptr,
                     *m_audio = nullptr;
    QToolButton *m_soldToday = nullptr, *m_boughtToday = nullptr, *m_filmPage = nullptr;
    DBEdit *m_sconto = nullptr;
    DBEdit *m_isbn = nullptr;
    QToolButton *m_findByIsbn = nullptr;
};
