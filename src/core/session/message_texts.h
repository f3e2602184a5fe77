#pragma once

#include <QHash>
#include <QString>
#include <initializer_list>
#include <utility>

// Where a feature's message texts go when the language changes: each text under its
// catalogue name, "<window>.<name>" (a name ending in "Text").
using MessageTexts = QHash<QString, QString *>;

inline void addMessageTexts(MessageTexts &table, const char *window,
                            std::initializer_list<std::pair<const char *, QString *>> texts)
{
    for (const auto &[name, text] : texts)
        table.insert(QLatin1String(window) + QLatin1Char('.') + QLatin1String(name), text);
}
