// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Hands back to the system the memory the program has freed but the C library still keeps mapped for later
// allocations (glibc keeps freed memory inside its heaps); where the library cannot, it does nothing.
void giveBackFreedMemory();
