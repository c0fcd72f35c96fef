/*
 * Shows one picture maximised in a modal dialog, through a TXImage set up for panning and wheel
 * zoom. ShowImage calls Prepare, which takes the caption and the screen's work area, then either
 * copies the source's decoded picture or reads its file again up to that area, and returns false
 * after a message when the read gives nothing. A double-click accepts through the view's
 * doubleClicked signal.
 */
#include "images/ImageBigWindow.h"

#include "core/Seams.h"
#include "images/ImageView.h"
#include "images/engine/ImageFiles.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

TFImageBig::TFImageBig(QWidget *parent) : QDialog(parent), m_view(new TXImage(this))
{
    setObjectName(QStringLiteral("FImageBig"));
    setWindowState(Qt::WindowMaximized);
    m_view->setObjectName(QStringLiteral("Image"));
    m_view->SetBorder(false);
    m_view->SetPopupMenuFlags(pfInfo | pfFile | pfClipboard | pfZoom);
    m_view->SetMousePan(true);
    // With mouse zoom off, a double-click on the view only closes the window and does not toggle
    // its zoom.
    m_view->SetMouseZoom(false);
    m_view->SetZoomWheel(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    connect(m_view, &TXImage::doubleClicked, this, &QDialog::accept);
}

bool TFImageBig::Prepare(const TXImage &source, const QString &caption)
{
    setWindowTitle(caption);
    // Without a window manager "maximised" means nothing: take the screen's work area.
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen)
        setGeometry(screen->availableGeometry());
    // A picture with no file, or with no known full size, is copied as it is; otherwise the file
    // is read again, so the big view is not held to the source's reduced copy.
    if (source.FileName().isEmpty() || !source.PictureSize().isValid()) {
        m_view->SetPicture(source.Picture());
    } else {
        // Read as large as the window shows it; zooming in reads more.
        m_view->SetDecodeLimit(screen ? screen->availableGeometry().size() : QSize(1920, 1080));
        m_view->SetFileName(source.FileName());
        if (m_view->IsEmpty()) {
            QString error;
            // The file is read once more only to get the error text for the message.
            ImageFiles::Load(source.FileName(), &error);
            userDialogs().message(QStringLiteral("Errore:"), error, UserDialogs::Icon::Error);
            return false;
        }
    }
    m_view->SetZoomMode(zmAuto);
    return true;
}

void TFImageBig::ShowImage(const TXImage &source, const QString &caption)
{
    if (!Prepare(source, caption))
        return;
    // Maximised is asked for again after Prepare has set the geometry.
    setWindowState(Qt::WindowMaximized);
    exec();
}

void TFImageBig::keyPressEvent(QKeyEvent *event)
{
    // Esc closes on release, not on press as dialogs do.
    if (event->key() == Qt::Key_Escape) {
        // Swallowing the press keeps QDialog from rejecting on it; keyReleaseEvent then closes
        // with accept.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFImageBig::keyReleaseEvent(QKeyEvent *event)
{
    // Esc with Shift, Ctrl or Alt held does not close and goes on to QDialog.
    const Qt::KeyboardModifiers blocking = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    if (event->key() == Qt::Key_Escape && !(event->modifiers() & blocking)) {
        accept();
        return;
    }
    QDialog::keyReleaseEvent(event);
}
