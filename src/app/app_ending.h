// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QApplication;
class TForm1;

// How the program ends other than by its close box: SIGTERM, SIGHUP and SIGINT end it at
// once without a question (unsaved changes stay in the working copy, for the next start
// to recover), and a desktop logout asks the close box's question about unsaved changes.
void installEndingHandlers(QApplication &application, TForm1 &form);
