#pragma once

#include <QString>

// The user's settings, kept in $XDG_CONFIG_HOME/corvale/corvale.conf (by
// default ~/.config/corvale/), a file of mode 0600 since it holds the
// database password. A setting missing from the file has its default.
// A secret is never logged or shown.
namespace settings {

// The password that protects the catalogue template and therefore every
// catalogue installed from it.
inline constexpr const char* kDefaultDatabasePassword = "corvale-catalogue";
inline constexpr const char* kDefaultUpdateServer = "https://www.varneksoftware.com";
inline constexpr const char* kDefaultMakerWebsite = "http://www.varneksoftware.com";
inline constexpr const char* kDefaultMakerEmail = "info@varneksoftware.com";
inline constexpr const char* kDefaultUpdaterPublisher = "Varnek Software";
inline constexpr const char* kDefaultCodePage = "Windows-1252";

// The settings folder ($XDG_CONFIG_HOME/corvale, ~/.config/corvale when
// unset), created with mode 0700 on first write.
QString Folder();
// The settings file inside it.
QString FilePath();

QString DatabasePassword();
// The update server's address with its scheme; a bare host name means https.
QString UpdateServer();
// Where the live update keeps its files; default
// $XDG_CACHE_HOME/corvale/update (~/.cache/corvale/update).
QString UpdateFolder();
// The user's cache folder ($XDG_CACHE_HOME, ~/.cache when unset).
QString CacheFolder();
QString MakerWebsite();
QString MakerEmail();
QString UpdaterPublisher();
QString UpdaterPublicKey();   // empty: no key pinned
// The folder that plays the Windows directory; default
// $XDG_DATA_HOME/corvale/windows (~/.local/share/corvale/windows).
QString WindowsDir();
// The registry's store file; default <Folder()>/registry.ini.
QString RegistryStore();
QString CodePage();

// Any setting by its name ("DatabasePassword", "UpdateServer", ...); an
// unknown name gives "".
QString Value(const QString& name);
// Stores a setting; the file is created with mode 0600.
void SetValue(const QString& name, const QString& value);
// Removes a setting so that its default applies again.
void Reset(const QString& name);

// Makes the CodePage setting the runtime's current code page (start-up
// calls it once; changing the setting through SetValue applies it too).
void ApplyCodePage();

} // namespace settings
