#pragma once

#include <QDialog>

// The Open Drive dialog: the list of disks, optical drives and volumes.
class TForm5 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm5(QWidget *parent = nullptr);
};
