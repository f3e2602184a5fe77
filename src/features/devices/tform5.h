// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>


class MessageCatalogue;

class QGroupBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// The Open Drive dialog: physical disks, optical drives and logical drives (partitions
// and volumes), listed afresh every time the dialog becomes active. A device this user
// may not open is listed too, marked as such, so that a missing disk is explained. It is
// never modal.
class TForm5 : public QDialog
{
    Q_OBJECT
public:
    // texts: the words of the entries, in the language in force when the list is filled.
    explicit TForm5(const MessageCatalogue &texts, QWidget *parent = nullptr);

    QGroupBox *RadioGroup1; // "Physical Disk"
    QGroupBox *RadioGroup3; // "Optical Disk"
    QGroupBox *RadioGroup2; // "Logical Drives"
    QListWidget *ListBox1;
    QListWidget *ListBox2;
    QListWidget *ListBox3;
    QPushButton *Button1; // "OK"
    QPushButton *Button2; // "Cancel"

    void FormActivate();
    void ListBox1Click(QListWidgetItem *item);
    void ListBox2Click(QListWidgetItem *item);
    void ListBox3Click(QListWidgetItem *item);
    void ListBox1DblClick(QListWidgetItem *item);
    void ListBox2DblClick(QListWidgetItem *item);
    void ListBox3DblClick(QListWidgetItem *item);
    void Button1Click();
    void Button2Click();

    // The device name of the highlighted item, whether the mouse or the keyboard put the
    // highlight there; empty when no item is highlighted. This is what OK opens.
    QString selectedDevice() const;

    // Where the device tree and the device folder are read from.
    QString sysRoot = QStringLiteral("/sys");
    QString devRoot = QStringLiteral("/dev");

signals:
    // OK with a device chosen: the kernel name of the device to open.
    void deviceChosen(const QString &name);
    // The dialog was closed or hidden.
    void hidden();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The list whose item became highlighted takes the highlight from the other two.
    void highlightMoved(QListWidget *list);

    const MessageCatalogue &m_texts;
};
