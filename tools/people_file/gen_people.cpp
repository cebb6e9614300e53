// SPDX-License-Identifier: GPL-3.0-or-later
// Writes synthetic people as a legacy comma-separated person file (see people_file/people_file.h).
//   zindo_gen_people [--count N] [--seed S] [--encoding cp1252|utf-8] [--short] [--edge-cases] [--data-pack]
//                    -o FILE
#include "people_file/people_file.h"

#include <cstdio>

#include <QCoreApplication>
#include <QStringList>

// Reads the options from left to right into one PeopleFile::Options, then hands it to
// PeopleFile::writeFile with the output path. The first bad option ends the reading and leads to
// the usage text and exit status 2; a failed write gives 1, success 0.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    PeopleFile::Options options;
    QString output;
    bool ok = true;
    // Takes the argument after an option. With none left it clears ok and returns an empty string,
    // so a trailing "--seed" ends in the usage text.
    auto value = [&] { return args.isEmpty() ? (ok = false, QString()) : args.takeFirst(); };
    while (ok && !args.isEmpty()) {
        const QString a = args.takeFirst();
        bool number = true;
        if (a == QLatin1String("--count"))
            options.count = value().toInt(&number);
        else if (a == QLatin1String("--seed"))
            options.seed = value().toULongLong(&number);
        else if (a == QLatin1String("--encoding")) {
            const QString e = value().toLower();
            ok = e == QLatin1String("cp1252") || e == QLatin1String("utf-8");
            options.encoding = e == QLatin1String("utf-8") ? PeopleFile::Encoding::Utf8 : PeopleFile::Encoding::Cp1252;
        } else if (a == QLatin1String("--short"))
            options.layout = PeopleFile::Layout::Short;
        else if (a == QLatin1String("--edge-cases"))
            options.edgeCases = true;
        else if (a == QLatin1String("--data-pack"))
            options.dataPack = true;
        else if (a == QLatin1String("-o"))
            output = value();
        else
            ok = false;
        // Checked after each option: "--count ten" and a negative count both stop the loop, while
        // a count of 0 passes.
        ok = ok && number && options.count >= 0;
    }
    // A run without -o reads all its options without error and is caught only here.
    if (!ok || output.isEmpty()) {
        std::fputs("usage: zindo_gen_people [--count N] [--seed S] [--encoding cp1252|utf-8] [--short] "
                   "[--edge-cases] [--data-pack] -o FILE\n",
                   stderr);
        return 2;
    }
    if (!PeopleFile::writeFile(output, options)) {
        std::fprintf(stderr, "zindo_gen_people: cannot write %s\n", qPrintable(output));
        return 1;
    }
    return 0;
}
