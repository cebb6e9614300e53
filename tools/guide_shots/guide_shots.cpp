// SPDX-License-Identifier: GPL-3.0-or-later
// Makes the user guide's pictures: every window of the program on a scratch program folder with a few sample
// people, drawn as the user sees it, saved as PNG files into the folder given. Run under an X server (make guide
// starts Xvfb), so the fonts and the style are those of a desktop.
#include "core/app/dialogs.h"
#include "core/db/data_connection.h"
#include "core/db/schema.h"
#include "core/printing/envelope.h"
#include "core/printing/reports.h"
#include "core/search/people_index.h"
#include "ui/app/app_context.h"
#include "ui/app/qt_dialogs.h"
#include "ui/config/frm_flags.h"
#include "ui/exchange/frm_import.h"
#include "ui/main_window/button_images.h"
#include "ui/main_window/frm_edit.h"
#include "ui/printing/frm_label_sheet.h"
#include "ui/printing/frm_preview.h"
#include "ui/printing/frm_printer.h"
#include "ui/printing/preview_device.h"
#include "ui/printing/system_printer_catalog.h"
#include "ui/search/frm_find.h"
#include "ui/start_up/frm_splash.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

struct Sample {
    const char *prefix, *first, *last, *company, *title, *address, *city, *state, *zip, *phone, *email;
    int referredBy; // 0: nobody
};

const Sample kPeople[] = {
    {"Ms", "Ann", "Lee", "Lee & Ray Realty", "Broker", "12 Elm Street", "Springfield", "IL", "62701", "(217) 555-0142",
     "ann@leeray.example", 0},
    {"Mr", "Bob", "Ray", "Lee & Ray Realty", "Agent", "12 Elm Street", "Springfield", "IL", "62701", "(217) 555-0143",
     "bob@leeray.example", 1},
    {"Dr", "Carla", "Diaz", "Riverside Clinic", "Physician", "400 River Road", "Peoria", "IL", "61602",
     "(309) 555-0170", "cdiaz@riverside.example", 2},
    {"Mrs", "Dana", "Kent", "", "", "8 Oak Lane", "Decatur", "IL", "62521", "555-0188", "dana.kent@example.com", 2},
    {"Mr", "Evan", "Moss", "Moss Printing", "Owner", "77 Main Street", "Champaign", "IL", "61820", "(217) 555-0199",
     "evan@mossprint.example", 1},
};

void fill(const QString& dataFile) {
    createEmptyDataFile(dataFile);
    DataConnection conn(dataFile);
    SQLite::Statement insert(conn.db(),
                             "INSERT INTO Data (PREFIX, FIRST_NAME, LAST_NAME, COMPANY, TITLE, ADDR, CITY, STATE, "
                             "ZIP, PHONE, E_MAIL, REFERRED) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)");
    for (const Sample& p : kPeople) {
        const char* values[] = {p.prefix, p.first, p.last, p.company, p.title, p.address,
                                p.city,   p.state, p.zip,  p.phone,   p.email};
        for (int i = 0; i < 11; ++i)
            insert.bind(i + 1, values[i]);
        insert.bind(12, p.referredBy);
        insert.exec();
        insert.reset();
    }
}

// For the reports drawn into a picture: nothing to answer, nobody to tell.
class QuietDialogs : public Dialogs {
public:
    bool yesNo(const QString&, const QString&) override { return false; }
    void message(const QString&, const QString&) override {}
    QString input(const QString&, const QString&, const QString&) override { return {}; }
    void beep() override {}
};

bool save(QWidget* w, const QString& folder, const char* name) {
    w->show();
    w->raise();
    w->activateWindow();
    if (!QTest::qWaitForWindowExposed(w))
        return false;
    QTest::qWait(150);
    const QString path = QDir(folder).filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
    const bool ok = w->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zindo"));
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder for the pictures>\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    QTemporaryDir scratch;
    QtDialogs dialogs;
    AppContext context(dialogs, scratch.path());
    context.settings.DataFolder = scratch.path();
    fill(context.dataFile());
    SystemPrinterCatalog printers;
    context.printerCatalog = &printers;
    context.printer = CurrentPrinter::atStart(printers);

    bool ok = true;
    {
        frmSplash splash(context);
        ok &= save(&splash, out, "splash");
    }
    frmEdit main(context);
    if (!main.load())
        return 1;
    ok &= save(&main, out, "main-window");
    {
        auto conn = std::make_shared<DataConnection>(context.dataFile());
        frmFind find(context, std::make_shared<PeopleIndex>(conn), ButtonImages::exit());
        ok &= save(&find, out, "search-window");
    }
    {
        frmflags flags(context, ButtonImages::exit(), ButtonImages::windowIcon());
        ok &= save(&flags, out, "configuration-window");
    }
    {
        frmPrinter printer(context, printers, &main);
        ok &= save(&printer, out, "printer-window");
    }
    {
        frmLabelSheet sheet(labelPlacementFor(context.settings, QString()), envelopeFor(context.settings).name,
                            QStringLiteral("PDF file"), {}, &main);
        ok &= save(&sheet, out, "label-sheet-window");
    }
    {
        PreviewDevice device(CurrentPrinter{});
        QuietDialogs quiet;
        Reports::PrintLabels(device, quiet, context.dataFile(), QStringLiteral("*"));
        frmPreview preview(device.job(), &main);
        preview.resize(700, 760);
        ok &= save(&preview, out, "preview-window");
    }
    {
        frmIMPORT import(&main);
        import.showPerson(QStringLiteral("Carla Diaz"), 0.4);
        ok &= save(&import, out, "import-window");
    }
    return ok ? 0 : 1;
}
