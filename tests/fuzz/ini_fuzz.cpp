// The INI reader and writer on any file: a value written is read back as
// written, and another section's value does not change.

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
    fuzz::WriteFile(file, fuzz::Bytes(data, size));

    const QString before = ReadIniString(file, QStringLiteral("Probe"), QStringLiteral("Key"), QStringLiteral("none"));
    // A value from the input's bytes, of letters and digits only, sometimes
    // longer than a value may be.
    static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString value;
    for (size_t i = 0; i < size && value.size() < 300; ++i)
        value += QLatin1Char(kAlphabet[data[i] % (sizeof kAlphabet - 1)]);

    WriteIniString(file, QStringLiteral("Fuzz"), QStringLiteral("Value"), value);
    fuzz::Check(ReadIniString(file, QStringLiteral("fuzz"), QStringLiteral("VALUE")) == value.left(254),
                "a written value reads back, cut to its length");
    fuzz::Check(ReadIniString(file, QStringLiteral("Probe"), QStringLiteral("Key"), QStringLiteral("none")) == before,
                "another section keeps its value");
    return 0;
}
