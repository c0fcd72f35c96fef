#pragma once
// TFImageBig: a picture at full size in a maximised window, with panning and
// wheel zoom; Esc or a double-click closes it.
#include <QDialog>

class TXImage;

class TFImageBig : public QDialog
{
    Q_OBJECT
public:
    explicit TFImageBig(QWidget *parent = nullptr);

    TXImage *View() const { return m_view; }
    // Takes SOURCE's picture (its file read again as large as this window
    // shows it), the caption, the screen's work area and the automatic zoom.
    // False, after saying why, when the file cannot be read.
    bool Prepare(const TXImage &source, const QString &caption);
    // Prepare, then show modally.
    void ShowImage(const TXImage &source, const QString &caption);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    TXImage *m_view;
};
