#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// The authenticity check of a downloaded updater, and its start.
//
// An updater we publish carries a signature block at its end:
//
//   payload | "CVSIGN01" | u16 LE name length | publisher name (UTF-8)
//           | Ed25519 signature (64 bytes) | u32 LE block length | "CVSIGEND"
//
// The signature covers everything before it: the payload, the block's head
// and the publisher's name, so the name cannot be swapped. The block length
// counts the whole block, from "CVSIGN01" to "CVSIGEND".
namespace updater {

struct SignedUpdater {
    QByteArray payload;     // the program itself
    QString publisher;
    QByteArray signedPart;  // the bytes the signature covers
    QByteArray signature;   // 64 bytes
};

// Splits a file into its parts; nullopt when it carries no well-formed block.
std::optional<SignedUpdater> ParseSignedUpdater(const QByteArray& file);

// The bytes a publisher signs for a payload, and the file made from them and
// the signature (for the publishing side and for tests).
QByteArray SigningMessage(const QByteArray& payload, const QString& publisher);
QByteArray AssembleSignedUpdater(const QByteArray& payload, const QString& publisher,
                                 const QByteArray& signature);

// Whether the file carries a valid signature of the expected publisher made
// with the key pinned for it (the raw 32-byte Ed25519 public key in base64).
// On success payload receives the signed program.
bool VerifyUpdater(const QByteArray& file, const QString& expectedPublisher,
                   const QString& publicKeyBase64, QByteArray* payload = nullptr);

// Starts a program without a shell, not waiting for it; true when it started.
using Launcher = std::function<bool(const QString& program)>;
// Replaces the launcher (tests record instead of starting); an empty one puts
// the real launcher back. Returns the previous one.
Launcher SetLauncher(Launcher launcher);

// Reads the file once; when it is a regular file lying directly in
// updateFolder and verifies with the publisher and key of the settings,
// writes the checked program into a private folder of its own and starts that
// copy. False when anything of it fails; nothing is started then.
bool StartVerifiedUpdater(const QString& path, const QString& updateFolder);

// Removes the private copies earlier starts left in the temporary folder:
// only folders of their name that are the user's own, never through a link.
void RemoveLeftoverCopies();

} // namespace updater
