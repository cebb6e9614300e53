// SPDX-License-Identifier: GPL-3.0-or-later
// The two long reports at the design limit of 32,767 people, into a PDF file through the QPrinter device: the
// labels (1,093 sheets) and the telephone list (631 pages). Each reports its time and its peak resident memory
// beside a bare Qt loop that draws the same texts at the same places into a QPrinter PDF, measured in the same
// run: the loop is what drawing alone costs, so the ratio is what the report adds (reading, layout, the model).
#include "bench_gen_people.h"
#include "bench_measure.h"
#include "bench_people.h"
#include "bench_window.h"

#include "core/printing/labels.h"
#include "core/printing/report_rows.h"
#include "core/printing/reports.h"
#include "core/printing/telephone_list.h"
#include "ui/printing/page_view.h"
#include "ui/printing/preview_device.h"
#include "ui/printing/qprinter_device.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <malloc.h>
#include <string>

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

namespace {
QTemporaryDir& outDir() {
    static QTemporaryDir dir;
    return dir;
}

QString roster() {
    static const QString path = [] {
        const QString shared = genPeopleDataFile(32767);
        return shared.isEmpty() ? benchDataFile(32767) : shared;
    }();
    return path;
}

// The memory the heap holds in use now (small blocks and mapped ones), in MB: freed memory the process keeps
// for later does not count, so a job's own memory shows even where the process's peak does not move.
double heapInUseMb() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

// The Qt device, counting the pages it begins and the most heap in use at any page's start, above the heap in use
// when it was made. The probe walks the heap's free blocks, which takes long in a process that has run many
// benchmarks before (tens of milliseconds a page): the time it takes is kept, so that the job is timed without it.
class CountingDevice : public QPrinterDevice {
public:
    explicit CountingDevice(const QString& file)
        : QPrinterDevice(CurrentPrinter{}, [file] { return file; }), m_before(probe()) {}
    int pages = 0;
    double jobMb() { return std::max(m_peak, probe()) - m_before; }
    double probeSeconds() const { return m_probeSeconds; }

protected:
    void beginJob(const PrinterSettings& page) override {
        QPrinterDevice::beginJob(page);
        pages = 1;
    }
    void beginPage(const PrinterSettings& page) override {
        m_peak = std::max(m_peak, probe());
        QPrinterDevice::beginPage(page);
        ++pages;
    }

private:
    double probe() {
        const auto start = std::chrono::steady_clock::now();
        const double mb = heapInUseMb();
        m_probeSeconds += secondsSince(start);
        return mb;
    }
    double m_before = 0, m_peak = 0, m_probeSeconds = 0;
};

// One text to draw: page (0-based), position in cm, and which of two fonts.
struct Placed {
    int page;
    double x, y;
    QString text;
    bool heading;
};

// The texts the report draws, at its places, read from the file beforehand.
std::vector<Placed> labelTexts() {
    std::vector<Placed> out;
    int n = 0;
    ReportRows::forEachInGroup(roster(), QStringLiteral("*"), [&](const PersonRecord& p) {
        const int page = n / 30, column = n % 3, row = (n % 30) / 3;
        const QString lines[] = {p.text(Col::COMPANY), p.text(Col::FIRST_NAME) + ' ' + p.text(Col::LAST_NAME),
                                 p.text(Col::ADDR),
                                 p.text(Col::CITY) + ", " + p.text(Col::STATE) + ' ' + p.text(Col::ZIP)};
        for (int i = 0; i < 4; ++i)
            out.push_back({page, column * 7.0, row * 2.6 + 0.7 + 0.4 * i, lines[i], false});
        ++n;
    });
    return out;
}

std::vector<Placed> listTexts() {
    std::vector<Placed> out;
    int n = 0;
    const double xs[] = {0.5, 4, 10, 13};
    const QString titles[] = {"Name:", "Organization", "Work #", "Home #"};
    ReportRows::forEachInGroup(roster(), QStringLiteral("*"), [&](const PersonRecord& p) {
        const int page = n / 52;
        if (n % 52 == 0)
            for (int i = 0; i < 4; ++i)
                out.push_back({page, xs[i], 0.5, titles[i], true});
        const QString values[] = {p.text(Col::FIRST_NAME).trimmed() + ' ' + p.text(Col::LAST_NAME).trimmed(),
                                  p.text(Col::COMPANY), p.text(Col::PHONE), p.text(Col::HOME_PHONE)};
        for (int i = 0; i < 4; ++i)
            out.push_back({page, xs[i], 1.0 + 0.5 * (n % 52), values[i], false});
        ++n;
    });
    return out;
}

// The bare loop: a QPrinter PDF, two fonts, drawText at each place, newPage between pages.
double bareQt(const std::vector<Placed>& texts, double size, const QString& file) {
    const auto start = std::chrono::steady_clock::now();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QPrinterDevice::pdfMargins(),
                                      QPageLayout::Point));
    QPainter painter(&printer);
    QFont regular(QStringLiteral("Arial"));
    regular.setPointSizeF(size);
    QFont bold = regular;
    bold.setBold(true);
    const double pxPerCm = printer.resolution() / 2.54;
    const double ascent = QFontMetricsF(regular, &printer).ascent();
    int page = 0;
    bool heading = false;
    painter.setFont(regular);
    for (const Placed& t : texts) {
        if (t.page != page) {
            printer.newPage();
            page = t.page;
        }
        if (t.heading != heading) {
            painter.setFont(t.heading ? bold : regular);
            heading = t.heading;
        }
        if (!t.text.isEmpty())
            painter.drawText(QPointF(t.x * pxPerCm, t.y * pxPerCm + ascent), t.text);
    }
    painter.end();
    return secondsSince(start);
}

