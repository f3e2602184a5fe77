// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>

#include "app/app_ending.h"
#include "app/app_windows.h"
#include "core/program/command_line.h"
#include "app/tform1.h"
#include "platform/qt_user_services.h"

int main(int argc, char *argv[])
{
    const CommandLine::Request request = CommandLine::parse(CommandLine::decode(argc, argv));
    if (request.kind != CommandLine::Request::Kind::Start)
        return CommandLine::answer(request);

    // The toolkit sees none of the user's arguments: a file named like one of its
    // options (-reverse, -style) is the user's file, not a setting.
    static char programName[] = "morvanex";
    int toolkitArgc = 1;
    char *toolkitArgv[] = {argc > 0 && argv[0] ? argv[0] : programName, nullptr};
    QApplication application(toolkitArgc, toolkitArgv);
    QApplication::setApplicationName(QStringLiteral("Morvanex"));
    QApplication::setOrganizationName(QStringLiteral("Morvanex"));
    // The desktop shows the window under the name and icon of the desktop entry of this id.
    QApplication::setDesktopFileName(QStringLiteral(MORVANEX_APP_ID));

    QtUserServices services;
    QStringList arguments{QApplication::applicationFilePath()};
    if (!request.path.isEmpty())
        arguments << request.path;
    AppWindows windows(services, arguments);
    installEndingHandlers(application, *windows.form1);
    windows.form1->show();
    return QApplication::exec();
}
