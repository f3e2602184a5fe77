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

AboutCommands::AboutCommands(UserServices &services, QWidget *mainWindow, QObject *parent)
    : QObject(parent), m_services(services), m_main(mainWindow)
{
}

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
        const QString address = page.address;
        connect(item, &QAction::triggered, this, [this, address] { WebLinks::open(m_services, address, webTexts); });
    };
    addPage(QStringLiteral("facebookMaker"), pages.makerFacebook);
    menu->addSeparator()->setObjectName(QStringLiteral("N8"));
    for (qsizetype i = 0; i < pages.products.size(); ++i)
        addPage(QStringLiteral("facebookProduct%1").arg(i + 1), pages.products[i]);
}

void AboutCommands::showAbout()
{
    if (!m_about)
        return;
    m_about->move(m_main->pos() + QPoint(AboutOffset, AboutOffset));
    m_about->show();
    m_about->raise();
    m_about->activateWindow();
}

void AboutCommands::openHomePage()
{
    WebLinks::open(m_services, WebLinks::addresses().home, webTexts);
}

void AboutCommands::openProgramFacebook()
{
    WebLinks::open(m_services, WebLinks::addresses().programFacebook, webTexts);
}

void AboutCommands::openDonationPage()
{
    WebLinks::open(m_services, WebLinks::addresses().donation, webTexts);
}
