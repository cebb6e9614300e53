// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/printing/recording_device.h"

// Keeps print output in memory: each drawing call appends an entry stamped with the current job
// and page, and the queries copy out the entries that match. beginJob has to come first, because
// it sets the two numbers used for the stamps. Entries of earlier jobs stay in the list, so the
// other queries compare with the latest job, while texts() spans all jobs.
std::vector<RecordingDevice::Entry> RecordingDevice::texts() const {
    std::vector<Entry> out;
    for (const Entry& e : entries)
        if (e.kind == Entry::Text)
            out.push_back(e);
    return out;
}

std::vector<RecordingDevice::Entry> RecordingDevice::textsOnPage(int page) const {
    std::vector<Entry> out;
    for (const Entry& e : entries)
        if (e.kind == Entry::Text && e.job == m_job && e.page == page)
            out.push_back(e);
    return out;
}

int RecordingDevice::pageCount() const {
    int n = 0;
    for (const Page& p : pages)
        if (p.job == m_job)
            ++n;
    return n;
}

void RecordingDevice::beginJob(const PrinterSettings& page) {
    ++m_job;
    // The first page is recorded here and beginPage adds the later ones: one beginJob and two
    // beginPage calls make pageCount() 3.
    m_page = 1;
    pages.push_back({m_job, page});
}

void RecordingDevice::beginPage(const PrinterSettings& page) {
    ++m_page;
    pages.push_back({m_job, page});
}

void RecordingDevice::drawText(double x, double y, const QString& text, const PrintFont& font) {
    entries.push_back({Entry::Text, m_job, m_page, x, y, text, font});
}

void RecordingDevice::blankLine(double x, double y, const PrintFont& font) {
    entries.push_back({Entry::Blank, m_job, m_page, x, y, QString(), font});
}

std::vector<RecordingDevice::Entry> RecordingDevice::lines() const {
    std::vector<Entry> out;
    for (const Entry& e : entries)
        if (e.kind == Entry::Line && e.job == m_job)
            out.push_back(e);
    return out;
}

void RecordingDevice::drawLine(double x1, double y1, double x2, double y2) {
    entries.push_back({Entry::Line, m_job, m_page, x1, y1, QString(), font(), x2, y2});
}

void RecordingDevice::endJob() {
    if (!refuseWith.isEmpty()) {
        // The reason is copied and cleared before the throw, so it refuses one job end; the next
        // one counts unless refuseWith is set again.
        const QString reason = refuseWith;
        refuseWith.clear();
        throw PrintError(reason);
    }
    ++jobsEnded;
}
