#pragma once

#include <QDialog>

// The Find dialog.
class TForm2 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm2(QWidget *parent = nullptr);

    // The message texts that the language routines replace.
    QString cannotFindText = QStringLiteral("Cannot find: ");
    QString findCaptionText = QStringLiteral("Find");
    QString searchingText = QStringLiteral("Searching...   ");
};
