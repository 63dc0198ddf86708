// Writes the empty catalogue the program installs on its first start
// ("data.dll"), protected by the database password's default.

#include "core/catalog_schema.h"
#include "platform/runtime/error.h"
#include "platform/sys/settings.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_catalog <output file>\n");
        return 2;
    }
    const QString target = QFile::decodeName(argv[1]);
    // The catalogue is built beside the target, for example data.dll.partial for data.dll, so a
    // failed build leaves an existing target untouched.
    const QString partial = target + QStringLiteral(".partial");
    // A partial file left by an interrupted run must not be mixed into the new one.
    QFile::remove(partial);
    try {
        catalog::WriteEmptyCatalog(partial, QString::fromUtf8(settings::kDefaultDatabasePassword));
    } catch (const RtError& e) {
        std::fprintf(stderr, "make_catalog: %d %s\n", e.number(), qPrintable(e.description()));
        QFile::remove(partial);
        return 1;
    }
    // QFile::rename does not overwrite, so an old target has to go first, and only once the new
    // catalogue is complete.
    QFile::remove(target);
    if (!QFile::rename(partial, target)) {
        std::fprintf(stderr, "make_catalog: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
