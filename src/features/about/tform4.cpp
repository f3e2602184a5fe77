// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/about/tform4.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "view/artwork.h"
#include "core/program/program_version.h"
#include "core/i18n/message_catalogue.h"
#include "core/web/web_links.h"

// Builds a fixed-size, non-modal box once, with its child widgets at absolute coordinates, and
// wires them to their actions. The home page link and the donation button both end in openPage,
// which passes this box's own message keys to WebLinks. OK closes the box, and hideEvent turns
// that into the hidden signal. The banner alone depends on the message texts at build time, so
// drawBanner is separate and can be run again.
TForm4::TForm4(UserServices &services, const MessageCatalogue &texts, QWidget *parent)
    : QDialog(parent)
    , m_services(services)
    , m_texts(texts)
{
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Morvanex"));
    setModal(false);
    setFixedSize(600, 261);
    // Both colours are set together, so the text stays black on white even when the desktop theme
    // is dark.
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    setPalette(white);
    setAutoFillBackground(true);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 281, 265);
    Image1->setPixmap(Artwork::aboutPicture());

    // Starts at x = 270 while Image1 reaches 281, so the two overlap by 11 pixels; being created
    // later, the banner lies on top.
    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(270, 0, 330, 120);
    drawBanner();

    // The labels share one column, from x = 290 to 590, and differ only in their y; the dialog
    // owns them as their parent.
    auto makeLabel = [this](const QString &name, const QString &text, int y) {
        auto *label = new QLabel(text, this);
        label->setObjectName(name);
        label->setGeometry(290, y, 300, 22);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        return label;
    };
    Label1 = makeLabel(QStringLiteral("Label1"),
                       QStringLiteral("Morvanex ") + programVersion(), 124);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label2 = makeLabel(QStringLiteral("Label2"),
                       QStringLiteral("Copyright \u00a9 2026 the Morvanex developers"), 148);
    const QString home = WebLinks::addresses().home;
    Label3 = makeLabel(QStringLiteral("Label3"), QString(), 172);
    Label3->setTextFormat(Qt::RichText);
    // The single argument fills both %1 places, the link target and the visible text. Escaping
    // keeps characters such as & or quotes from breaking the markup.
    Label3->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(home.toHtmlEscaped()));
    Label3->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    Label3->installEventFilter(this);
    // QLabel does not open external links by itself unless told to, so activation arrives here and
    // openPage can report a browser that fails to start.
    connect(Label3, &QLabel::linkActivated, this, [this] {
        openPage(WebLinks::addresses().home);
    });

    // The licence the program is free software under.
    Label4 = makeLabel(QStringLiteral("Label4"), QStringLiteral("Free software under the GNU GPL, version 3 or later"), 194);
    Label4->setWordWrap(true);

    Button2 = new QPushButton(QStringLiteral("Donate with Paypal."), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(300, 216, 160, 27);
    // Buttons in a QDialog are auto-default. With that off, Enter goes to OK even while this
    // button has the focus; Space still presses it.
    Button2->setAutoDefault(false);
    connect(Button2, &QPushButton::clicked, this, &TForm4::Button2Click);

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(500, 216, 80, 27);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &TForm4::Button1Click);
}

void TForm4::drawBanner()
{
    Image2->setPixmap(Artwork::aboutBanner(m_texts.text("Form4.taglineText")));
}

void TForm4::Button1Click()
{
    // Closing only hides the box, as no delete-on-close attribute is set here, so pointers to it
    // stay usable for the next showing.
    close();
}

void TForm4::Button2Click()
{
    openPage(WebLinks::addresses().donation);
}

void TForm4::openPage(const QString &address)
{
    WebLinks::open(m_services, address, m_texts, {"Form4.noBrowserText", "Form4.copyAddressText"});
}

// Emitting from the hide event covers the OK button, Esc and the title bar's close button alike.
void TForm4::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    emit hidden();
}

bool TForm4::eventFilter(QObject *watched, QEvent *event)
{
    // The link label keeps Shift+Tab for its link and so never gives the focus back:
    // Shift+Tab goes on to the control before it, as Tab goes on to the one after.
    if (watched == Label3 && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Backtab) {
        focusNextPrevChild(false);
        // The key counts as handled, so the label does not process it as well.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
