// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/help/help_window.h"

#include <QFile>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "view/window_placement.h"

// Builds the help dialog with its text loaded once from a Markdown resource built into the
// program, and shows it on request beside the window that asks.
HelpWindow::HelpWindow(QWidget *parent)
    : QDialog(parent)
    , helpText(new QTextBrowser(this))
    , closeButton(new QPushButton(QStringLiteral("Close"), this))
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Morvanex Help"));
    setModal(false);
    resize(720, 560);

    helpText->setObjectName(QStringLiteral("helpText"));
    helpText->setAccessibleName(QStringLiteral("Help text"));
    // Web links open in the system's browser; the text browser would otherwise try to load them
    // itself.
    helpText->setOpenExternalLinks(true);
    QFile readme(QStringLiteral(":/help/README.md"));
    // If the resource does not open, the text stays empty and the window still works.
    if (readme.open(QIODevice::ReadOnly))
        helpText->setMarkdown(QString::fromUtf8(readme.readAll()));

    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setDefault(true);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(helpText);
    layout->addWidget(closeButton, 0, Qt::AlignRight);
    setTabOrder(helpText, closeButton);
}

void HelpWindow::showBeside(QWidget *owner)
{
    showBesideOwner(this, owner, QPoint(60, 60));
    activateWindow();
}
