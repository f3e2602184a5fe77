#include "app/tform1.h"

void TForm1::ngalartposhtbClick() {}
void TForm1::ngagjysaposhtbClick() {}
void TForm1::ngagjysanaltbClick() {}
void TForm1::ngaposhtlartbClick() {}
void TForm1::kalozerobClick() {}
void TForm1::Timer3Timer() {}
bool TForm1::shkotetekEvent(QEvent *) { return false; }
