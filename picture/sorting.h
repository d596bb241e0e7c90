// The body of BitmapImage::quickSort on plain storage, for the 3 x 3 windows
// of the filters, which refill one small array for every pixel.
#pragma once

// Sorts values[0 .. count - 1] in place; seeds the process-wide random
// generator with 31 first whenever count is at least 1.
void sortInts(int* values, int count, bool ascending);
