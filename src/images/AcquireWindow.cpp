#include "images/AcquireWindow.h"

#include "images/ImageView.h"
#include "images/engine/ImageAcquisition.h"
#include "images/engine/QtVideoSource.h"
#include "images/engine/SaneScanner.h"
#include "widgets/ToolButton.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TFImmagine::TFImmagine(TArc &arc, QWidget *parent) : TFImmagine(arc, nullptr, nullptr, parent)
{
    m_ownVideo = std::make_unique<QtVideoSource>();
    m_ownScanner = std::make_unique<SaneScanner>();
    m_acq = std::make_unique<ImageAcquisition>(arc, m_ownVideo.get(), m_ownScanner.get());
    build();
}

TFImmagine::TFImmagine(TArc &arc, VideoSource *video, ScannerSource *scanner, QWidget *parent)
    : QDialog(parent), m_arc(arc)
{
    setObjectName(QStringLiteral("FImmagine"));
    setWindowTitle(QStringLiteral("Inserisci immagine"));
    if (video || scanner) {
        m_acq = std::make_unique<ImageAcquisition>(arc, video, scanner);
        build();
    }
}

TFImmagine::~TFImmagine()
{
    m_acq.reset(); // before the devices it uses
}

void TFImmagine::build()
{
    m_acq->OnPicture = [this] { m_view->SetPicture(m_acq->Picture()); };
    m_acq->OnLiveStarted = [this] { m_view->SetZoomMode(zm100); };

    m_devices = new QListWidget(this);
    m_devices->setObjectName(QStringLiteral("lbDevices"));
    connect(m_devices, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { deviceClicked(m_devices->row(item)); });
    connect(m_devices, &QListWidget::itemDoubleClicked, this, [this] { deviceDoubleClicked(); });

    m_view = new TXImage(this);
    m_view->setObjectName(QStringLiteral("Image"));
    m_view->SetPopupMenuFlags(0);
    m_view->SetBorder(true);
    m_videoMenu = new QMenu(this);
    m_videoMenu->setObjectName(QStringLiteral("pmVideo"));

    m_acquireButton = new QPushButton(QStringLiteral("&Acquisisci"), this);
    m_acquireButton->setObjectName(QStringLiteral("bAcquisisci"));
    auto *importButton = new QPushButton(QStringLiteral("Importa"), this);
    importButton->setObjectName(QStringLiteral("bImporta"));
    auto *saveButton = new QPushButton(QStringLiteral("Salva"), this);
    saveButton->setObjectName(QStringLiteral("bSalva"));
    auto *insertButton = new QPushButton(QStringLiteral("Inserisci"), this);
    insertButton->setObjectName(QStringLiteral("bInserisci"));
    auto *closeButton = new QPushButton(QStringLiteral("&Chiudi"), this);
    closeButton->setObjectName(QStringLiteral("bChiudi"));
    for (QPushButton *b : {m_acquireButton, importButton, saveButton, insertButton, closeButton})
        b->setAutoDefault(false);

    const struct
    {
        const char *name;
        const char *hint;
        const char *text;
        int degrees;
    } rotations[] = {
        {"sbRuota90", "Ruota 90° in senso antiorario", "↺", 90},
        {"sbRuota180", "Ruota 180°", "180°", 180},
        {"sbRuota270", "Ruota 90° in senso orario", "↻", 270},
    };
    auto *rotationRow = new QHBoxLayout;
    for (const auto &r : rotations) {
        QToolButton *b =
            NamedToolButton(this, QString::fromLatin1(r.name), QString::fromUtf8(r.text), QString::fromUtf8(r.hint));
        const int degrees = r.degrees;
        connect(b, &QToolButton::clicked, this, [this, degrees] {
            m_acq->Rotate(degrees);
            refreshState();
        });
        rotationRow->addWidget(b);
    }
    rotationRow->addStretch(1);

    connect(m_acquireButton, &QPushButton::clicked, this, &TFImmagine::acquireClicked);
    connect(importButton, &QPushButton::clicked, this, [this] {
        m_acq->Import();
        refreshState();
    });
    connect(saveButton, &QPushButton::clicked, this, [this] {
        m_acq->Save();
        refreshState();
    });
    connect(insertButton, &QPushButton::clicked, this, [this] {
        m_acq->Insert();
        refreshState();
    });
    connect(closeButton, &QPushButton::clicked, this, &TFImmagine::closeClicked);

    auto *side = new QVBoxLayout;
    side->addWidget(m_devices, 1);
    for (QPushButton *b : {m_acquireButton, importButton, saveButton, insertButton})
        side->addWidget(b);
    side->addLayout(rotationRow);
    side->addWidget(closeButton);
    auto *h = new QHBoxLayout(this);
    h->addLayout(side);
    h->addWidget(m_view, 1);
    resize(760, 520);
}

