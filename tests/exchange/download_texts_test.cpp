/*
 * Pins down the texts a download shows: sizes, durations, path parts and long names cut to a
 * label's width, plus the free space of a folder. The helpers are called directly; the label test
 * also needs a form, since the width in pixels decides there.
 */
#include "exchange/download_texts.h"

#include "platform/forms/form.h"
#include "platform/forms/label.h"

#include <gtest/gtest.h>

TEST(DownloadTexts, ByteSizesByRange)
{
    struct Case {
        double count;
        const char* format;
        const char* text;
    };
    // With no format 1536 bytes, 1.5 KB, round to 2 KB, while ###.0 keeps the half. One byte short
    // of a megabyte still counts as kilobytes and rounds to 1024. A negative count and 1023.5,
    // which lies between two ranges, give an empty text.
    for (const Case& c : {Case{0, "", "0 bytes"}, Case{512, "", "512 bytes"}, Case{1023, "###.0", "1023 bytes"},
                          Case{1536, "", "2 KB"}, Case{1536, "###.0", "1.5 KB"}, Case{1048575, "", "1024 KB"},
                          Case{1048576, "", "1.0 MB"}, Case{1073741824, "", "1.0 GB"}, Case{-1, "", ""},
                          Case{1023.5, "", ""}}) {
        EXPECT_EQ(FormatByteSize(c.count, QString::fromLatin1(c.format)), QString::fromLatin1(c.text))
            << c.count << " " << c.format;
    }
}

TEST(DownloadTexts, DurationsByRange)
{
    struct Case {
        float seconds;
        const char* text;
    };
    // 7290 seconds are 2 hours and 1.5 minutes, shown as 2 minutes. 59.5 lies past the seconds
    // range ending at 59 but short of a minute, and comes out in hours.
    for (const Case& c : {Case{0, "0 sec"}, Case{59, "59 sec"}, Case{61, "1 min 1 sec"}, Case{3599, "59 min 59 sec"},
                          Case{3600, "1 hr 0 min"}, Case{59.5f, "0 hr 1 min"}, Case{7290, "2 hr 2 min"},
                          Case{150.5f, "2 min 30 sec"}}) {
        EXPECT_EQ(FormatDuration(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
    }
}

TEST(DownloadTexts, PathParts)
{
    EXPECT_EQ(GetPathPart(QStringLiteral("http://host/a/b/file.exe"), true, true), QStringLiteral("file.exe"));
    EXPECT_EQ(GetPathPart(QStringLiteral("/tmp/win/TEMP/x.ini"), true, false), QStringLiteral("x.ini"));
    EXPECT_EQ(GetPathPart(QStringLiteral("/tmp/win/TEMP/x.ini"), false, false), QStringLiteral("/tmp/win/TEMP/"));
    EXPECT_EQ(GetPathPart(QStringLiteral("plain"), false, false), QStringLiteral("plain"));
    EXPECT_EQ(GetPathPart(QStringLiteral("plain"), true, true), QStringLiteral("plain"));
}

namespace {
class LabelForm : public Form {
public:
    LabelForm()
    {
        narrow.Move(0, 0, 60 * TwipsPerPixel, 15 * TwipsPerPixel);
        wide.Move(0, 300, 400 * TwipsPerPixel, 15 * TwipsPerPixel);
    }
    Label narrow{*this, QStringLiteral("narrow")};
    Label wide{*this, QStringLiteral("wide")};
};
} // namespace

TEST(DownloadTexts, FitTextToLabel)
{
    LabelForm& f = Forms::Get<LabelForm>();
    const QString longText = QStringLiteral("corvale-update-installer-version-2-4-1.exe from 127.0.0.1");
    EXPECT_EQ(FitTextToLabel(f.wide, longText), longText);

    const QString cut = FitTextToLabel(f.narrow, longText);
    const qsizetype dots = cut.indexOf(QStringLiteral("..."));
    // The cut text is a head, three dots and an equally long tail, with at least 4 characters on
    // either side. The next lines index by the dots, so the test stops if they are missing.
    ASSERT_GE(dots, 4) << cut.toStdString();
    EXPECT_TRUE(longText.startsWith(cut.left(dots)));
    EXPECT_TRUE(longText.endsWith(cut.mid(dots + 3)));
    EXPECT_EQ(cut.left(dots).size(), cut.mid(dots + 3).size());
    EXPECT_GE(cut.mid(dots + 3).size(), 4);

    // A cut text has at least 4 + 3 + 4 = 11 characters, so cutting 11 would save nothing and the
    // text stays whole.
    const QString shortText = QStringLiteral("WWWWWWWWWWW");  // 11 characters, wider than the label
    EXPECT_EQ(FitTextToLabel(f.narrow, shortText), shortText);
    Forms::Unload(f);
}

TEST(DownloadTexts, DiskFreeOfAFolderNotMadeYetIsItsFileSystems)
{
    EXPECT_GT(GetDiskFreeBytes(QStringLiteral("/tmp/does/not/exist/yet")), 0.0);
}
