// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/app/freed_memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

// Asks glibc to trim its heaps, keeping no spare room on top.
void giveBackFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
