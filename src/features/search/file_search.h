// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include "core/search/search_engine.h"
#include "features/search/search_host.h"
#include "core/search/search_pattern.h"

class Reporter;

// Find and Replace over the open file document, with what the user sees: the
// match shown, "Cannot find: " and the echo, a failed read or write, the count of
// replacements.
namespace FileSearch {

// The catalogue keys of a dialog's texts ("Form2.cannotFindText"), looked up as each
// message is built, and how long a run goes before the progress window shows.
struct Texts {
    const char *cannotFind;
    const char *findCaption;
    const char *searching;
    int progressDelay = 500;
    // The progress caption's words around the sector numbers (see SectorRules).
    const char *sectorOf;
};

using Outcome = SearchOutcome;

// Searches from the selection on screen and shows the occurrence found; not found is
// reported with the echo. An empty pattern finds nothing.
Outcome find(SearchHost &host, const SearchPattern &pattern, const QString &echo,
             SearchEngine::Direction direction, const Texts &texts);

// Scrolls the page so that the occurrence at offset is on it (on the first row, or on its
// own row when it lies beyond the scroll maximum) and selects it in both panes.
void showMatch(SearchHost &host, qint64 offset, qint64 length);

// "Cannot find: " and the pattern as shownPattern names it, caption "Find", an information
// icon; note, when given, on a line of its own after it.
void reportNotFound(const Reporter &reporter, const Texts &texts, const QString &echo, const QByteArray &bytes,
                    const QByteArray &mask = {}, const QString &note = {});

// The catalogue keys of Replace All's texts.
struct ReplaceTexts {
    const char *searching;
    const char *replaceCaption;
    const char *replacedCount;
    int progressDelay = 500;
};

// Replaces every occurrence in the working copy and reports the count.
void replaceAll(SearchHost &host, const SearchPattern &pattern, const QByteArray &replacement,
                const ReplaceTexts &texts);

// Writes the replacement over the bytes at the caret (the match the dialog selected); the
// bits under the find pattern's wildcards (mask, see SearchPattern) keep their value.
void replaceAtCaret(SearchHost &host, const QByteArray &replacement, const QByteArray &mask = {});

} // namespace FileSearch
