/*
 * Decides from a signed manifest whether a downloaded program may be started, starts it if so, and
 * clears old copies out of the temporary folder. The manifest text is parsed strictly, compared
 * with the settings and the announced version, and its signature verified before the file itself
 * is opened. The file must then match the manifest's name, length and digest. The start goes
 * through one replaceable launcher shared by the whole process.
 */
#include "core/updater_check.h"

#include "platform/sys/checked_file.h"
#include "platform/sys/paths.h"
#include "platform/sys/private_files.h"
#include "platform/sys/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QList>

namespace updater {
namespace {

// Written by ManifestText and required by ParseManifest, so a text with any other first line is no
// manifest.
const QByteArray kFirstLine = QByteArrayLiteral("corvale-updater-manifest 1");
const QString kCopyFolderPrefix = QStringLiteral("corvale-update-");

Launcher& launcher()
{
    // Built on first use, so it exists even for a caller that runs during static initialisation;
    // empty until SetLauncher fills it.
    static Launcher current;
    return current;
}

bool startDirectly(const QString& program)
{
    return StartProgram(program, {}, QFileInfo(program).absolutePath());
}

// The value of a "key=value" line with that key; nullopt for any other line.
std::optional<QByteArray> valueOf(const QByteArray& line, const char* key)
{
    const QByteArray head = QByteArray(key) + '=';
    if (!line.startsWith(head))
        return std::nullopt;
    // Everything after the first equals sign counts, so "name=a=b" gives "a=b" and "name=" an
    // empty value, not nullopt.
    return line.mid(head.size());
}

} // namespace

QByteArray ManifestText(const Manifest& m)
{
    return kFirstLine + "\npublisher=" + m.publisher.toUtf8() + "\nname=" + m.name.toUtf8() + "\nversion="
           + m.version.toUtf8() + "\nlength=" + QByteArray::number(m.length) + "\nsha256=" + m.sha256.toHex() + "\n";
}

std::optional<Manifest> ParseManifest(const QByteArray& text)
{
    if (!text.endsWith('\n'))
        return std::nullopt;
    // The final LF is cut off first; left in, it would add an empty seventh part and the count
    // below would fail.
    const QList<QByteArray> lines = text.left(text.size() - 1).split('\n');
    if (lines.size() != 6 || lines[0] != kFirstLine)
        return std::nullopt;
    const auto publisher = valueOf(lines[1], "publisher");
    const auto name = valueOf(lines[2], "name");
    const auto version = valueOf(lines[3], "version");
    const auto length = valueOf(lines[4], "length");
    const auto digest = valueOf(lines[5], "sha256");
    if (!publisher || !name || !version || !length || !digest)
        return std::nullopt;
    Manifest m;
    m.publisher = QString::fromUtf8(*publisher);
    m.name = QString::fromUtf8(*name);
    m.version = QString::fromUtf8(*version);
    bool ok = false;
    // toLongLong also accepts "007" as 7; writing the manifest back gives "length=7", which
    // differs from the text and is refused.
    m.length = length->toLongLong(&ok);
    m.sha256 = QByteArray::fromHex(*digest);
    // Only the one way of writing each value counts, so what was signed is what is read.
    if (!ok || m.length < 0 || m.sha256.size() != 32 || ManifestText(m) != text)
        return std::nullopt;
    return m;
}

Launcher SetLauncher(Launcher replacement)
{
    Launcher previous = launcher();
    launcher() = std::move(replacement);
    return previous;
}

bool StartVerifiedUpdater(const QString& path, const QString& updateFolder, const SignedManifest& signedManifest,
                          const QString& announcedVersion)
{
    if (path.isEmpty() || updateFolder.isEmpty() || announcedVersion.isEmpty())
        return false;
    const QString publisher = settings::UpdaterPublisher();
    const auto manifest = ParseManifest(signedManifest.text);
    if (publisher.isEmpty() || !manifest || manifest->publisher != publisher || manifest->version != announcedVersion
        || !VerifyEd25519(signedManifest.text, signedManifest.signature, settings::UpdaterPublicKey()))
        return false;

    const QFileInfo info(path);
    // canonicalFilePath is empty for a folder that does not exist. Both folders are resolved
    // through links, so two spellings of one folder compare equal.
    const QString folder = QFileInfo(updateFolder).canonicalFilePath();
    if (folder.isEmpty() || QFileInfo(info.absolutePath()).canonicalFilePath() != folder
        || info.fileName() != manifest->name)
        return false;
    CheckedFile file;
    // The length is compared before the digest, so a file of the wrong size is refused without
    // being hashed.
    if (!file.Open(path) || file.Size() != manifest->length || file.Sha256() != manifest->sha256)
        return false;
    // The launcher takes a path while the digest came from the open file, so the path is compared
    // with that file once more, as the last step before the start.
    if (!file.MakeRunnable() || !file.IsAt(path))
        return false;
    const Launcher& start = launcher();
    return start ? start(path) : startDirectly(path);
}

void RemoveLeftoverCopies()
{
    const QDir temp(QDir::tempPath());
    // Hidden and system folders are left out of a listing unless asked for; links are excluded
    // here.
    const QStringList names = temp.entryList({kCopyFolderPrefix + QLatin1Char('*')},
                                             QDir::Dirs | QDir::NoSymLinks | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QString folder = temp.filePath(name);
        if (!IsOwnFolder(folder))
            continue;
        // QDir::removeRecursively does not follow links inside the folder.
        QDir(folder).removeRecursively();
    }
}

} // namespace updater
