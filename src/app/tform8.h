// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>

// The start-up splash: a frameless window showing the picture "shqip.qlt" from the
// program's data files with its own per-pixel transparency, for one second. When that file
// is missing or cannot be decoded, the built-in picture is shown.
class TForm8 : public QWidget
{
    Q_OBJECT
public:
    explicit TForm8(QWidget *parent = nullptr);

    // Where the splash picture is looked for; beside the executable or in the installed
    // data folder by default.
    void setImagePath(const QString &path) { m_imagePath = path; }
    QString imagePath() const { return m_imagePath; }
    // The picture shown by the last showing.
    const QImage &image() const { return m_image; }
    bool usedBuiltInImage() const { return m_builtIn; }

    // The line under the name on the built-in picture from the next showing on. The splash
    // shows before a language is applied, so the main window gives it the words of the
    // language recorded.
    void setTagline(const QString &tagline) { m_tagline = tagline; }

    // How long the splash shows: a second, as the program starts; the GUI tests set 0 so
    // that they do not wait for it.
    static constexpr int DefaultDuration = 1000;
    void setDuration(int milliseconds) { Timer1->setInterval(milliseconds); }
    int duration() const { return Timer1->interval(); }

    QTimer *Timer1;

    void Timer1Timer();

signals:
    // The second is over and the splash has gone: the main window shows again.
    void finished();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_imagePath;
    QString m_tagline;
    QImage m_image;
    bool m_builtIn = false;
};
