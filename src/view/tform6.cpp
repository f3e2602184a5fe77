// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/tform6.h"

#include "core/document/passing_reader.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

#include "view/window_placement.h"
#include "core/document/progress_scale.h"

// Keeps an exact 64-bit position for a long scan, draws it scaled to the bar's int range, and
// turns the user's wish to stop into one signal. A scan drives it through setMaximum, setPosition
// and stepBy, which all end in updateBar. Cancel and Escape share Button1Click, while the close
// box goes through FormClose; both only emit stopRequested, so a scan has to listen for it. A
// GoOnOffer shows the check box for a device scan and passes its state to the reader.
TForm6::TForm6(QWidget *parent)
    : QDialog(parent)
    , ProgressBar1(new QProgressBar(this))
    , Button1(new QPushButton(QStringLiteral("Cancel"), this))
    , goOnCheck(new QCheckBox(QStringLiteral("Go on past unreadable sectors"), this))
{
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(QStringLiteral("Morvanex"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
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
    goOnCheck->setObjectName(QStringLiteral("goOnCheck"));
    goOnCheck->setGeometry(8, 60, 300, 22);
    goOnCheck->setToolTip(QStringLiteral("Record each sector that cannot be read and go on, and list them at the end"));
    goOnCheck->hide();
    setTabOrder(Button1, goOnCheck);
    updateBar();
}

void TForm6::setGoOnOffered(bool offered)
{
    goOnCheck->setVisible(offered);
    // The box spans y 60 to 82, so it needs the 88 pixel height; Cancel ends at 53.
    setFixedSize(316, offered ? 88 : 63);
}

void TForm6::hideEvent(QHideEvent *event)
{
    // Hiding withdraws the offer but leaves the box's tick as it was, so the next scan starts with
    // the same choice.
    setGoOnOffered(false);
    QDialog::hideEvent(event);
}

bool TForm6::goOnPastUnreadable() const
{
    return goOnCheck->isChecked();
}

void TForm6::Button1Click()
{
    emit stopRequested();
    hide();
}

void TForm6::FormClose(QCloseEvent *event)
{
    emit stopRequested();
    event->accept();
}

void TForm6::closeEvent(QCloseEvent *event)
{
    // Not the dialog's own close handling, which would reject and so stop twice.
    FormClose(event);
}

void TForm6::reject()
{
    // Escape is the Cancel button.
    Button1Click();
}

void TForm6::setMaximum(quint64 maximum)
{
    m_maximum = maximum;
    // stepBy subtracts the position from the maximum unsigned, so a position left above a lowered
    // maximum would wrap.
    m_position = std::min(m_position, m_maximum);
    updateBar();
}

void TForm6::setPosition(quint64 position)
{
    m_position = std::min(position, m_maximum);
    updateBar();
}

void TForm6::stepBy(qint64 delta)
{
    if (delta >= 0) {
        // Comparing with the room left avoids overflowing the sum: at 8 of 10, a delta of 5 meets
        // room 2 and lands on 10.
        const quint64 room = m_maximum - m_position;
        setPosition(quint64(delta) >= room ? m_maximum : m_position + quint64(delta));
    } else {
        const quint64 back = quint64(-(delta + 1)) + 1; // |delta| without overflow
        setPosition(back >= m_position ? 0 : m_position - back);
    }
}

void TForm6::showBeside(QWidget *owner)
{
    showBesideOwner(this, owner, QPoint(300, 300));
}

void TForm6::updateBar()
{
    // An empty range would make the bar a busy indicator; it shows an empty bar instead.
    ProgressBar1->setRange(0, std::max(1, ProgressScale::barMaximum(m_maximum)));
    // The range is set first because QProgressBar ignores a value outside it.
    ProgressBar1->setValue(ProgressScale::barValue(m_position, m_maximum));
}

GoOnOffer::GoOnOffer(TForm6 *window, bool device, PassingReader &reader)
{
    if (!window || !device)
        return;
    m_window = window;
    // toggled reports only changes, so the reader is given the present state here.
    reader.setGoOn(window->goOnPastUnreadable());
    window->setGoOnOffered(true);
    // The lambda holds the reader by reference, so the reader must outlive this object, whose
    // destructor disconnects it.
    m_toggled = QObject::connect(window->goOnCheck, &QCheckBox::toggled, window,
                                 [&reader](bool on) { reader.setGoOn(on); });
}

GoOnOffer::~GoOnOffer()
{
    // Still null when the constructor made no offer, so there is nothing to undo.
    if (!m_window)
        return;
    QObject::disconnect(m_toggled);
    m_window->setGoOnOffered(false);
}