template <class Report>
void runReport(benchmark::State& state, const std::vector<Placed>& texts, double size, Report report) {
    const QString ours = outDir().filePath(QStringLiteral("ours.pdf"));
    const QString bare = outDir().filePath(QStringLiteral("bare.pdf"));
    double oursSeconds = 0, bareSeconds = 0, memory = 0, oursMemory = 0, bareMemory = 0, jobMemory = 0;
    double probeSeconds = 0; // the heap probes of the job's device, not counted in its time
    int pages = 0, runs = 0;
    for (auto _ : state) {
        resetPeakMemory();
        const double before = peakMemoryMb();
        const auto start = std::chrono::steady_clock::now();
        CountingDevice device(ours);
        report(device);
        jobMemory = std::max(jobMemory, device.jobMb());
        oursSeconds += secondsSince(start) - device.probeSeconds();
        probeSeconds += device.probeSeconds();
        pages = device.pages;
        oursMemory = std::max(oursMemory, peakMemoryMb() - before);
        memory = std::max(memory, peakMemoryMb());
        state.PauseTiming();
        resetPeakMemory();
        const double bareBefore = peakMemoryMb();
        bareSeconds += bareQt(texts, size, bare);
        bareMemory = std::max(bareMemory, peakMemoryMb() - bareBefore);
        ++runs;
        state.ResumeTiming();
    }
    state.counters["pages"] = pages;
    state.counters["ours_s"] = oursSeconds / runs;
    state.counters["heap_probe_s"] = probeSeconds / runs;
    state.counters["bare_qt_s"] = bareSeconds / runs;
    state.counters["ratio"] = oursSeconds / bareSeconds;
    state.counters["peak_rss_MB"] = memory;
    state.counters["job_rss_growth_MB"] = oursMemory;
    state.counters["bare_rss_growth_MB"] = bareMemory;
    // The job's own memory: the heap it held in use at its peak (page by page), above what was in use before.
    state.counters["job_heap_MB"] = jobMemory;
}
} // namespace

static void BM_PrintLabels(benchmark::State& state) {
    ensureApplication();
    const std::vector<Placed> texts = labelTexts();
    SilentDialogs dialogs;
    runReport(state, texts, 8,
              [&](PrintDevice& d) { Reports::PrintLabels(d, dialogs, roster(), QStringLiteral("*")); });
}
BENCHMARK(BM_PrintLabels)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_PrintList(benchmark::State& state) {
    ensureApplication();
    const std::vector<Placed> texts = listTexts();
    runReport(state, texts, 8, [&](PrintDevice& d) { Reports::PrintList(d, roster(), QStringLiteral("*")); });
}
BENCHMARK(BM_PrintList)->Unit(benchmark::kMillisecond)->Iterations(3);

// The preview of the labels of all 32,767 people (1,093 sheets): from the menu entry to the first page drawn, the
// job kept page by page and only the page shown drawn. Beside it, in the same run, the labels job to a PDF file,
// what the user waits for without the preview.
static void BM_PreviewLabelsFirstPage(benchmark::State& state) {
    ensureApplication();
    SilentDialogs dialogs;
    double previewSeconds = 0, pdfSeconds = 0;
    int runs = 0;
    size_t pages = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        PreviewDevice device(CurrentPrinter{});
        Reports::PrintLabels(device, dialogs, roster(), QStringLiteral("*"));
        const std::shared_ptr<const RecordedJob> job = device.job();
        const QImage first = PageView::render(job->pages.front(), 96 / 2.54);
        benchmark::DoNotOptimize(first.constBits());
        previewSeconds += secondsSince(start);
        pages = job->pages.size();
        state.PauseTiming();
        const auto pdfStart = std::chrono::steady_clock::now();
        CountingDevice pdf(outDir().filePath(QStringLiteral("labels.pdf")));
        Reports::PrintLabels(pdf, dialogs, roster(), QStringLiteral("*"));
        pdfSeconds += secondsSince(pdfStart) - pdf.probeSeconds();
        ++runs;
        state.ResumeTiming();
    }
    state.counters["pages"] = double(pages);
    state.counters["preview_first_page_s"] = previewSeconds / runs;
    state.counters["labels_pdf_s"] = pdfSeconds / runs;
    state.counters["ratio"] = previewSeconds / pdfSeconds;
}
BENCHMARK(BM_PreviewLabelsFirstPage)->Unit(benchmark::kMillisecond)->Iterations(3);