void TFImmagine::fillDevices()
{
    m_filling = true;
    m_devices->clear();
    for (const DeviceEntry &e : m_acq->Devices())
        m_devices->addItem(e.text);
    m_devices->setCurrentRow(m_acq->SelectedIndex());
    m_filling = false;
}

void TFImmagine::refreshState()
{
    m_acquireButton->setText(m_acq->ButtonCaption());
}

void TFImmagine::rebuildVideoMenu()
{
    m_videoMenu->clear();
    if (m_acq->Kind() != DeviceKind::Video) {
        m_view->SetPopupMenu(nullptr);
        return;
    }
    if (VideoSource *video = m_acq->Video()) {
        const QStringList dialogs = video->PropertyDialogs();
        for (const QString &d : dialogs)
            m_videoMenu->addAction(d, this, [video, d] { video->ShowPropertyDialog(d); });
        if (!dialogs.isEmpty())
            m_videoMenu->addSeparator();
    }
    const QList<VideoFormat> formats = m_acq->Formats();
    for (int i = 0; i < formats.size(); ++i) {
        QAction *a = m_videoMenu->addAction(formats.at(i).caption());
        a->setData(i);
        connect(a, &QAction::triggered, this, [this, i] {
            m_acq->ChooseFormat(i);
            refreshState();
        });
    }
    m_view->SetPopupMenu(m_videoMenu);
}

void TFImmagine::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_acq->Restore();
    fillDevices();
    rebuildVideoMenu();
    refreshState();
}

void TFImmagine::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_acq && !m_scanning) {
        m_acq->RebuildDevices();
        fillDevices();
    }
}

void TFImmagine::deviceClicked(int row)
{
    if (m_filling || row == m_acq->SelectedIndex())
        return;
    m_acq->SelectDevice(row, true);
    rebuildVideoMenu();
    refreshState();
}

void TFImmagine::deviceDoubleClicked()
{
    const int row = m_devices->currentRow();
    const QString text = row >= 0 ? m_devices->item(row)->text() : QString();
    m_acq->RebuildDevices();
    fillDevices();
    for (int i = 0; i < m_acq->Devices().size(); ++i)
        if (m_acq->Devices().at(i).text == text) {
            m_acq->SelectDevice(i, false);
            m_devices->setCurrentRow(i);
        }
    rebuildVideoMenu();
    refreshState();
}

void TFImmagine::acquireClicked()
{
    m_scanning = m_acq->Kind() == DeviceKind::Scanner;
    m_cancelScan = false;
    m_acq->Acquire([this] {
        QCoreApplication::processEvents();
        return m_cancelScan;
    });
    m_scanning = false;
    refreshState();
}

void TFImmagine::closeClicked()
{
    // While a scanner reads, "Chiudi" stops the scan instead.
    if (m_scanning) {
        m_cancelScan = true;
        return;
    }
    reject();
}

void TFImmagine::done(int result)
{
    if (m_scanning) {
        m_cancelScan = true;
        return;
    }
    if (!m_acq->CanClose())
        return;
    m_acq->Closed();
    QDialog::done(result);
}
