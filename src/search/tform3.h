#pragma once

#include <QDialog>

// The Replace dialog.
class TForm3 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm3(QWidget *parent = nullptr);
};
