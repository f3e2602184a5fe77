// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tform8.h"

#include <QImageReader>
#include <QPainter>
#include <QScreen>

#include "view/artwork.h"
#include "core/program/data_files.h"

TForm8::TForm8(QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::SplashScreen | Qt::WindowStaysOnTopHint)
    , Timer1(new QTimer(this))
{
    setObjectName(QStringLiteral("Form8"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    resize(542, 399);
    m_imagePath = DataFiles::locate(QStringLiteral("shqip.qlt"));
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(DefaultDuration);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &TForm8::Timer1Timer);
}

void TForm8::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The file is a PNG whatever its name says.
    QImageReader reader(m_imagePath, "png");
    QImage loaded = reader.read();
    m_builtIn = loaded.isNull();
    m_image = m_builtIn ? Artwork::splash(m_tagline) : loaded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    resize(m_image.size());
    if (const QScreen *screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    update();
    Timer1->start();
}

void TForm8::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, m_image);
}

void TForm8::Timer1Timer()
{
    // The splash goes first: the main window's showing may open a file named on the
    // command line and ask questions, which must not sit under the splash.
    Timer1->stop();
    hide();
    emit finished();
}
