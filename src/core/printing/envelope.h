// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include <QPointF>

#include "core/db/person_record.h"
#include "core/printing/print_device.h"

struct AppSettings;
class Dialogs;
class PrintDevice;

// An envelope Zindo prints on, fed landscape: its paper and where the recipient's block begins (from the printable
// area's top-left, in centimetres, as the return address is). The No. 10 envelope first, the default; DL and C5 for
// A4 countries.
struct EnvelopeSize {
    QString name;
    PaperSize paper;
    QPointF recipient;
};
const std::vector<EnvelopeSize>& envelopeSizes();
// The envelope chosen in the settings; the No. 10 envelope when none or an unknown one is named.
const EnvelopeSize& envelopeFor(const AppSettings& settings);
// Keeps the choice in the settings (the caller writes the settings file).
void keepEnvelope(AppSettings& settings, const QString& name);

// One envelope, landscape, No. 10 unless another is chosen: the return address in the top-left corner when the
// option is on, and the recipient's block (on a No. 10 envelope 10 cm from the left and 4.5 cm from the top). The
// printer is left on US Letter portrait afterwards, also when the job was refused.
void printEnvelope(PrintDevice& device, const PersonRecord& recipient, const AppSettings& settings);

// The return-address prompts: the name (asked again while it has 2 characters or fewer, three times at most),
// then the three address lines, into the settings (the caller writes the settings file); a line whose box is
// cancelled stays as it was. False when no name was given (the user has been told and nothing changed).
bool askReturnAddress(AppSettings& settings, Dialogs& dialogs);
