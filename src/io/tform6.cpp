#include "io/tform6.h"

#include <QCloseEvent>
#include <QProgressBar>
#include <QPushButton>

TForm6::TForm6(QWidget *parent)
    : QDialog(parent)
    , ProgressBar1(new QProgressBar(this))
    , Button1(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(QStringLiteral("Morvanex"));
    setModal(false);
    setFixedSize(316, 63);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(8, 4, 300, 17);
    ProgressBar1->setTextVisible(false);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(120, 28, 75, 25);
    Button1->setDefault(true);
    Button1->setAutoDefault(true);
    connect(Button1, &QPushButton::clicked, this, &TForm6::Button1Click);
}

void TForm6::Button1Click()
{
    emit stopRequested();
    hide();
}

void TForm6::closeEvent(QCloseEvent *event)
{
    emit stopRequested();
    QDialog::closeEvent(event);
}

void TForm6::reject()
{
    // Escape is the Cancel button.
    Button1Click();
}
