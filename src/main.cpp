#include <QApplication>

#include "app/app_ending.h"
#include "app/app_windows.h"
#include "app/tform1.h"
#include "platform/qt_user_services.h"

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Morvanex"));
    QApplication::setOrganizationName(QStringLiteral("Morvanex"));
    QtUserServices services;
    AppWindows windows(services, QApplication::arguments());
    installEndingHandlers(application, *windows.form1);
    windows.form1->show();
    return QApplication::exec();
}
