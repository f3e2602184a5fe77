// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/app_fixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>

#include "app/tform1.h"
#include "app/tform8.h"
#include "features/languages/language_switch.h"
#include "support/file_helpers.h"

AppFixture::AppFixture(const QStringList &extraArguments, const QString &splashPath)
{
    QStringList arguments{QCoreApplication::applicationFilePath()};
    arguments += extraArguments;
    windows = std::make_unique<AppWindows>(services, arguments);
    windows->form8->setImagePath(splashPath.isEmpty() ? dir.filePath(QStringLiteral("shqip.qlt"))
                                                      : splashPath);
    // The splash hands over at once: only the start-up test waits for its real second.
    windows->form8->setDuration(0);
    // An empty settings file: the windows keep their own English texts and no picker
    // shows. A test of the start-up language writes or removes it before start().
    windows->languages->setSettingsFile(SettingsFile(dir.path(), dir.path()));
    ::writeFile(settingsPath(), QByteArray());
    // The panels' choices too stay in the test's folder.
    windows->form1->setViewSettingsFolder(dir.path());
    windows->form1->setRecentFolder(dir.path());
    windows->form1->setBookmarksFolder(dir.filePath(QStringLiteral("bookmarks")));
}

QString AppFixture::settingsPath() const
{
    return dir.filePath(QStringLiteral("Morvanex.ini"));
}

AppFixture::~AppFixture()
{
    // Leave nothing modified behind: no question when the windows go.
    if (windows && windows->form1)
        windows->form1->setModifiedMarker(QByteArray("kurgjo"));
    windows.reset();
}

bool AppFixture::start()
{
    TForm1 *f = form();
    f->show();
    return QTest::qWaitFor([f] { return f->startupComplete() && f->isVisible(); }, 5000);
}

TForm1 *AppFixture::form() const
{
    return windows->form1.get();
}

QString AppFixture::writeFile(const QString &name, const QByteArray &bytes) const
{
    const QString path = dir.filePath(name);
    ::writeFile(path, bytes);
    return path;
}

QString AppFixture::openDocument(const QString &name, const QByteArray &bytes)
{
    return openDocumentAt(dir.filePath(name), bytes);
}

QString AppFixture::openDocumentAt(const QString &path, const QByteArray &bytes)
{
    ::writeFile(path, bytes);
    openExisting(path);
    return path;
}

void AppFixture::openExisting(const QString &path)
{
    services.reset();
    if (!form()->openFileDocument(path, path))
        qFatal("could not open %s", qPrintable(path));
    // The tests that build on an open document start from its complete working copy.
    if (!form()->session().awaitComplete())
        qFatal("the working copy of %s was not made", qPrintable(path));
    services.reset();
}

QByteArray AppFixture::readFile(const QString &path)
{
    return ::readFile(path);
}

QByteArray AppFixture::counting(qint64 length)
{
    QByteArray bytes(length, Qt::Uninitialized);
    for (qint64 i = 0; i < length; ++i)
        bytes[i] = char(i & 0xff);
    return bytes;
}
