// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include "core/db/person_record.h"

class PrintDevice;

// The telephone list: name, organization, work and home number, 52 rows to a page under the same heading on
// every page. Rows are added one person at a time. A page is begun only for a row that goes on it.
class TelephoneList {
public:
    // pageDone runs after each full page (the window lets pending events run there); it may be empty.
    explicit TelephoneList(PrintDevice& device, std::function<void()> pageDone = {});
    void add(const PersonRecord& person);
    // Ends the job.
    void finish();

    // The columns' left edges, in centimetres.
    static constexpr double kColumns[4] = {0.5, 4, 10, 13};

private:
    void heading();

    PrintDevice& m_device;
    std::function<void()> m_pageDone;
    double m_y = 0.5;
};
