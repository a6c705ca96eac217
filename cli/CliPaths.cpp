/*
 * Lets Qt code reach files whose names are not valid UTF-8 by keeping their raw bytes and opening
 * them through descriptors. RememberArguments must run first. It records, in a process-wide map,
 * every argument whose decoded text does not encode back to the same bytes. UsablePath and
 * OutputPath later look up that text to get the bytes back. Inputs are opened with O_PATH and
 * named by their /proc/self/fd entry, and those descriptors are never closed. Outputs with such
 * names are written under a temporary name in a folder held open by descriptor, then renamed to
 * the raw bytes by OutputPath::finish.
 */
#include "cli/CliPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mtv::cli {

namespace {

// The text Qt made of an argument -> the argument's bytes, for the arguments
// whose text does not turn back into their bytes.
QHash<QString, QByteArray> &RawArguments()
{
    static QHash<QString, QByteArray> raw;
    return raw;
}

bool RoundTrips(const QByteArray &bytes)
{
    // True when decoding with Qt's file-name codec and encoding again gives the same bytes; a name
    // that fails this cannot be carried by a QString.
    return QFile::encodeName(QFile::decodeName(bytes)) == bytes;
}

QString DescriptorPath(int fd)
{
    return QStringLiteral("/proc/self/fd/%1").arg(fd);
}

// The descriptors opened for undecodable names live as long as the process:
// the engine may read a photo at any time of the run.
QString OpenByBytes(const QByteArray &bytes, int dirFd = AT_FDCWD)
{
    // O_PATH needs no read permission, and dirFd makes the name relative to an open folder
    // (AT_FDCWD: the current one); failure yields an empty string.
    const int fd = ::openat(dirFd, bytes.constData(), O_PATH | O_CLOEXEC);
    return fd < 0 ? QString() : DescriptorPath(fd);
}

} // namespace

QStringList RememberArguments(int argc, char **argv)
{
    QStringList texts;
    for (int i = 0; i < argc; ++i) {
        const QByteArray bytes(argv[i]);
        const QString text = QFile::decodeName(bytes);
        texts << text;
        if (RoundTrips(bytes))
            continue;
        // Keyed by the decoded text, which is what the parser hands back later; two arguments
        // decoding to the same text keep only the last one's bytes.
        RawArguments().insert(text, bytes);
        // "--out=NAME": the value is what is looked up.
        const qsizetype eq = bytes.indexOf('=');
        // For --out=NAME the parser returns only NAME, so the value part is keyed on its own as
        // well; its bytes are stored whether or not they round trip alone.
        if (bytes.startsWith("--") && eq > 0)
            RawArguments().insert(QFile::decodeName(bytes.mid(eq + 1)), bytes.mid(eq + 1));
    }
    return texts;
}

QString UsablePath(const QString &given)
{
    // Caches the descriptor path per argument, so asking again for the same name reuses one
    // descriptor instead of opening another.
    static QHash<QString, QString> opened;
    const auto raw = RawArguments().constFind(given);
    if (raw == RawArguments().cend())
        return given;
    if (const auto known = opened.constFind(given); known != opened.cend())
        return *known;
    const QString path = OpenByBytes(*raw);
    // Nothing could be opened by those bytes: the text comes back unchanged, so an existence check
    // on it fails under the name as typed.
    if (path.isEmpty())
        return given;
    opened.insert(given, path);
    return path;
}

QList<RawEntry> UndecodableFiles(const QString &folder, const QStringList &extensions)
{
    QList<RawEntry> entries;
    const int dirFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return entries;
    // On success the DIR owns dirFd and closedir closes it; only when fdopendir fails must the
    // descriptor be closed here.
    DIR *dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return entries;
    }
    while (const dirent *e = ::readdir(dir)) {
        const QByteArray name(e->d_name);
        // Skips ".", ".." and hidden names, and every name that round trips, leaving only names a
        // QString cannot carry.
        if (name.startsWith('.') || RoundTrips(name))
            continue;
        const QString shown = QFile::decodeName(name);
        if (!extensions.contains(QFileInfo(shown).suffix().toLower()))
            continue;
        struct stat st;
        // Flags 0 follows symbolic links, so a link to a regular file is kept; folders and names
        // that vanished are skipped.
        if (::fstatat(dirFd, name.constData(), &st, 0) != 0 || !S_ISREG(st.st_mode))
            continue;
        const QString path = OpenByBytes(name, dirFd);
        if (!path.isEmpty())
            entries.append({path, folder + QLatin1Char('/') + shown});
    }
    ::closedir(dir);
    return entries;
}

