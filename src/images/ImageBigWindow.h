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
    // Takes SOURCE's picture (read again at full size when it was shown
    // reduced), the caption, and the automatic zoom.
    void Prepare(const TXImage &source, const QString &caption);
    // Prepare, then show modally.
    void ShowImage(const TXImage &source, const QString &caption);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    TXImage *m_view;
};
