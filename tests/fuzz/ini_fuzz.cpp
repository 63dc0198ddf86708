// The INI reader and writer on any file: the document read once answers as
// the file does, a value written is read back whole, and another section's
// value does not change.

#include "fuzz_support.h"

#include "platform/sys/ini.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString file = fuzz::FilePath(QStringLiteral("fuzz.ini"));
    const QByteArray bytes = fuzz::Bytes(data, size);
    fuzz::WriteFile(file, bytes);

    IniDocument ini(bytes);
    fuzz::Check(ini.Bytes() == bytes, "the document keeps every byte it was read from");
    const QString before = ReadIniString(file, QStringLiteral("Probe"), QStringLiteral("Key"), QStringLiteral("none"));
    fuzz::Check(ini.Value(QStringLiteral("probe"), QStringLiteral("KEY"), QStringLiteral("none")) == before,
                "the document answers as the file does");
    // A value from the input's bytes, of letters and digits only, sometimes
    // longer than a value may be.
    static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString value;
    for (size_t i = 0; i < size && value.size() < 300; ++i)
        value += QLatin1Char(kAlphabet[data[i] % (sizeof kAlphabet - 1)]);

    WriteIniString(file, QStringLiteral("Fuzz"), QStringLiteral("Value"), value);
    fuzz::Check(ReadIniString(file, QStringLiteral("fuzz"), QStringLiteral("VALUE")) == value,
                "a written value reads back whole");
    fuzz::Check(ReadIniString(file, QStringLiteral("Probe"), QStringLiteral("Key"), QStringLiteral("none")) == before,
                "another section keeps its value");
    ini.SetValue(QStringLiteral("Fuzz"), QStringLiteral("Value"), value);
    fuzz::Check(ini.Bytes() == fuzz::ReadFile(file), "the document changes as the file does");
    return 0;
}
