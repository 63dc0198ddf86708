#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// File attributes with the runtime's values. Read-only, hidden, system and
// archive are kept in the file's "user.DOSATTRIB" extended attribute, so they
// mean the same for every user, root included; read-only also clears the
// file's write bits.
#include "platform/runtime/constants.h"
constexpr int vbReadOnly = 1;
constexpr int vbHidden = 2;
constexpr int vbSystem = 4;
constexpr int vbVolume = 8;
constexpr int vbDirectory = 16;
constexpr int vbArchive = 32;

// Whether a file exists as a directory listing with this attribute mask
// finds it: a hidden or system file counts as missing unless the mask has
// that bit, a folder only when it has vbDirectory.
bool FileExists(const QString& path, int attributes = vbNormal);
// Whether the path names a regular file (a link is followed), whatever its
// attributes: not a folder, device or pipe.
bool IsRegularFile(const QString& path);

// The attributes of a file or folder (vbDirectory for a folder); error 53
// when it does not exist.
int GetAttr(const QString& path);
// Sets read-only, hidden, system and archive (other bits are ignored);
// error 53 when the file does not exist.
void SetAttr(const QString& path, int attributes);
bool IsReadOnlyAttr(const QString& path);   // false when missing
bool IsHiddenAttr(const QString& path);     // false when missing

// Copies a file over any existing target (not over a read-only one): 53 when
// the source is missing, 70 when the target is read-only or cannot be
// written, 75 when the source cannot be read or the target is a folder, 76
// when the target's folder is missing.
void FileCopy(const QString& source, const QString& target);
// Deletes a file: 53 when missing, 75 when read-only or a folder, 70 when
// the system refuses.
void Kill(const QString& path);
// Renames a file or folder: 53 when the old name is missing, 58 when the new
// one exists, 75 when the system refuses.
void Name(const QString& oldPath, const QString& newPath);
// Puts a file in the place of another in one step (the old one is gone, never
// missing): 53 when the replacement is missing, 75 when the system refuses.
// Giving the old file's blocks back takes longer than the rename and nothing
// waits for it: that happens aside.
void ReplaceFile(const QString& replacement, const QString& target);
// A file's length in bytes; 53 when missing.
qint64 FileLen(const QString& path);

// Up to count bytes from offset (fewer at the end of the file); 53 when missing.
QByteArray ReadBytes(const QString& path, qint64 offset, qint64 count);
// Writes bytes at offset, creating the file when missing; 75 when the file
// has the read-only attribute (for root too), 70 when it cannot be opened.
void WriteBytes(const QString& path, qint64 offset, const QByteArray& bytes);

// A text file's lines, decoded with the configured code page. A line ends at
// CR LF or a lone CR, as the runtime's line input reads; a lone LF stays
// inside its line unless loneLfEndsLine is set. A last line without an end
// counts. 53 when missing.
QStringList ReadTextLines(const QString& path, bool loneLfEndsLine = false);
// The same for a file that may begin with the UTF-8 byte-order mark: such a
// file is read as UTF-8, the mark not part of its first line.
QStringList ReadMarkedTextLines(const QString& path);
// A text's lines as ReadTextLines finds them.
QStringList SplitTextLines(const QString& text, bool loneLfEndsLine = false);
// The whole text file decoded with the configured code page; 53 when missing.
QString ReadTextFile(const QString& path);
// Writes each line followed by CR LF, in the configured code page, replacing
// the file (or adding to its end). 75 when read-only, 70/76 when it cannot be written.
void WriteTextLines(const QString& path, const QStringList& lines, bool append = false);
// Writes a text as it stands (its own line ends), in the configured code page.
void WriteTextFile(const QString& path, const QString& text, bool append = false);

// Folders.
bool FolderExists(const QString& path);
void MkDir(const QString& path);   // 75 when it exists or cannot be made
