// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

// A picture that acts as a button: the toolbar images of the main window. It reports
// the pointer entering and leaving it, the button going down and up, and clicks.
class ImageButton : public QLabel
{
    Q_OBJECT
public:
    ImageButton(const QString &name, const QPixmap &picture, QWidget *parent = nullptr);

signals:
    void entered();
    void left();
    void pressed();
    void released();
    void clicked();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    QPixmap m_picture;
    bool m_down = false;
};
