// Child process of tst_safewrite: runs one of the program's writers under a
// file size limit, the way a full disk stops a save part-way, or onto a full
// file system the test has mounted.
//
//   mtv_safewrite_child <writer> <path> <limit in bytes, -1 for none> [kill]
//
// Prints "error: <text>" when the writer reports a failure. Exit code 0: the
// writer succeeded; 1: it failed. With "kill", reaching the limit kills the
// process with SIGKILL instead, in the middle of its write.

#include "TestFiles.h"

#include "common/ActivityLog.h"
#include "common/TextFile.h"
#include "engine/CollagePlan.h"
#include "layout/DesignSnapshot.h"
#include "layout/LayerStack.h"
#include "layout/ProjectFile.h"
#include "layout/PsdFile.h"
#include "library/LibraryFiles.h"
#include "output/OutputFormats.h"
#include "settings/IniFile.h"
#include "settings/LanguageIO.h"
#include "shapes/SavedShapes.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

using namespace mtv;

namespace {

// Noise does not compress, so the encoded pictures stay large.
QImage Noise(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    QRandomGenerator rng(7);
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<quint32 *>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = rng.generate() | 0xFF000000u;
    }
    return img;
}

void KillSelf(int)
{
    ::kill(::getpid(), SIGKILL);
}

bool Write(const QString &writer, const QString &path, QString *error)
{
    const QFileInfo fi(path);
    if (writer == QLatin1String("ini")) {
        IniFile ini = IniFile::fromText(QStringLiteral("[Settings]\nQuality=3\n"));
        ini.writeString(QStringLiteral("Folders"), QStringLiteral("LastPictureFolder"),
                        QString(200000, QLatin1Char('f')));
        return ini.save(path, error);
    }
    if (writer == QLatin1String("lst")) {
        QStringList lines;
        for (int i = 0; i < 5000; ++i)
            lines << QStringLiteral("/home/anna/Pictures/Holiday %1/IMG_%2.jpg")
                         .arg(i / 100)
                         .arg(i, 5, 10, QLatin1Char('0'));
        return WriteLibraryList(fi.path() + QLatin1Char('/'), fi.completeBaseName(), lines, error);
    }
    if (writer == QLatin1String("log")) {
        for (int i = 0; i < 5000; ++i)
            ActivityLog::instance().log(QStringLiteral("Added picture %1 to the library").arg(i));
        return ActivityLog::instance().saveTo(path, error);
    }
    if (writer == QLatin1String("language")) {
        // The fallback file reports no error; it must still be whole or absent.
        const LanguageChoice choice =
            ChooseLanguageFile(QStringLiteral("English"), fi.path() + QStringLiteral("/none"), fi.path());
        return SplitLines(DecodeText(test::ReadBytes(choice.languageFile))) == DefaultLanguageLines();
    }
    if (writer == QLatin1String("project")) {
        LayerStack stack;
        for (int i = 0; i < 40; ++i)
            stack.addLayer(QImage(4, 4, QImage::Format_ARGB32_Premultiplied));
        stack.records.resize(stack.count());
        for (int i = 0; i < stack.count(); ++i) {
            const QString file = QStringLiteral("/art/%1/").arg(i) + QString(4000, QLatin1Char('a'));
            stack.records.setRecord(i, {KindArtwork, file, 0, 0, false, false});
        }
        const QString base = fi.path() + QLatin1Char('/') + fi.completeBaseName();
        return WriteProjectXml(base, ProjectOptions(), stack, error);
    }
    if (writer == QLatin1String("psd")) {
        PsdDocument doc;
        doc.size = QSize(300, 200);
        doc.layers.append({QStringLiteral("noise"), QPoint(0, 0), Noise(300, 200)});
        return SavePsd(path, doc, error);
    }
    if (writer == QLatin1String("shape")) {
        return WriteShapeFile(Noise(600, 400), path, error);
    }
    // The finished collage in each of the types the Save page offers.
    const std::pair<const char *, CollageFormat> collages[] = {{"jpeg", CollageFormat::Jpeg},
                                                               {"png", CollageFormat::Png},
                                                               {"bmp", CollageFormat::Bmp},
                                                               {"tiff", CollageFormat::Tiff}};
    for (const auto &[name, format] : collages)
        if (writer == QLatin1String(name))
            return SaveCollageImage(Noise(300, 200), path, format, 95, 300, error);
    // The autosave's files: the design as a snapshot and the collage's plan (its
    // library is the list above), each written as the autosave writes them.
    if (writer == QLatin1String("snapshot")) {
        DesignState design;
        design.page = QSize(600, 400);
        design.layers.addLayer(Noise(600, 400));
        design.layers.records.resize(design.layers.count());
        return WriteTextBytes(path, WriteDesignSnapshot(design), error);
    }
    if (writer == QLatin1String("plan")) {
        CollagePlan plan;
        plan.width = 4000;
        plan.height = 3000;
        for (int i = 0; i < 2000; ++i) {
            PlannedPhoto p;
            p.file = QStringLiteral("/home/anna/Pictures/Holiday/IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
            p.width = p.height = 300;
            p.stack = i;
            plan.photos.append(p);
        }
        return WriteTextBytes(path, WriteCollagePlan(plan), error);
    }
    *error = QStringLiteral("unknown writer %1").arg(writer);
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fputs("usage: mtv_safewrite_child <writer> <path> <limit> [kill]\n", stderr);
        return 2;
    }
    const qint64 limit = args.at(3).toLongLong();
    if (limit >= 0) {
        // Ignored, the signal turns into a failing write with EFBIG ("File too large").
        const bool kill = args.size() > 4 && args.at(4) == QLatin1String("kill");
        std::signal(SIGXFSZ, kill ? KillSelf : SIG_IGN);
        rlimit r{};
        getrlimit(RLIMIT_FSIZE, &r);
        r.rlim_cur = rlim_t(limit);
        if (setrlimit(RLIMIT_FSIZE, &r) != 0) {
            std::perror("setrlimit");
            return 2;
        }
    }
    QString error;
    const bool ok = Write(args.at(1), args.at(2), &error);
    if (!ok)
        std::printf("error: %s\n", qPrintable(error));
    return ok ? 0 : 1;
}
