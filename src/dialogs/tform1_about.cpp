// The main window's About command and the controls that open the maker's web pages.
#include "app/tform1.h"

#include <QAction>
#include <QMenu>

#include "app/image_button.h"
#include "dialogs/tform4.h"
#include "dialogs/web_links.h"

namespace {

// The About box stands this far right of and below the main window's top-left corner.
constexpr int AboutOffset = 133;

} // namespace

// Fills the Facebook menu, the maker's page first, then a separator and the products, and connects
// the picture buttons and menu items to their handlers. The menu, buttons and actions must exist
// beforehand. A second call would add the items again and make one click run its handler twice.
void TForm1::buildWebLinks()
{
    const WebLinks::Addresses &pages = WebLinks::addresses();
    auto addPage = [this](const QString &name, const WebLinks::Page &page) {
        QAction *item = facebookm->addAction(page.caption);
        item->setObjectName(name);
        // Captured by value, since the lambda runs long after the page parameter has gone.
        const QString address = page.address;
        connect(item, &QAction::triggered, this, [this, address] {
            WebLinks::open(services(), address);
        });
    };
    addPage(QStringLiteral("facebookMaker"), pages.makerFacebook);
    facebookm->addSeparator()->setObjectName(QStringLiteral("N8"));
    for (qsizetype i = 0; i < pages.products.size(); ++i)
        addPage(QStringLiteral("facebookProduct%1").arg(i + 1), pages.products[i]);

    connect(shqiponja, &ImageButton::clicked, this, &TForm1::shqiponjaClick);
    connect(facebookb, &ImageButton::clicked, this, &TForm1::facebookbClick);
    connect(donacionb, &ImageButton::clicked, this, &TForm1::donacionbClick);
    connect(donacionm, &QAction::triggered, this, &TForm1::donacionmClick);
    connect(izotim, &QAction::triggered, this, &TForm1::izotimClick);
}

void TForm1::setAboutBox(TForm4 *about)
{
    // Stored before the check, so that passing null takes the box away and izotimClick then does
    // nothing.
    m_about = about;
    if (!m_about)
        return;
    m_about->move(pos() + QPoint(AboutOffset, AboutOffset));
    addAuxiliaryWindow(m_about);
}

void TForm1::izotimClick()
{
    if (!m_about)
        return;
    // The place is worked out afresh from the window's present position: a main window at (100,
    // 50) puts the box at (233, 183).
    m_about->move(pos() + QPoint(AboutOffset, AboutOffset));
    m_about->show();
    // Raising brings a box that is already open but covered to the front; activating it then asks
    // for the keyboard focus.
    m_about->raise();
    m_about->activateWindow();
}

void TForm1::shqiponjaClick()
{
    WebLinks::open(services(), WebLinks::addresses().home);
}

void TForm1::facebookbClick()
{
    WebLinks::open(services(), WebLinks::addresses().programFacebook);
}

void TForm1::donacionbClick()
{
    WebLinks::open(services(), WebLinks::addresses().donation);
}
