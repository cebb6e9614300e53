// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// The 100-byte header at the start of a data file, and what the pages themselves say when it lies. A damaged
// header (its first words, its page size, its page count) makes SQLite read no page of a file whose pages are all
// sound: the repair mends the header first, from the file's own pages, and then reads the file as usual.

// The page size of the file at path as its pages show it: of the sizes 512 to 65536, the one at which most pages
// have the structure of a b-tree page (a known page type, its cell pointers inside the page). The header's own size
// wins a tie. 0 when the file shows no page structure at any size.
int pageSizeFromPages(const QString& path);

struct HeaderMend {
    bool read = false;    // the header was read (the file holds at least 100 bytes)
    bool changed = false; // a field was wrong and is mended in the file
    QByteArray original;  // the header as it was, to put back (see restoreHeader)
    int pageSize = 0;     // the page size the file has (after the mend)
};

// Mends the fields of the header of the file at path that contradict the file: the opening words, the page size
// (from pageSizeFromPages), the page count (the whole pages the file holds), and the fields that have a single sound
// value (the payload fractions, the format numbers). Everything else is left as it is. Nothing is written when nothing
// is wrong; changed is false when the mend could not be written.
HeaderMend mendFileHeader(const QString& path);

// Puts the header the mend found back (a repair that could not go on leaves the file as it was).
bool restoreHeader(const QString& path, const HeaderMend& mend);
