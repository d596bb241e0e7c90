// Undoing the line-end translation that some adb shells apply to a PNG
// streamed through their standard output.
#pragma once

#include "platform/bytes.h"

// The PNG in the output of "screencap -p": unchanged when it arrived as it
// was; with every CR LF turned back into LF when the shell translated LF into
// CR LF once (the signature then reads 89 50 4E 47 0D 0D 0A), with every
// CR CR LF turned into LF when it did so twice (89 50 4E 47 0D 0D 0D 0A).
// Empty when the output does not begin with 89 50 4E 47.
Bytes repairScreenshot(Bytes output);
