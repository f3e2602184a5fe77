#pragma once

#include <QDialog>

// The Replace dialog.
class TForm3 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm3(QWidget *parent = nullptr);

    // The message texts that the language routines replace.
    QString cannotFindText = QStringLiteral("Cannot find: ");
    QString findCaptionText = QStringLiteral("Find");
    QString saveChangesText = QStringLiteral("Save changes to ");
    QString searchingText = QStringLiteral("Searching...   ");
    QString replaceCaptionText = QStringLiteral("Replace");
    QString replacedCountText = QStringLiteral(" occurences replaced.");
};
