#pragma once

#include "support/temp_folder.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <functional>

// Points the user's config, data and cache folders (and the temporary folder) into
// a fresh folder, so settings, the registry store and the Windows directory
// of one test never meet another's or the real user's.
class SysTest : public testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "TMPDIR"})
            saved_.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(temp.file("config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(temp.file("data")));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(temp.file("cache")));
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
    }
    void TearDown() override
    {
        for (const Saved& s : saved_) {
            if (s.set)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
    }

    QString file(const QString& name) const { return temp.file(name); }

    static void writeRaw(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static QByteArray readRaw(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    TempFolder temp;

private:
    struct Saved {
        const char* name;
        QByteArray value;
        bool set;
    };
    QList<Saved> saved_;
};

// The runtime error a step raises, 0 when it raises none.
int ErrorOf(const std::function<void()>& step);