namespace {

// Where "-N" goes: before the extension of the last component, or at the end.
template <typename Text, typename Char> Text WithVariant(const Text &out, int variant, Char dot, Char slash)
{
    if (variant <= 0)
        return out;
    const qsizetype lastSlash = out.lastIndexOf(slash);
    qsizetype at = out.lastIndexOf(dot);
    // A dot at the start of the last component, or before its last slash, marks no extension. So
    // "dir/out.jpg" with variant 2 gives "dir/out-2.jpg", while "a.b/out" and ".jpg" get "-2" at
    // their end.
    if (at <= lastSlash + 1)
        at = out.size();
    Text result = out;
    result.insert(at, Text("-") + Text::number(variant));
    return result;
}

} // namespace

QString VariantName(const QString &out, int variant)
{
    return WithVariant(out, variant, QLatin1Char('.'), QLatin1Char('/'));
}

QByteArray VariantName(const QByteArray &out, int variant)
{
    return WithVariant(out, variant, '.', '/');
}

OutputPath::OutputPath(const QString &given, int variant)
{
    shown_ = VariantName(given, variant);
    writePath_ = shown_;
    folder_ = QFileInfo(shown_).absolutePath();
    // Looked up by the text as typed, before numbering, since that is how the argument was keyed;
    // the number is then applied to the bytes.
    const auto raw = RawArguments().constFind(given);
    if (raw == RawArguments().cend())
        return;
    const QByteArray bytes = VariantName(*raw, variant);
    const qsizetype slash = bytes.lastIndexOf('/');
    // No slash means the current folder, a single leading slash the root; bytes "out/x.jpg" give
    // folder "out" and name "x.jpg".
    const QByteArray dir = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : bytes.left(slash);
    const QByteArray name = bytes.mid(slash + 1);
    dirFd_ = ::open(dir.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dirFd_ < 0)
        return; // the check of the folder says why
    folder_ = DescriptorPath(dirFd_);
    if (RoundTrips(name)) {
        writePath_ = folder_ + QLatin1Char('/') + QFile::decodeName(name);
        return;
    }
    // Keeps the final extension and adds the process id: "x.png" in process 4242 is written as
    // ".montavigo-cli-4242.png".
    const QString suffix = QFileInfo(QFile::decodeName(name)).suffix();
    tempName_ = QStringLiteral(".montavigo-cli-%1%2")
                    .arg(getpid())
                    .arg(suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix)
                    .toUtf8();
    finalName_ = name;
    writePath_ = folder_ + QLatin1Char('/') + QString::fromUtf8(tempName_);
}

OutputPath::~OutputPath()
{
    // A temporary file still named here was never renamed because the write or the rename failed,
    // so it is removed.
    if (!tempName_.isEmpty())
        ::unlinkat(dirFd_, tempName_.constData(), 0);
    if (dirFd_ >= 0)
        ::close(dirFd_);
}

bool OutputPath::finish(QString *error)
{
    if (finalName_.isEmpty())
        return true;
    if (::renameat(dirFd_, tempName_.constData(), dirFd_, finalName_.constData()) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // Cleared so the destructor does not unlink the temporary name after a successful rename.
    tempName_.clear();
    return true;
}

QString OutputProblem(const OutputPath &out)
{
    const QString shown = out.shown();
    const QFileInfo file(out.writePath());
    const QFileInfo folder(out.folder());
    const auto denied = [](const QString &path, int mode) {
        return ::access(QFile::encodeName(path).constData(), mode) != 0
                   ? QString::fromLocal8Bit(std::strerror(errno))
                   : QString();
    };
    // Messages name the folder by the shown text, since folder() may be a descriptor name that
    // means nothing to the user.
    if (file.isDir())
        return QStringLiteral("%1 is a folder").arg(shown);
    if (!folder.exists())
        return QStringLiteral("%1: the folder %2 does not exist").arg(shown, QFileInfo(shown).path());
    if (!folder.isDir())
        return QStringLiteral("%1: %2 is not a folder").arg(shown, QFileInfo(shown).path());
    // The file is replaced by a new one made beside it: the folder must take new files.
    if (const QString why = denied(out.folder(), W_OK | X_OK); !why.isEmpty())
        return QStringLiteral("%1: the folder %2 cannot be written to: %3")
            .arg(shown, QFileInfo(shown).path(), why);
    if (file.exists()) {
        if (const QString why = denied(out.writePath(), W_OK); !why.isEmpty())
            return QStringLiteral("%1 cannot be replaced: %2").arg(shown, why);
    }
    return QString();
}

} // namespace mtv::cli
