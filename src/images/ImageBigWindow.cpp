#include "images/ImageBigWindow.h"

#include "images/ImageView.h"

#include <QKeyEvent>
#include <QVBoxLayout>

TFImageBig::TFImageBig(QWidget *parent) : QDialog(parent), m_view(new TXImage(this))
{
    setObjectName(QStringLiteral("FImageBig"));
    setWindowState(Qt::WindowMaximized);
    m_view->setObjectName(QStringLiteral("Image"));
    m_view->SetBorder(false);
    m_view->SetPopupMenuFlags(pfInfo | pfFile | pfClipboard | pfZoom);
    m_view->SetMousePan(true);
    m_view->SetMouseZoom(false);
    m_view->SetZoomWheel(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    connect(m_view, &TXImage::doubleClicked, this, &QDialog::accept);
}

void TFImageBig::Prepare(const TXImage &source, const QString &caption)
{
    m_view->SetPicture(source.FullPicture());
    setWindowTitle(caption);
    m_view->SetZoomMode(zmAuto);
}

void TFImageBig::ShowImage(const TXImage &source, const QString &caption)
{
    Prepare(source, caption);
    setWindowState(Qt::WindowMaximized);
    exec();
}

void TFImageBig::keyPressEvent(QKeyEvent *event)
{
    // Esc closes on release, not on press as dialogs do.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFImageBig::keyReleaseEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers blocking = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    if (event->key() == Qt::Key_Escape && !(event->modifiers() & blocking)) {
        accept();
        return;
    }
    QDialog::keyReleaseEvent(event);
}
