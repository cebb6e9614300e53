// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/printing/telephone_list.h"

#include "core/printing/print_device.h"
#include "core/printing/prn_setup.h"

// Prints people as rows of four columns, half a centimetre apart, with m_y as the height of the
// last line drawn. The constructor draws the first heading, add() steps down and draws a row, and
// finish() ends the job, so it has to come last. PrnSetup runs on both sides of a heading because
// headings and rows differ in its last argument.
TelephoneList::TelephoneList(PrintDevice& device, std::function<void()> pageDone)
    : m_device(device), m_pageDone(std::move(pageDone)) {
    PrnSetup(m_device, kScaleCentimetres, QStringLiteral("Arial"), 8, true);
    heading();
    PrnSetup(m_device, kScaleCentimetres, QStringLiteral("Arial"), 8, false);
}

void TelephoneList::heading() {
    m_y = 0.5;
    static const QString titles[] = {QStringLiteral("Name:"), QStringLiteral("Organization"), QStringLiteral("Work #"),
                                     QStringLiteral("Home #")};
    for (int i = 0; i < 4; ++i) {
        m_device.setCurrentX(kColumns[i]);
        m_device.setCurrentY(m_y);
        m_device.print(titles[i]);
    }
}

void TelephoneList::add(const PersonRecord& p) {
    // Tested before the step down: rows lie at 1.0, 1.5 and so on to 26.5, which makes 52. At 26.0
    // one more row fits; at 26.5 the next person starts a page.
    if (m_y > 26) {
        if (m_pageDone)
            m_pageDone();
        m_device.NewPage();
        PrnSetup(m_device, kScaleCentimetres, QStringLiteral("Arial"), 8, true);
        heading();
        PrnSetup(m_device, kScaleCentimetres, QStringLiteral("Arial"), 8, false);
    }
    m_y += 0.5;
    const QString values[] = {
        PrintText::rtrim(p.text(Col::FIRST_NAME)) + QLatin1Char(' ') + PrintText::ltrim(p.text(Col::LAST_NAME)),
        p.text(Col::COMPANY),
        p.text(Col::PHONE),
        p.text(Col::HOME_PHONE),
    };
    for (int i = 0; i < 4; ++i) {
        m_device.setCurrentX(kColumns[i]);
        m_device.setCurrentY(m_y);
        m_device.print(values[i]);
    }
}

void TelephoneList::finish() {
    m_device.EndDoc();
}
