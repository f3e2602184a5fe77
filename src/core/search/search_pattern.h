// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QtGlobal>

// The bytes a search compares, built from a dialog's entry when a search starts. With
// matchCase off the bytes are already folded (A-Z to a-z) and the document's bytes are
// folded the same way before they are compared.
struct SearchPattern {
    QByteArray data;
    qsizetype length = 0;
    bool matchCase = true;
};
