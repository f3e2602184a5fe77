#include "app/tform1.h"

void TForm1::hextekMouseDown(QMouseEvent *) {}
void TForm1::tekstiMouseDown(QMouseEvent *) {}
void TForm1::hextekMouseMove(QMouseEvent *) {}
void TForm1::tekstiMouseMove(QMouseEvent *) {}
void TForm1::hextekMouseUp(QMouseEvent *) {}
void TForm1::tekstiMouseUp(QMouseEvent *) {}
void TForm1::hextekClick() {}
void TForm1::tekstiClick() {}
void TForm1::hextekSelectionChange() {}
void TForm1::tekstiSelectionChange() {}
void TForm1::mirrorToHextek() {}
void TForm1::mirrorToTeksti() {}
void TForm1::updateSelectionLength() {}
void TForm1::hextekMouseWheel(bool) {}
void TForm1::tekstiMouseWheel(bool) {}
void TForm1::Timer1Timer() {}
void TForm1::Timer2Timer() {}
void TForm1::hextekKeyDown(int, Qt::KeyboardModifiers) {}
void TForm1::hextekKeyPress(QChar) {}
void TForm1::hextekKeyUp(int, Qt::KeyboardModifiers) {}
void TForm1::tekstiKeyDown(int, Qt::KeyboardModifiers) {}
void TForm1::tekstiKeyPress(QChar) {}
void TForm1::tekstiKeyUp(int, Qt::KeyboardModifiers) {}
void TForm1::kopjobClick() {}
void TForm1::ngjitezavencobClick() {}
