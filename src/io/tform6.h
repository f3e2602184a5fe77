#pragma once

#include <QDialog>

class QProgressBar;
class QPushButton;

// The progress window shared by the long scans: a progress bar and Cancel. Cancel and
// the close box stop every scan that drives the window.
class TForm6 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm6(QWidget *parent = nullptr);

    QProgressBar *ProgressBar1;
    QPushButton *Button1;

    void Button1Click();

signals:
    // Every scan that shows this window stops on it.
    void stopRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
};
