// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/about/about_commands.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include "features/about/tform4.h"
#include "core/web/web_links.h"

namespace {

// The About box stands this far right of and below the main window's top-left corner.
constexpr int AboutOffset = 133;

} // namespace

// The services, texts and main window are borrowed, so they have to outlive this object. The
// window must be non-null by the time an About box is placed, because its position is read without
// a check.
AboutCommands::AboutCommands(UserServices &services, const MessageCatalogue &texts, QWidget *mainWindow,
                             QObject *parent)
    : QObject(parent), m_services(services), m_texts(texts), m_main(mainWindow)
{
}

void AboutCommands::openPage(const QString &address)
{
    WebLinks::open(m_services, address, m_texts, {"Form1.noBrowserText", "Form1.copyAddressText"});
}

// Null is accepted: nothing is moved, and showAbout then does nothing.
void AboutCommands::setAboutBox(TForm4 *about)
{
    m_about = about;
    if (m_about)
        m_about->move(m_main->pos() + QPoint(AboutOffset, AboutOffset));
}

void AboutCommands::fillFacebookMenu(QMenu *menu)
{
    const WebLinks::Addresses &pages = WebLinks::addresses();
    auto addPage = [this, menu](const QString &name, const WebLinks::Page &page) {
        QAction *item = menu->addAction(page.caption);
        item->setObjectName(name);
        // Copied by value, since the lambda runs long after this call's page reference has gone.
        const QString address = page.address;
        connect(item, &QAction::triggered, this, [this, address] { openPage(address); });
    };
    addPage(QStringLiteral("facebookMaker"), pages.makerFacebook);
    menu->addSeparator()->setObjectName(QStringLiteral("N8"));
    // Object names count from 1, so the first product becomes facebookProduct1.
    for (qsizetype i = 0; i < pages.products.size(); ++i)
        addPage(QStringLiteral("facebookProduct%1").arg(i + 1), pages.products[i]);
}

void AboutCommands::showAbout()
{
    if (!m_about)
        return;
    // Placed again at each showing because the main window may have moved: at (100, 50) it puts
    // the box at (233, 183).
    m_about->move(m_main->pos() + QPoint(AboutOffset, AboutOffset));
    m_about->show();
    // Showing a box that is already visible does not bring it forward, so it is raised and
    // activated too.
    m_about->raise();
    m_about->activateWindow();
}

void AboutCommands::openHomePage()
{
    openPage(WebLinks::addresses().home);
}

void AboutCommands::openProgramFacebook()
{
    openPage(WebLinks::addresses().programFacebook);
}

void AboutCommands::openDonationPage()
{
    openPage(WebLinks::addresses().donation);
}
