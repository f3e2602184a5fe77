#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>

class TForm1;

// The start-up splash: a frameless window showing the picture "shqip.qlt" from the
// program's data files with its own per-pixel transparency, for one second. When that file
// is missing or cannot be decoded, the built-in picture is shown.
class TForm8 : public QWidget
{
    Q_OBJECT
public:
    explicit TForm8(QWidget *parent = nullptr);

    void setMainWindow(TForm1 *form1) { m_form1 = form1; }
    // Where the splash picture is looked for; beside the executable or in the installed
    // data folder by default.
    void setImagePath(const QString &path) { m_imagePath = path; }
    QString imagePath() const { return m_imagePath; }
    // The picture shown by the last showing.
    const QImage &image() const { return m_image; }
    bool usedBuiltInImage() const { return m_builtIn; }

    QTimer *Timer1;

    void Timer1Timer();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    TForm1 *m_form1 = nullptr;
    QString m_imagePath;
    QImage m_image;
    bool m_builtIn = false;
};
