// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/devices/tform5.h"

#include <QEvent>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/document/drive_list.h"

namespace {

constexpr int NameRole = Qt::UserRole;

} // namespace

TForm5::TForm5(const MessageCatalogue &texts, QWidget *parent)
    : QDialog(parent)
    , RadioGroup1(new QGroupBox(QStringLiteral("Physical Disk"), this))
    , RadioGroup3(new QGroupBox(QStringLiteral("Optical Disk"), this))
    , RadioGroup2(new QGroupBox(QStringLiteral("Logical Drives"), this))
    , ListBox1(new QListWidget(RadioGroup1))
    , ListBox2(new QListWidget(RadioGroup3))
    , ListBox3(new QListWidget(RadioGroup2))
    , Button1(new QPushButton(QStringLiteral("OK"), this))
    , Button2(new QPushButton(QStringLiteral("Cancel"), this))
    , m_texts(texts)
{
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("Open Drive"));
    setModal(false);
    setFixedSize(360, 372);

    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup3->setObjectName(QStringLiteral("RadioGroup3"));
    RadioGroup2->setObjectName(QStringLiteral("RadioGroup2"));
    RadioGroup1->setGeometry(8, 6, 344, 128);
    RadioGroup3->setGeometry(8, 138, 344, 72);
    RadioGroup2->setGeometry(8, 214, 344, 118);

    QFont font(QStringLiteral("Courier New"));
    font.setPixelSize(11);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    const QList<std::pair<QListWidget *, const char *>> lists = {
        {ListBox1, "ListBox1"}, {ListBox2, "ListBox2"}, {ListBox3, "ListBox3"}};
    for (const auto &[list, name] : lists) {
        list->setObjectName(QLatin1String(name));
        list->setFont(font);
        list->setUniformItemSizes(true);
        // A screen reader names the list as its frame's title does.
        list->setAccessibleName(static_cast<QGroupBox *>(list->parentWidget())->title());
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        auto *layout = new QVBoxLayout(list->parentWidget());
        layout->setContentsMargins(6, 4, 6, 6);
        layout->addWidget(list);
    }
    for (QListWidget *list : {ListBox1, ListBox2, ListBox3})
        connect(list, &QListWidget::itemSelectionChanged, this, [this, list] { highlightMoved(list); });
    connect(ListBox1, &QListWidget::itemClicked, this, &TForm5::ListBox1Click);
    connect(ListBox2, &QListWidget::itemClicked, this, &TForm5::ListBox2Click);
    connect(ListBox3, &QListWidget::itemClicked, this, &TForm5::ListBox3Click);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &TForm5::ListBox1DblClick);
    connect(ListBox2, &QListWidget::itemDoubleClicked, this, &TForm5::ListBox2DblClick);
    connect(ListBox3, &QListWidget::itemDoubleClicked, this, &TForm5::ListBox3DblClick);

    Button1->setObjectName(QStringLiteral("Button1"));
    Button2->setObjectName(QStringLiteral("Button2"));
    Button1->setGeometry(96, 338, 75, 25);
    Button2->setGeometry(189, 338, 75, 25);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &TForm5::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm5::Button2Click);
}

void TForm5::FormActivate()
{
    // Coming back to the dialog keeps the highlight on a device that is still listed;
    // a new showing starts with none (showEvent clears it first).
    const QString kept = selectedDevice();
    for (QListWidget *list : {ListBox1, ListBox2, ListBox3})
        list->clear();
    for (const BlockDeviceEntry &entry : listBlockDevices(sysRoot, devRoot)) {
        QListWidget *list = entry.group == BlockDeviceEntry::Group::Physical ? ListBox1
            : entry.group == BlockDeviceEntry::Group::Optical               ? ListBox2
                                                                             : ListBox3;
        auto *item = new QListWidgetItem(DriveList::itemText(entry, m_texts), list);
        item->setData(NameRole, entry.name);
        item->setToolTip(DriveList::description(entry, m_texts));
        item->setSizeHint(QSize(0, 14));
        if (!kept.isEmpty() && entry.name == kept) {
            list->setCurrentItem(item);
            list->scrollToItem(item);
        }
    }
}

QString TForm5::selectedDevice() const
{
    for (const QListWidget *list : {ListBox1, ListBox2, ListBox3}) {
        const QList<QListWidgetItem *> items = list->selectedItems();
        if (!items.isEmpty())
            return items.first()->data(NameRole).toString();
    }
    return {};
}

void TForm5::highlightMoved(QListWidget *list)
{
    if (list->selectedItems().isEmpty())
        return;
    for (QListWidget *other : {ListBox1, ListBox2, ListBox3}) {
        if (other != list)
            other->clearSelection();
    }
}

// A click highlights its item through the list itself (highlightMoved follows); a click
// that takes the highlight away (Ctrl) leaves nothing chosen.
void TForm5::ListBox1Click(QListWidgetItem *item)
{
    if (item)
        highlightMoved(ListBox1);
}

void TForm5::ListBox2Click(QListWidgetItem *item)
{
    if (item)
        highlightMoved(ListBox2);
}

void TForm5::ListBox3Click(QListWidgetItem *item)
{
    if (item)
        highlightMoved(ListBox3);
}

void TForm5::ListBox1DblClick(QListWidgetItem *item)
{
    ListBox1Click(item);
    Button1Click();
}

void TForm5::ListBox2DblClick(QListWidgetItem *item)
{
    ListBox2Click(item);
    Button1Click();
}

void TForm5::ListBox3DblClick(QListWidgetItem *item)
{
    ListBox3Click(item);
    Button1Click();
}

void TForm5::Button1Click()
{
    const QString name = selectedDevice();
    if (name.isEmpty())
        return;
    emit deviceChosen(name);
    hide();
}

void TForm5::Button2Click()
{
    close();
}

void TForm5::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    for (QListWidget *list : {ListBox1, ListBox2, ListBox3})
        list->clearSelection();
    FormActivate();
}

void TForm5::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // A disk attached while the user was in another window shows on coming back.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TForm5::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    emit hidden();
}
