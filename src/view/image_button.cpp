// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/image_button.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>

// The original picture is kept beside the label's own pixmap, because changeEvent swaps the latter
// for a faded copy and needs the original to restore it.
ImageButton::ImageButton(const QString &name, const QPixmap &picture, QWidget *parent)
    : QLabel(parent)
    , m_picture(picture)
{
    setObjectName(name);
    setPixmap(picture);
    setFixedSize(picture.size());
}

void ImageButton::enterEvent(QEnterEvent *event)
{
    QLabel::enterEvent(event);
    if (isEnabled())
        emit entered();
}

// Unlike entered, left is also emitted while disabled, so a highlight shown before the button was
// disabled can still be taken away.
void ImageButton::leaveEvent(QEvent *event)
{
    QLabel::leaveEvent(event);
    emit left();
}

void ImageButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_down = true;
    emit pressed();
}

void ImageButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_down)
        return;
    // Cleared before the signals go out, so a slot that runs its own event loop finds the button
    // up. released comes before clicked, and a release outside the picture gives no click.
    m_down = false;
    emit released();
    if (rect().contains(event->position().toPoint()))
        emit clicked();
}

void ImageButton::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        // A disabled picture is drawn faded, as disabled buttons are.
        if (isEnabled()) {
            setPixmap(m_picture);
        } else {
            QPixmap faded(m_picture.size());
            faded.fill(Qt::transparent);
            QPainter painter(&faded);
            painter.setOpacity(0.35);
            painter.drawPixmap(0, 0, m_picture);
            // Painting must end before the pixmap is handed to the label.
            painter.end();
            setPixmap(faded);
        }
    }
}

bool ImageButton::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTipChange) {
        // A picture says nothing to a screen reader: the tooltip's command is its name (the
        // key in brackets left out), the whole tooltip its description.
        static const QRegularExpression keyAtEnd(QStringLiteral(" \\(((Ctrl|Shift|Alt)\\+)*(F[0-9]+|[A-Z0-9])\\)$"));
        const QString tip = toolTip();
        // "Save (Ctrl+S)" becomes "Save", whereas a key spelt as a word, as in "(Del)", stays in
        // the name.
        setAccessibleName(QString(tip).remove(keyAtEnd));
        setAccessibleDescription(tip);
    }
    return QLabel::event(event);
}
