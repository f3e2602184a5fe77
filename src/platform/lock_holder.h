#pragma once

#include <QString>

// Why a file cannot be taken when another open file description holds its advisory lock:
// "It is open in another Morvanex" when the holder is known to be a Morvanex (this very
// program, or a process running the same executable or one named morvanex), "It is open
// in another program" otherwise. fd is any descriptor of the locked file.
QString heldElsewhereReason(int fd);
